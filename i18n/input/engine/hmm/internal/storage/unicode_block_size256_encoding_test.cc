#include "i18n/input/engine/hmm/internal/storage/unicode_block_size256_encoding.h"

#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/match.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/hmm/proto/language.pb.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "tech/file/wire_hex_testing.h"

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

const std::string kBeh = "\xD8\xA8";        // U+0628
const std::string kYehBarree = "\xDB\x92";  // U+06D2

UnicodeBlock256Encoding UrduEncoding() {
  UnicodeBlock256Encoding encoding;
  EXPECT_TRUE(encoding.SetLanguage(proto::URDU));
  return encoding;
}

// Hex of what Encode appends, or "failed: " and what it appended anyway.
std::string Encoded256Hex(const UnicodeBlock256Encoding& encoding,
                          const std::string& text) {
  std::string encoded;
  const bool ok = encoding.Encode(text, &encoded);
  return (ok ? "" : "failed: ") + Hex(encoded);
}

bool LoggedLineStartingWith(const absl::CaptureLogSink& capture,
                            absl::string_view prefix) {
  for (const std::string& message : capture.Messages()) {
    if (absl::StartsWith(message, prefix)) return true;
  }
  return false;
}

TEST(UnicodeBlock256EncodingTest, Groups) {
  const UnicodeBlock256Encoding encoding = UrduEncoding();
  EXPECT_EQ(encoding.GetClassName(), "UnicodeBlock256Encoding");
  const struct {
    std::string text;
    const char* hex;
  } kCases[] = {
      {"a", "03 61 FF"},
      {kBeh, "02 28 FF"},
      {"a" + kBeh + "b", "0D 61 28 62 FF"},
      {kYehBarree, "02 D2 FF"},
      {"abcdefgh", "FF 61 62 63 64 65 66 67 68 01 FF"},
      {"abcdefghi", "FF 61 62 63 64 65 66 67 68 03 69 FF"},
      {kBeh + kBeh + kBeh + kBeh + kBeh + kBeh + kBeh + "a",
       "80 28 28 28 28 28 28 28 61 01 FF"},
      {"\xD8\x80\xDB\xBF", "04 00 FF FF"},  // U+0600 and U+06FF
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(Hex(c.text));
    EXPECT_EQ(Encoded256Hex(encoding, c.text), c.hex);
    std::string text = "x";
    ASSERT_TRUE(encoding.Decode(Bytes(c.hex), &text));
    EXPECT_EQ(text, "x" + c.text);
  }
}

TEST(UnicodeBlock256EncodingTest, ConcatenatedTokens) {
  const UnicodeBlock256Encoding encoding = UrduEncoding();
  std::string encoded;
  ASSERT_TRUE(encoding.Encode("abcdefgh", &encoded));
  ASSERT_TRUE(encoding.Encode(kBeh + "a", &encoded));
  std::string text;
  ASSERT_TRUE(encoding.Decode(encoded, &text));
  EXPECT_EQ(text, "abcdefgh" + kBeh + "a");
  std::vector<std::string> tokens = {"kept"};
  ASSERT_TRUE(encoding.DecodeToTokens(encoded, &tokens));
  EXPECT_THAT(tokens, ElementsAre("kept", "abcdefgh", kBeh + "a"));

  // A last token without its terminator; a terminator followed by a lone
  // indicator starts no token.
  tokens.clear();
  ASSERT_TRUE(encoding.DecodeToTokens(Bytes("03 61 FF 01"), &tokens));
  EXPECT_THAT(tokens, ElementsAre("a"));
  tokens.clear();
  ASSERT_TRUE(encoding.DecodeToTokens(Bytes("03 61 FF 01 62"), &tokens));
  EXPECT_THAT(tokens, ElementsAre("a", "b"));
  text.clear();
  ASSERT_TRUE(encoding.Decode(Bytes("01 61"), &text));
  EXPECT_EQ(text, "a");

  // Fewer than two bytes hold no character.
  for (const char* hex : {"", "03"}) {
    tokens.clear();
    text.clear();
    EXPECT_TRUE(encoding.DecodeToTokens(Bytes(hex), &tokens)) << hex;
    EXPECT_TRUE(encoding.Decode(Bytes(hex), &text)) << hex;
    EXPECT_THAT(tokens, IsEmpty());
    EXPECT_EQ(text, "");
  }
}

TEST(UnicodeBlock256EncodingTest, RefusesBadText) {
  const UnicodeBlock256Encoding encoding = UrduEncoding();
  EXPECT_EQ(Encoded256Hex(encoding, ""), "failed: ");
  {
    absl::CaptureLogSink capture;
    EXPECT_EQ(Encoded256Hex(encoding, "a\xE0\xA4\x95"), "failed: 00 61");
    EXPECT_TRUE(LoggedLineStartingWith(capture, "Unicode is out of range: "));
  }
  EXPECT_EQ(Encoded256Hex(encoding, "a\xD8"), "failed: 00 61");
  EXPECT_EQ(Encoded256Hex(encoding, "\xEF\xBF\xBD"), "failed: 00");
  EXPECT_EQ(Encoded256Hex(encoding, "\x80"), "failed: 00");
  std::string* no_output = nullptr;
  EXPECT_FALSE(encoding.Encode("a", no_output));
  EXPECT_FALSE(encoding.Decode(Bytes("03 61 FF"), no_output));
}

TEST(UnicodeBlock256EncodingTest, RefusesHighBytesFlaggedAsASCII) {
  const UnicodeBlock256Encoding encoding = UrduEncoding();
  for (const char* hex : {"01 80", "03 61 FE", "03 61 FF 01 C0"}) {
    SCOPED_TRACE(hex);
    absl::CaptureLogSink capture;
    std::string text;
    EXPECT_FALSE(encoding.Decode(Bytes(hex), &text));
    std::vector<std::string> tokens;
    EXPECT_FALSE(encoding.DecodeToTokens(Bytes(hex), &tokens));
    EXPECT_TRUE(LoggedLineStartingWith(capture, "Wrong encoding string: "));
  }
  // What was decoded before stays.
  std::string text;
  EXPECT_FALSE(encoding.Decode(Bytes("03 61 FF 01 C0"), &text));
  EXPECT_EQ(text, "a");
}

TEST(UnicodeBlock256EncodingTest, ASCIIIndicator) {
  EXPECT_EQ(UnicodeBlock256Encoding::BuildASCIIIndicator({}), '\0');
  EXPECT_EQ(UnicodeBlock256Encoding::BuildASCIIIndicator({true, false, true}),
            '\x05');
  EXPECT_EQ(
      UnicodeBlock256Encoding::BuildASCIIIndicator(std::vector<bool>(8, true)),
      '\xFF');
  std::vector<bool> nine(9, false);
  nine[8] = true;
  nine[7] = true;
  EXPECT_EQ(UnicodeBlock256Encoding::BuildASCIIIndicator(nine), '\x80');
}

TEST(UnicodeBlock256EncodingTest, UnsupportedLanguage) {
  UnicodeBlock256Encoding encoding;
  {
    absl::CaptureLogSink capture;
    EXPECT_FALSE(encoding.SetLanguage(proto::HINDI));
    EXPECT_THAT(capture.Messages(), Contains("Unsupported language : 35"));
  }
  std::string out;
  std::vector<std::string> tokens;
  EXPECT_FALSE(encoding.Encode("a", &out));
  EXPECT_FALSE(encoding.Decode(Bytes("03 61 FF"), &out));
  EXPECT_FALSE(encoding.DecodeToTokens(Bytes("03 61 FF"), &tokens));
  EXPECT_EQ(out, "");
  EXPECT_THAT(tokens, IsEmpty());
}

TEST(UnicodeBlock256EncodingTest, StoredForm) {
  const UnicodeBlock256Encoding urdu = UrduEncoding();
  EXPECT_EQ(urdu.GetSerializedSizeInBytes(), 16u);
  const std::string stored = StoredBytes(urdu);
  EXPECT_EQ(Hex(stored), "32 00 00 00 00 00 00 00 FF 00 00 00 00 00 00 00");

  for (size_t size : {9, 16}) {
    UnicodeBlock256Encoding loaded;
    EXPECT_EQ(loaded.Load(ChunkOfBytes(stored.substr(0, size))), 16u);
    EXPECT_EQ(Encoded256Hex(loaded, "a" + kBeh), "05 61 28 FF");
  }
  for (size_t size : {0, 4, 8}) {
    UnicodeBlock256Encoding loaded;
    EXPECT_EQ(loaded.Load(ChunkOfBytes(stored.substr(0, size))), 0u) << size;
    EXPECT_EQ(Encoded256Hex(loaded, "a"), "failed: ");
  }

  // A stored unsupported language loads, over an earlier block too, and
  // leaves every conversion failing.
  std::string english = stored;
  english[0] = 0;
  UnicodeBlock256Encoding loaded = UrduEncoding();
  {
    absl::CaptureLogSink capture;
    EXPECT_EQ(loaded.Load(ChunkOfBytes(english)), 16u);
    EXPECT_THAT(capture.Messages(), Contains("Unsupported language : 0"));
  }
  EXPECT_EQ(Encoded256Hex(loaded, "a"), "failed: ");
  EXPECT_EQ(StoredBytes(loaded), english);

  RefusingPersister refusing(8);
  EXPECT_FALSE(urdu.Persist(&refusing));
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
