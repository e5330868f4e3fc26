#include "i18n/cjk/ja/i18n_yomira/tokenizer/dictionary.h"

#include "absl/base/internal/endian.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "i18n/cjk/ja/i18n_yomira/base/util.h"
#include "i18n/cjk/ja/i18n_yomira/dictionary/file/dictionary_file.h"
#include "i18n/cjk/ja/i18n_yomira/dictionary/system/codec_interface.h"

namespace i18n_yomira {
namespace tokenizer {

using dictionary::Token;
using dictionary::TokenInfo;
using storage::louds::LoudsTrie;

namespace {

// Node caches for the nodes nearest the root, which every lookup passes:
// the key trie's walks start there, and the value trie's restorations end
// there. 16 KB each saves a tenth of a parse; larger ones add little.
constexpr size_t kKeyTrieFirstChildCache = 4096;
constexpr size_t kValueTrieParentCache = 4096;

}  // namespace

Dictionary::Dictionary()
    : dictionary_file_(
          std::make_unique<dictionary::DictionaryFile>(&file_codec_)) {}

Dictionary::~Dictionary() = default;

bool Dictionary::Init(const dictionary::SystemDictionaryCodecInterface* codec,
                      const char* image, int32_t size) {
  codec_ = codec;
  if (codec_ == nullptr) {
    LOG(ERROR) << "codec must not be nullptr";
    return false;
  }
  if (!dictionary_file_->OpenFromImage(image, size)) {
    LOG(ERROR) << "Failed to open a dictionary file from image";
    return false;
  }
  int32_t section_size = 0;
  const char* section = nullptr;
  auto open_trie = [&](const std::string& name, size_t first_child_cache,
                       size_t parent_cache, LoudsTrie* trie) {
    section = dictionary_file_->GetSection(name, &section_size);
    return section != nullptr &&
           trie->Open(section, section_size, 0, 0, first_child_cache,
                      parent_cache, 0);
  };
  if (!open_trie(codec_->GetSectionNameForKey(), kKeyTrieFirstChildCache, 0,
                 &key_trie_)) {
    LOG(ERROR) << "Failed to open key trie image.";
    return false;
  }
  if (!open_trie(codec_->GetSectionNameForValue(), 0, kValueTrieParentCache,
                 &value_trie_)) {
    LOG(ERROR) << "Failed to open value trie image.";
    return false;
  }
  section = dictionary_file_->GetSection(codec_->GetSectionNameForTokens(),
                                         &section_size);
  if (section == nullptr || !token_array_.Open(section, section_size)) {
    LOG(ERROR) << "Failed to open the token array image.";
    return false;
  }
  section = dictionary_file_->GetSection(codec_->GetSectionNameForPos(),
                                         &section_size);
  if (section == nullptr) {
    LOG(ERROR) << "Failed to get frequent pos section.";
    return false;
  }
  frequent_pos_ = reinterpret_cast<const uint32_t*>(section);
  frequent_pos_size_ = section_size / sizeof(uint32_t);
  return true;
}

bool Dictionary::DeliverTokens(int32_t key_id, absl::string_view key,
                               Callback* callback) const {
  size_t length = 0;
  const char* record = token_array_.Get(key_id, &length);
  if (record == nullptr) return true;
  const uint8_t* begin = reinterpret_cast<const uint8_t*>(record);
  for (TokenDecodeIterator it(codec_, &value_trie_, frequent_pos_,
                              frequent_pos_size_, key, begin, begin + length);
       !it.Done(); it.Next()) {
    switch (callback->OnToken(key, it.Get())) {
      case Callback::TRAVERSE_STOP:
        return false;
      case Callback::TRAVERSE_SKIP_KEY:
        return true;
      default:
        break;
    }
  }
  return true;
}

void Dictionary::LookupPrefix(absl::string_view key,
                              Callback* callback) const {
  // The key is encoded one code point at a time as the walk goes: most
  // walks end after a few characters of a long window.
  storage::louds::Louds::Node node;
  // The length of the text the codes walked so far decode to; a key that
  // ends inside a code decodes to the codes before it.
  size_t decoded_length = 0;
  dictionary::CodePointCode code;
  for (absl::string_view rest = key; !rest.empty();) {
    const size_t taken = codec_->EncodeFirstKeyCodePoint(rest, &code);
    if (taken == 0) return;
    rest.remove_prefix(taken);
    for (size_t i = 0; i < code.length; ++i) {
      if (!key_trie_.MoveToChildByLabel(code.bytes[i], &node)) return;
      if (!key_trie_.terminal().Get(node.node_id - 1)) continue;
      const size_t prefix_length =
          decoded_length + (i + 1 == code.length ? code.decoded_length : 0);
      const absl::string_view prefix = key.substr(0, prefix_length);
      const Callback::ResultType result = callback->OnKey(prefix);
      if (result == Callback::TRAVERSE_SKIP_KEY) continue;
      if (result == Callback::TRAVERSE_STOP) return;
      const int32_t key_id = key_trie_.terminal().Rank1(node.node_id - 1);
      if (!DeliverTokens(key_id, prefix, callback)) return;
    }
    decoded_length += code.decoded_length;
  }
}

void Dictionary::LookupExact(absl::string_view key, Callback* callback) const {
  std::string encoded;
  codec_->EncodeKey(key, &encoded);
  const int32_t key_id = key_trie_.ExactSearch(encoded);
  if (key_id < 0) return;
  if (callback->OnKey(key) != Callback::TRAVERSE_CONTINUE) return;
  size_t length = 0;
  const char* record = token_array_.Get(key_id, &length);
  if (record == nullptr) return;
  const uint8_t* begin = reinterpret_cast<const uint8_t*>(record);
  for (TokenDecodeIterator it(codec_, &value_trie_, frequent_pos_,
                              frequent_pos_size_, key, begin, begin + length);
       !it.Done(); it.Next()) {
    if (callback->OnToken(key, it.Get()) != Callback::TRAVERSE_CONTINUE) {
      return;
    }
  }
}

TokenDecodeIterator::TokenDecodeIterator(
    const dictionary::SystemDictionaryCodecInterface* codec,
    const LoudsTrie* value_trie, const uint32_t* frequent_pos,
    size_t frequent_pos_size, absl::string_view key, const uint8_t* ptr,
    const uint8_t* end)
    : codec_(codec),
      value_trie_(value_trie),
      frequent_pos_(frequent_pos),
      frequent_pos_size_(frequent_pos_size),
      key_(key),
      ptr_(ptr),
      end_(end),
      value_trie_size_(value_trie->terminal().ones()),
      token_info_(&token_) {
  token_.key = std::string(key);
  NextInternal();
}

void TokenDecodeIterator::Next() {
  if (state_ == kLast) {
    state_ = kDone;
  } else {
    NextInternal();
  }
}

void TokenDecodeIterator::NextInternal() {
  while (state_ == kHasNext) {
    if (DecodeOne()) return;
  }
  // The last token was out of range or cut.
  state_ = kDone;
}

bool TokenDecodeIterator::DecodeOne() {
  const int32_t previous_id = token_info_.id_in_value_trie;
  token_info_.Clear();
  token_.attributes = 0;
  int read_bytes = 0;
  if (!codec_->DecodeToken(ptr_, end_, &token_info_, &read_bytes)) {
    state_ = kLast;
  }
  if (read_bytes == 0) {
    state_ = kDone;
    return false;
  }
  ptr_ += read_bytes;

  switch (token_info_.value_type) {
    case TokenInfo::VALUE_IN_TRIE: {
      const int32_t id = token_info_.id_in_value_trie;
      if (id < 0 || id >= value_trie_size_) return false;
      char buffer[LoudsTrie::kKeyBufferSize];
      token_.value.clear();
      codec_->DecodeValue(value_trie_->RestoreKeyString(id, buffer),
                          &token_.value);
      break;
    }
    case TokenInfo::VALUE_SAME_AS_PREVIOUS:
      token_info_.id_in_value_trie = previous_id;
      break;
    case TokenInfo::VALUE_IS_KEY:
      token_.value = token_.key;
      break;
    case TokenInfo::VALUE_IS_KATAKANA_KEY:
      if (key_katakana_.empty() && !key_.empty()) {
        Util::HiraganaToKatakana(key_, &key_katakana_);
      }
      token_.value = key_katakana_;
      break;
    default:
      LOG(ERROR) << "unknown value_type: " << token_info_.value_type;
      break;
  }
  if (token_info_.accent_encoding_type == TokenInfo::ACCENT_IN_VALUE) {
    absl::StrAppend(&token_.value, "_", token_info_.accent_type);
  }
  if (token_info_.pos_type == TokenInfo::POS_FREQUENT) {
    const int32_t index = token_info_.id_in_frequent_pos_map;
    if (index < 0 || static_cast<size_t>(index) >= frequent_pos_size_) {
      return false;
    }
    const uint32_t pos =
        absl::little_endian::Load32(frequent_pos_ + index);
    token_.lid = static_cast<uint16_t>(pos >> 16);
    token_.rid = static_cast<uint16_t>(pos & 0xFFFF);
  }
  return true;
}

}  // namespace tokenizer
}  // namespace i18n_yomira
