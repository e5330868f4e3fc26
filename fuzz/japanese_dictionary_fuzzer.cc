// Japanese dictionary readers. The first byte picks the reader:
//   0  connection-cost image: Connector creation, then transition costs
//      for ids inside and outside the matrix;
//   1  token stream: the token iterators of every codec and the key and
//      value decoders, and encode-decode round trips of the bytes as text;
//   2  tokenizer dictionary (reverse codec): the next byte gives the
//      length (mod 17) of a text that follows, the rest is the image;
//      Init, then prefix and exact lookups of the text.
// Images sit in heap blocks of exactly their size, so a sanitizer build
// sees any read past them. Properties: decoders always progress and stay
// inside their input; a cost is never above the largest a stored value
// (or a default) can give; a key or value that encodes decodes back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/match.h"
#include "absl/strings/string_view.h"
#include "i18n/cjk/ja/i18n_yomira/base/util.h"
#include "i18n/cjk/ja/i18n_yomira/converter/connector.h"
#include "i18n/cjk/ja/i18n_yomira/dictionary/system/codec.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/dictionary.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/reverse_dictionary_codec.h"

namespace {

using ::i18n_yomira::Connector;
using ::i18n_yomira::dictionary::InternalSystemDictionaryCodec;
using ::i18n_yomira::dictionary::SystemDictionaryCodec;
using ::i18n_yomira::dictionary::SystemDictionaryCodecInterface;
using ::i18n_yomira::dictionary::Token;
using ::i18n_yomira::dictionary::TokenInfo;
using ::i18n_yomira::tokenizer::Dictionary;
using ::i18n_yomira::tokenizer::ReverseDictionaryCodec;

// Code point by code point, a key encodes as it does whole; a code alone
// decodes to the length it gives, a part of one to nothing, so each prefix
// of the whole code decodes to the codes it completes, as a prefix lookup
// reports them.
void CheckKeyCodePoints(const SystemDictionaryCodecInterface& codec,
                        absl::string_view bytes) {
  std::string whole, pieces;
  codec.EncodeKey(bytes, &whole);
  size_t decoded = 0;
  ::i18n_yomira::dictionary::CodePointCode code;
  for (absl::string_view rest = bytes; !rest.empty();) {
    const size_t taken = codec.EncodeFirstKeyCodePoint(rest, &code);
    if (taken == 0) break;
    CHECK_LE(taken, rest.size());
    CHECK_GT(code.length, 0u);
    rest.remove_prefix(taken);
    for (size_t i = 1; i < code.length; ++i) {
      CHECK_EQ(codec.GetDecodedKeyLength(absl::string_view(code.bytes, i)),
               0u);
    }
    CHECK_EQ(codec.GetDecodedKeyLength(
                 absl::string_view(code.bytes, code.length)),
             code.decoded_length);
    pieces.append(code.bytes, code.length);
    decoded += code.decoded_length;
  }
  CHECK(pieces == whole);
  CHECK_EQ(codec.GetDecodedKeyLength(whole), decoded);
}

void CheckConnector(const char* image, size_t size) {
  auto connector = Connector::Create(image, size, 1024);
  if (!connector.ok()) return;
  const Connector& c = **connector;
  const int limit = std::max(c.MaxCost(), 0xFFFF);
  const size_t n = c.matrix_size();
  const uint16_t last = static_cast<uint16_t>(std::min<size_t>(n + 2, 48));
  for (uint16_t r = 0; r < last; ++r) {
    for (uint16_t l = 0; l < last; ++l) {
      const int cost = c.GetTransitionCost(r, l);
      CHECK_GE(cost, 0);
      CHECK_LE(cost, limit);
      CHECK_EQ(cost, c.LookupCost(r, l));
      if (r >= n || l >= n) CHECK_EQ(cost, c.MaxCost());
    }
  }
  CHECK_EQ(c.GetTransitionCost(0xFFFF, 0xFFFF), c.MaxCost());
}

void CheckTokens(const SystemDictionaryCodecInterface& codec,
                 const uint8_t* begin, const uint8_t* end,
                 bool reverse_lookup) {
  std::vector<TokenInfo> tokens;
  codec.DecodeTokens(begin, end, &tokens);
  CHECK_LE(tokens.size(), static_cast<size_t>(end - begin));
  for (TokenInfo& info : tokens) delete info.token;

  // Token by token, as the dictionary reads them.
  size_t count = 0;
  for (const uint8_t* p = begin; p < end;) {
    Token token;
    TokenInfo info(&token);
    int read = -1;
    const bool more = codec.DecodeToken(p, end, &info, &read);
    CHECK_GE(read, 0);
    CHECK_LE(read, end - p);
    if (reverse_lookup) {
      int value_id = 0, skipped = -1;
      const bool skip_more =
          codec.ReadTokenForReverseLookup(p, end, &value_id, &skipped);
      CHECK_EQ(skipped, read);
      CHECK_EQ(skip_more, more);
      if (read > 0 && info.value_type == TokenInfo::VALUE_IN_TRIE) {
        CHECK_EQ(value_id, info.id_in_value_trie);
      }
    }
    if (read == 0) break;
    p += read;
    ++count;
  }
  CHECK_LE(count, static_cast<size_t>(end - begin));

  const absl::string_view bytes(reinterpret_cast<const char*>(begin),
                                end - begin);
  std::string decoded;
  codec.DecodeKey(bytes, &decoded);
  codec.DecodeValue(bytes, &decoded);

  // The longest UTF-8 prefix of the bytes round-trips as key and value
  // (up to a code point beyond U+10FFFF, which the compact code cannot
  // hold).
  size_t text_length = 0;
  while (text_length < bytes.size()) {
    size_t length = 0;
    const auto c = ::i18n_yomira::Util::UTF8ToUCS4(
        bytes.data() + text_length, bytes.data() + bytes.size(), &length);
    if (length == 0 || c > 0x10FFFF) break;
    text_length += length;
  }
  const absl::string_view text = bytes.substr(0, text_length);
  std::string encoded, back;
  codec.EncodeKey(text, &encoded);
  CHECK_EQ(codec.GetEncodedKeyLength(text), encoded.size());
  CHECK_EQ(codec.GetDecodedKeyLength(encoded), text.size());
  codec.DecodeKey(encoded, &back);
  CHECK(back == text);
  CheckKeyCodePoints(codec, bytes);
  encoded.clear();
  back.clear();
  codec.EncodeValue(text, &encoded);
  codec.DecodeValue(encoded, &back);
  CHECK(back == text);
}

class CheckingCallback : public Dictionary::Callback {
 public:
  explicit CheckingCallback(absl::string_view text) : text_(text) {}
  ResultType OnKey(absl::string_view key) override {
    CHECK(absl::StartsWith(text_, key));
    CHECK_LT(++events_, 100000);
    return static_cast<ResultType>(events_ % 7 == 0 ? TRAVERSE_SKIP_KEY
                                                    : TRAVERSE_CONTINUE);
  }
  ResultType OnToken(absl::string_view key, const Token& token) override {
    CHECK(absl::StartsWith(text_, key));
    CHECK_EQ(token.key, key);
    CHECK_LT(++events_, 100000);
    return TRAVERSE_CONTINUE;
  }

 private:
  absl::string_view text_;
  int events_ = 0;
};

void CheckDictionary(absl::string_view text, const char* image, size_t size) {
  const ReverseDictionaryCodec codec;
  Dictionary dictionary;
  if (!dictionary.Init(&codec, image, static_cast<int32_t>(size))) return;
  CheckingCallback callback(text);
  dictionary.LookupPrefix(text, &callback);
  dictionary.LookupExact(text, &callback);
}

std::unique_ptr<char[]> Copy(const uint8_t* data, size_t size) {
  std::unique_ptr<char[]> copy(new char[size]);
  if (size > 0) std::memcpy(copy.get(), data, size);
  return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t selector = data[0] % 3;
  ++data;
  --size;
  switch (selector) {
    case 0: {
      const std::unique_ptr<char[]> image = Copy(data, size);
      CheckConnector(image.get(), size);
      break;
    }
    case 1: {
      const std::unique_ptr<char[]> stream = Copy(data, size);
      const uint8_t* begin = reinterpret_cast<const uint8_t*>(stream.get());
      CheckTokens(SystemDictionaryCodec(), begin, begin + size, true);
      CheckTokens(InternalSystemDictionaryCodec(), begin, begin + size, true);
      CheckTokens(ReverseDictionaryCodec(), begin, begin + size, false);
      break;
    }
    default: {
      if (size == 0) return 0;
      const size_t text_length = std::min<size_t>(data[0] % 17, size - 1);
      const std::string text(reinterpret_cast<const char*>(data) + 1,
                             text_length);
      const size_t image_size = size - 1 - text_length;
      const std::unique_ptr<char[]> image =
          Copy(data + 1 + text_length, image_size);
      CheckDictionary(text, image.get(), image_size);
      break;
    }
  }
  return 0;
}
