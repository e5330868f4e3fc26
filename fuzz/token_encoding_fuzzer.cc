// The token encodings of the input engine loaded from stored bytes, and the
// dictionary property payload. Each encoding is created by name and loaded;
// a load uses only its image (the padding after the last item may be
// missing) and persists back to the items it read. A text that encodes
// decodes again (to the same text where the stored separator or terminator
// cannot be confused with a character); decoding arbitrary bytes agrees
// between Decode and DecodeToTokens. A property payload that parses
// serialises and parses back to the same message.
//
// Input: a length byte and that many bytes of text to encode; a length byte
// and that many bytes to decode; a byte giving how many of the remaining
// bytes are the UnicodeBlockEncoding image, the rest being the
// UnicodeBlock256Encoding image (each copied into an exact-size heap chunk,
// so that the address sanitizer sees any read past it). The whole input is
// also parsed as a property payload.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/globals.h"
#include "absl/strings/str_join.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_input.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_utils.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/hmm/internal/storage/token_encoding_interface.h"
#include "i18n/input/engine/hmm/proto/dictionary_property.pb.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"

namespace {

namespace hmm = ::i18n_input::engine::hmm;
namespace storage_testing = ::i18n_input::engine::hmm::storage_testing;
using hmm::TokenEncodingFactory;
using hmm::TokenEncodingInterface;
using ::i18n_input::engine::MemoryChunk;

std::unique_ptr<TokenEncodingInterface> NewEncoding(absl::string_view name) {
  std::unique_ptr<TokenEncodingInterface> encoding(
      TokenEncodingFactory::CreateByTypeName(name));
  CHECK(encoding != nullptr) << name;
  CHECK_EQ(encoding->GetClassName(), name);
  return encoding;
}

// The stored form that a load of `image` must persist back: the items it
// read, each padded with zeros, the use-separator flag as 0 or 1.
std::string ExpectedStoredForm(absl::string_view image, uint64_t size) {
  std::string expected(size, '\0');
  expected.replace(0, 4, image.data(), 4);
  for (uint64_t item = 8; item < size; item += 8) expected[item] = image[item];
  if (size == 24) expected[16] = image[16] != 0 ? 1 : 0;
  return expected;
}

// Loads the image and checks what the load used; returns the stored form,
// empty when the load failed.
std::string LoadAndCheck(absl::string_view image,
                         TokenEncodingInterface* encoding) {
  const uint64_t used =
      encoding->Load(storage_testing::ChunkOfBytes(std::string(image)));
  if (used == 0) return "";
  const uint64_t size = encoding->GetSerializedSizeInBytes();
  CHECK_EQ(used, size);
  // Only the padding of the last item may lie past the image.
  CHECK_GT(image.size() + 8, used);
  const std::string stored = storage_testing::StoredBytes(*encoding);
  CHECK(stored == ExpectedStoredForm(image, size));
  std::unique_ptr<TokenEncodingInterface> reloaded =
      NewEncoding(encoding->GetClassName());
  CHECK_EQ(reloaded->Load(storage_testing::ChunkOfBytes(stored)), size);
  CHECK(storage_testing::StoredBytes(*reloaded) == stored);
  return stored;
}

std::string TakeBytes(lw_fuzz::FuzzInput* input, size_t n) {
  std::string taken;
  while (taken.size() < n && !input->empty()) {
    taken += static_cast<char>(input->Byte());
  }
  return taken;
}

// `exact` says that the round trip gives the text back, `one_token` that
// it also splits into that text as its one token.
void CheckEncodeDecode(const TokenEncodingInterface& encoding,
                       absl::string_view text, bool exact, bool one_token) {
  std::string encoded;
  if (!encoding.Encode(text, &encoded)) return;
  const lw_fuzz::ExactCopy encoded_copy(encoded);
  std::string decoded;
  CHECK(encoding.Decode(encoded_copy.view(), &decoded));
  if (exact) CHECK(decoded == text);
  if (one_token && !text.empty()) {
    std::vector<std::string> tokens;
    CHECK(encoding.DecodeToTokens(encoded_copy.view(), &tokens));
    CHECK_EQ(tokens.size(), 1u);
    CHECK(tokens[0] == text);
  }
}

void CheckDecoders(const TokenEncodingInterface& encoding,
                   absl::string_view bytes, bool same_success) {
  std::string decoded;
  const bool decoded_ok = encoding.Decode(bytes, &decoded);
  std::vector<std::string> tokens;
  const bool tokens_ok = encoding.DecodeToTokens(bytes, &tokens);
  if (same_success) CHECK_EQ(decoded_ok, tokens_ok);
  if (tokens_ok) {
    CHECK(decoded_ok);
    CHECK(absl::StrJoin(tokens, "") == decoded);
  }
}

void CheckProperty(absl::string_view bytes) {
  hmm::internal::proto::DictionaryPropertyProto property;
  if (!hmm::dictionary_utils::ParseDictionaryPropertyFromMemoryChunk(
          storage_testing::ChunkOfBytes(std::string(bytes)), &property)) {
    return;
  }
  MemoryChunk chunk;
  CHECK(hmm::dictionary_utils::SerializeDictionaryPropertyToMemoryChunk(
      property, &chunk));
  hmm::internal::proto::DictionaryPropertyProto again;
  CHECK(hmm::dictionary_utils::ParseDictionaryPropertyFromMemoryChunk(chunk,
                                                                      &again));
  CHECK(again.SerializeAsString() == storage_testing::BytesOfChunk(chunk));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    // Refused languages and encoded strings are logged; that would slow the
    // run.
    absl::SetMinLogLevel(absl::LogSeverityAtLeast::kFatal);
    return true;
  }();
  (void)quiet;
  lw_fuzz::FuzzInput input(data, size);
  // Exact copies, so that the address sanitizer sees reads past them.
  const lw_fuzz::ExactCopy text_copy(TakeBytes(&input, input.Byte()));
  const lw_fuzz::ExactCopy bytes_copy(TakeBytes(&input, input.Byte()));
  const absl::string_view text = text_copy.view();
  const absl::string_view bytes = bytes_copy.view();
  const std::string block_image = TakeBytes(&input, input.Byte());
  const std::string block256_image(input.TakeRest());

  std::unique_ptr<TokenEncodingInterface> block =
      NewEncoding("UnicodeBlockEncoding");
  const std::string block_stored = LoadAndCheck(block_image, block.get());
  if (!block_stored.empty()) {
    const uint8_t separator = block_stored[8];
    const bool use_separator = block_stored[16] != 0;
    // A separator below 0x80 is no block character, and one above 0x05 no
    // individual character.
    const bool exact =
        separator < 0x80 && (separator == 0 || separator > 0x05) &&
        (use_separator ||
         text.find(static_cast<char>(separator)) == absl::string_view::npos);
    CheckEncodeDecode(*block, text, exact, exact && use_separator);
    CheckDecoders(*block, bytes, /*same_success=*/false);
  }

  std::unique_ptr<TokenEncodingInterface> block256 =
      NewEncoding("UnicodeBlock256Encoding");
  const std::string block256_stored =
      LoadAndCheck(block256_image, block256.get());
  if (!block256_stored.empty()) {
    const uint8_t terminator = block256_stored[8];
    CheckEncodeDecode(*block256, text, /*exact=*/terminator >= 0x80,
                      /*one_token=*/terminator >= 0x80);
    CheckDecoders(*block256, bytes, /*same_success=*/true);
  }

  CheckProperty(absl::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
