#include "webutil/html/char_name_trie.h"

#include <cstring>

#include "absl/log/log.h"
#include "file/util/filetoc.h"

extern "C" const FileToc* char_name_trie_embed_create();

namespace webutil {
namespace html {

CharNameTrie::CharNameTrie() : CharNameTrie(GetData()) {}

CharNameTrie::CharNameTrie(const Data& data)
    : units_(data.first.data()),
      units_size_(data.first.size()),
      text_(data.second.data()),
      text_size_(data.second.size()) {
  // The embedded bytes are 16-byte aligned little-endian units.
  array_.set_array(units_, units_size_ / sizeof(uint32_t));
}

CharNameTrie::State CharNameTrie::Advance(char c) {
  size_t node = node_;
  size_t key_pos = 0;
  const int value = array_.traverse(&c, node, key_pos, 1);
  if (value == Darts::DoubleArray::kNoPath) {
    value_ = -2;
    return kReject;
  }
  node_ = node;
  value_ = value;
  return value >= 0 ? kAccept : kPrefix;
}

absl::string_view CharNameTrie::GetText() const {
  if (value_ < 0) {
    LOG(ERROR) << "GetText() called when State is not kAccept";
    return absl::string_view();
  }
  const size_t offset = static_cast<size_t>(value_);
  if (offset >= text_size_ ||
      static_cast<unsigned char>(text_[offset]) > text_size_ - offset - 1) {
    LOG(ERROR) << "Character name text at offset " << offset
               << " runs past the text of " << text_size_ << " bytes";
    return absl::string_view();
  }
  return absl::string_view(text_ + offset + 1,
                           static_cast<unsigned char>(text_[offset]));
}

CharNameTrie::Data CharNameTrie::InitData() {
  Data data;
  for (const FileToc* entry = char_name_trie_embed_create();
       entry->name != nullptr; ++entry) {
    const absl::string_view bytes(entry->data, entry->size);
    if (std::strcmp(entry->name, "char_name_trie.dat") == 0) {
      data.first = bytes;
    } else {
      data.second = bytes;
    }
  }
  return data;
}

const CharNameTrie::Data& CharNameTrie::GetData() {
  static const Data data = InitData();
  return data;
}

}  // namespace html
}  // namespace webutil
