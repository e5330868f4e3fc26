#include "i18n/input/engine/hmm/internal/storage/unicode_block_encoding.h"

#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/match.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/hmm/internal/storage/token_encoding_interface.h"
#include "i18n/input/engine/hmm/proto/language.pb.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "tech/file/wire_hex_testing.h"
#include "util/registration/registerer.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using storage_testing::ChunkOfBytes;
using storage_testing::RefusingPersister;
using storage_testing::StoredBytes;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::wire_hex_testing::Bytes;
using ::wire_hex_testing::Hex;

// The UTF-8 text of one code point.
std::string BlockCharacter(int32_t code_point) {
  std::string text;
  char buffer[4];
  int length = 0;
  if (code_point < 0x800) {
    buffer[length++] = static_cast<char>(0xC0 | (code_point >> 6));
  } else {
    buffer[length++] = static_cast<char>(0xE0 | (code_point >> 12));
    buffer[length++] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  }
  buffer[length++] = static_cast<char>(0x80 | (code_point & 0x3F));
  return std::string(buffer, length);
}

UnicodeBlockEncoding BlockEncodingFor(int language, bool use_separator = true) {
  UnicodeBlockEncoding encoding(use_separator);
  EXPECT_TRUE(encoding.SetLanguage(language)) << language;
  return encoding;
}

// Hex of what Encode appends, or "failed: " and what it appended anyway.
std::string EncodedHex(const TokenEncodingInterface& encoding,
                       const std::string& text) {
  std::string encoded;
  const bool ok = encoding.Encode(text, &encoded);
  return (ok ? "" : "failed: ") + Hex(encoded);
}

std::vector<std::string> TokensOf(const TokenEncodingInterface& encoding,
                                  const std::string& hex, bool* ok) {
  std::vector<std::string> tokens;
  *ok = encoding.DecodeToTokens(Bytes(hex), &tokens);
  return tokens;
}

const std::string kKa = "\xE0\xA4\x95";         // U+0915
const std::string kVowelI = "\xE0\xA4\xBF";     // U+093F
const std::string kNonJoiner = "\xE2\x80\x8C";  // U+200C

TEST(UnicodeBlockEncodingTest, HindiCharactersAndTokens) {
  const UnicodeBlockEncoding encoding = BlockEncodingFor(proto::HINDI);
  EXPECT_EQ(encoding.GetClassName(), "UnicodeBlockEncoding");
  EXPECT_EQ(EncodedHex(encoding, kKa), "95");
  EXPECT_EQ(EncodedHex(encoding, kKa + kVowelI), "95 09 BF");
  EXPECT_EQ(EncodedHex(encoding, "ab"), "61 09 62");
  EXPECT_EQ(EncodedHex(encoding, ""), "");

  std::string text = "x";  // appended to, not replaced
  ASSERT_TRUE(encoding.Decode(Bytes("95 09 BF"), &text));
  EXPECT_EQ(text, "x" + kKa + kVowelI);

  bool ok = false;
  EXPECT_THAT(TokensOf(encoding, "95 09 BF 95", &ok),
              ElementsAre(kKa + kVowelI, kKa));
  EXPECT_TRUE(ok);
  EXPECT_THAT(TokensOf(encoding, "61 09 62 63", &ok), ElementsAre("ab", "c"));
  EXPECT_TRUE(ok);
  EXPECT_THAT(TokensOf(encoding, "", &ok), IsEmpty());
  EXPECT_TRUE(ok);
}

TEST(UnicodeBlockEncodingTest, BlockOfEachLanguage) {
  const struct {
    int language;
    int32_t first;  // the character of byte 0x80; byte 0xFF is first + 0x7F
  } kBlocks[] = {
      {proto::KOREAN, 0x3130},   {proto::HINDI, 0x0900},
      {proto::NEPALI, 0x0900},   {proto::MARATHI, 0x0900},
      {proto::SANSKRIT, 0x0900}, {proto::BENGALI, 0x0980},
      {proto::ASSAMESE, 0x0980}, {proto::MALAYALAM, 0x0D00},
      {proto::TELUGU, 0x0C00},   {proto::TAMIL, 0x0B80},
      {proto::GUJARATI, 0x0A80}, {proto::KANNADA, 0x0C80},
      {proto::PUNJABI, 0x0A00},  {proto::CHINESE_T, 0x3105},
      {proto::ORIYA, 0x0B01},
  };
  for (const auto& block : kBlocks) {
    SCOPED_TRACE(block.language);
    const UnicodeBlockEncoding encoding = BlockEncodingFor(block.language);
    const std::string first = BlockCharacter(block.first);
    const std::string last = BlockCharacter(block.first + 0x7F);
    EXPECT_EQ(EncodedHex(encoding, first), "80");
    EXPECT_EQ(EncodedHex(encoding, last), "FF");
    EXPECT_EQ(EncodedHex(encoding, BlockCharacter(block.first - 1)),
              "failed: ");
    EXPECT_EQ(EncodedHex(encoding, BlockCharacter(block.first + 0x80)),
              "failed: ");
    std::string text;
    ASSERT_TRUE(encoding.Decode(Bytes("80 FF"), &text));
    EXPECT_EQ(text, first + last);
  }
}

TEST(UnicodeBlockEncodingTest, IndividualCodes) {
  const struct {
    int language;
    int32_t code_point;
    const char* hex;
  } kCodes[] = {
      {proto::BENGALI, 0x200C, "01"},   {proto::BENGALI, 0x200D, "02"},
      {proto::ASSAMESE, 0x200C, "01"},  {proto::MALAYALAM, 0x200D, "02"},
      {proto::TELUGU, 0x200C, "01"},    {proto::KANNADA, 0x200D, "02"},
      {proto::CHINESE_T, 0x02C9, "01"}, {proto::CHINESE_T, 0x02CA, "02"},
      {proto::CHINESE_T, 0x02C7, "03"}, {proto::CHINESE_T, 0x02CB, "04"},
      {proto::CHINESE_T, 0x02D9, "05"},
  };
  for (const auto& code : kCodes) {
    SCOPED_TRACE(code.code_point);
    const UnicodeBlockEncoding encoding = BlockEncodingFor(code.language);
    const std::string character = BlockCharacter(code.code_point);
    EXPECT_EQ(EncodedHex(encoding, character), code.hex);
    std::string text;
    ASSERT_TRUE(encoding.Decode(Bytes(code.hex), &text));
    EXPECT_EQ(text, character);
    // The byte now stands for the character only.
    EXPECT_EQ(EncodedHex(encoding, Bytes(code.hex)), "failed: ");
  }

  // Without individual codes the joiner has no byte, and 0x01 is itself.
  const UnicodeBlockEncoding hindi = BlockEncodingFor(proto::HINDI);
  EXPECT_EQ(EncodedHex(hindi, kNonJoiner), "failed: ");
  EXPECT_EQ(EncodedHex(hindi, "\x01"), "01");

  // A later language drops the codes of the earlier one.
  UnicodeBlockEncoding encoding = BlockEncodingFor(proto::BENGALI);
  ASSERT_TRUE(encoding.SetLanguage(proto::TAMIL));
  EXPECT_EQ(EncodedHex(encoding, kNonJoiner), "failed: ");
  encoding.AddIndividualUnicodeEncoding(0x00E9, 0x07);
  EXPECT_EQ(EncodedHex(encoding, "\xC3\xA9"), "07");
  // Bytes from 0x80 up belong to the block.
  encoding.AddIndividualUnicodeEncoding(0x00E8, static_cast<char>(0x90));
  EXPECT_EQ(EncodedHex(encoding, "\xC3\xA8"), "failed: ");
  encoding.ClearIndividualUnicodeEncoding();
  EXPECT_EQ(EncodedHex(encoding, "\xC3\xA9"), "failed: ");
}

TEST(UnicodeBlockEncodingTest, Separators) {
  const UnicodeBlockEncoding with = BlockEncodingFor(proto::BENGALI);
  EXPECT_EQ(EncodedHex(with, "a\tb"), "failed: 61 09");

  const UnicodeBlockEncoding without =
      BlockEncodingFor(proto::BENGALI, /*use_separator=*/false);
  EXPECT_EQ(EncodedHex(without, "a\tb"), "61 09 62");
  EXPECT_EQ(EncodedHex(without, kNonJoiner + "ab"), "01 61 62");
  std::string text;
  ASSERT_TRUE(without.Decode(Bytes("61 09 62"), &text));
  EXPECT_EQ(text, "ab");

  bool ok = true;
  EXPECT_THAT(TokensOf(without, "61", &ok), IsEmpty());
  EXPECT_FALSE(ok);
  for (const char* hex : {"09 61", "61 09", "61 09 09 62", "09"}) {
    SCOPED_TRACE(hex);
    TokensOf(with, hex, &ok);
    EXPECT_FALSE(ok);
  }
}

TEST(UnicodeBlockEncodingTest, RefusesWhatItCannotRepresent) {
  const UnicodeBlockEncoding encoding = BlockEncodingFor(proto::HINDI);
  const struct {
    std::string text;
    const char* hex;  // what Encode appended before failing
  } kCases[] = {
      {kKa + "\xE0\xA4", "95 09"},            // cut off
      {kKa + "\x80" + kKa, "95 09"},          // stray continuation byte
      {"\xC0\x81", ""},                       // overlong
      {"\xFF", ""},                           //
      {kKa + "\xEF\xBF\xBD" + kKa, "95 09"},  // U+FFFD itself
      {kKa + "\xC3\xA9" + kKa, "95 09"},      // Latin
      {"\xE0\xA6\x95", ""},                   // Bengali
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(Hex(c.text));
    EXPECT_EQ(EncodedHex(encoding, c.text), std::string("failed: ") + c.hex);
  }
  std::string* no_output = nullptr;
  EXPECT_FALSE(encoding.Encode(kKa, no_output));
  EXPECT_FALSE(encoding.Decode("", no_output));
}

TEST(UnicodeBlockEncodingTest, UnsupportedLanguage) {
  UnicodeBlockEncoding encoding;
  {
    absl::CaptureLogSink capture;
    EXPECT_FALSE(encoding.SetLanguage(proto::ENGLISH));
    EXPECT_THAT(capture.Messages(), Contains("Unsupported language : 0"));
  }
  std::string out = "kept";
  std::vector<std::string> tokens;
  EXPECT_FALSE(encoding.Encode("a", &out));
  EXPECT_FALSE(encoding.Encode("", &out));
  EXPECT_FALSE(encoding.Decode(Bytes("61"), &out));
  EXPECT_FALSE(encoding.DecodeToTokens(Bytes("61"), &tokens));
  EXPECT_EQ(out, "kept");
  EXPECT_THAT(tokens, IsEmpty());
}

TEST(UnicodeBlockEncodingTest, StoredForm) {
  const UnicodeBlockEncoding hindi = BlockEncodingFor(proto::HINDI);
  EXPECT_EQ(hindi.GetSerializedSizeInBytes(), 24u);
  const std::string stored = StoredBytes(hindi);
  EXPECT_EQ(Hex(stored),
            "23 00 00 00 00 00 00 00 09 00 00 00 00 00 00 00 "
            "01 00 00 00 00 00 00 00");

  UnicodeBlockEncoding loaded;
  EXPECT_EQ(loaded.Load(ChunkOfBytes(stored)), 24u);
  EXPECT_EQ(EncodedHex(loaded, kKa + kVowelI), "95 09 BF");
  // The padding after the last item need not be there.
  UnicodeBlockEncoding short_image;
  EXPECT_EQ(short_image.Load(ChunkOfBytes(stored.substr(0, 17))), 24u);
  EXPECT_EQ(EncodedHex(short_image, kKa + kVowelI), "95 09 BF");

  const UnicodeBlockEncoding without =
      BlockEncodingFor(proto::ORIYA, /*use_separator=*/false);
  const std::string stored_without = StoredBytes(without);
  EXPECT_EQ(Hex(stored_without.substr(0, 4)), "6E 00 00 00");
  EXPECT_EQ(stored_without[16], '\0');
  EXPECT_EQ(loaded.Load(ChunkOfBytes(stored_without)), 24u);
  EXPECT_EQ(EncodedHex(loaded, "\xE0\xAC\x81\xE0\xAC\x81"), "80 80");
  bool ok = true;
  TokensOf(loaded, "80", &ok);
  EXPECT_FALSE(ok);

  // Any non-zero byte turns separators on.
  std::string flagged = stored_without;
  flagged[16] = 7;
  ASSERT_EQ(loaded.Load(ChunkOfBytes(flagged)), 24u);
  EXPECT_EQ(EncodedHex(loaded, "\xE0\xAC\x81\xE0\xAC\x81"), "80 09 80");

  RefusingPersister refusing(20);
  EXPECT_FALSE(hindi.Persist(&refusing));
}

TEST(UnicodeBlockEncodingTest, LoadRefusesShortChunks) {
  const std::string stored = StoredBytes(BlockEncodingFor(proto::HINDI));
  for (size_t size : {0, 3, 8, 9, 16}) {
    SCOPED_TRACE(size);
    UnicodeBlockEncoding encoding;
    EXPECT_EQ(encoding.Load(ChunkOfBytes(stored.substr(0, size))), 0u);
    EXPECT_EQ(EncodedHex(encoding, "a"), "failed: ");
  }
}

TEST(UnicodeBlockEncodingTest, StoredUnsupportedLanguageLoadsWithoutBlock) {
  std::string stored = StoredBytes(BlockEncodingFor(proto::HINDI));
  stored[0] = 0;  // ENGLISH
  // Also over an encoding that had a block before.
  UnicodeBlockEncoding encoding = BlockEncodingFor(proto::HINDI);
  absl::CaptureLogSink capture;
  EXPECT_EQ(encoding.Load(ChunkOfBytes(stored)), 24u);
  EXPECT_THAT(capture.Messages(), Contains("Unsupported language : 0"));
  EXPECT_EQ(EncodedHex(encoding, kKa), "failed: ");
  std::string text;
  EXPECT_FALSE(encoding.Decode(Bytes("95"), &text));
  // It is written back as it came.
  EXPECT_EQ(StoredBytes(encoding), stored);
}

TEST(TokenEncodingRegistryTest, CreatesTheEncodingsByName) {
  const util_registration::internal::Registry* registry =
      util_registration::internal::GetRegistry<
          TokenEncodingInterfaceRegisterer::Creator>();
  EXPECT_THAT(registry->GetNames(),
              ElementsAre("UnicodeBlock256Encoding", "UnicodeBlockEncoding"));
  EXPECT_TRUE(absl::EndsWith(
      registry->Lookup("UnicodeBlockEncoding").filename,
      "i18n/input/engine/hmm/internal/storage/unicode_block_encoding.cc"));
  EXPECT_TRUE(
      absl::EndsWith(registry->Lookup("UnicodeBlock256Encoding").filename,
                     "i18n/input/engine/hmm/internal/storage/"
                     "unicode_block_size256_encoding.cc"));

  for (const char* name : {"UnicodeBlockEncoding", "UnicodeBlock256Encoding"}) {
    std::unique_ptr<TokenEncodingInterface> encoding(
        TokenEncodingFactory::CreateByTypeName(name));
    ASSERT_NE(encoding, nullptr) << name;
    EXPECT_EQ(encoding->GetClassName(), name);
    // Made with the default constructor: no language yet.
    std::string encoded;
    EXPECT_FALSE(encoding->Encode("a", &encoded));
  }
  std::unique_ptr<TokenEncodingInterface> block(
      TokenEncodingFactory::CreateByTypeName("UnicodeBlockEncoding"));
  ASSERT_TRUE(block->SetLanguage(proto::KOREAN));
  std::vector<std::string> tokens;
  EXPECT_TRUE(block->DecodeToTokens(Bytes("81 09 82"), &tokens));

  for (const char* name :
       {"", "unicodeblockencoding", "UnicodeBlock", "DATrie"}) {
    EXPECT_EQ(TokenEncodingFactory::CreateByTypeName(name), nullptr) << name;
  }
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
