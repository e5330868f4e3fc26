#include "translating/native_app/dictionary/mergeddictencoding.h"

#include <cstring>
#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "translating/native_app/dictionary/writer/mergeddictbodies.h"

namespace translating::native_app::mergeddict {
namespace {

EncodingSegment AsciiOnly() {
  EncodingSegment enc = writer::LatinOneByteEncoding();
  enc.fromunicount = 0;
  return enc;
}

TEST(EncodingTest, OneByteAsciiNeedsNoTables) {
  const EncodingSegment enc = AsciiOnly();
  EXPECT_EQ(ToInternal(enc, 0x41), 0x41);
  EXPECT_EQ(ToInternal(enc, 0xE9), -1);
  EXPECT_EQ(UTF8ToInternal(enc, "A"), "A");
  EXPECT_EQ(UTF8ToInternal(enc, "caf\xC3\xA9"), "-BOGUS-");
  EXPECT_EQ(UTF8ToInternal(enc, ""), "");
}

TEST(EncodingTest, LatinRoundTrip) {
  const EncodingSegment enc = writer::LatinOneByteEncoding();
  const std::string internal = UTF8ToInternal(enc, "r\xC3\xA9sum\xC3\xA9");
  EXPECT_EQ(internal, "r\xE9sum\xE9");
  EXPECT_EQ(InternalToUTF8(enc, internal), "r\xC3\xA9sum\xC3\xA9");
  EXPECT_EQ(UTF8ToCapsUTF8(enc, "caf\xC3\xA9"), "CAF\xC3\x89");
}

TEST(EncodingTest, TwoByteRoundTripAndTrailingByte) {
  const EncodingSegment enc = writer::TwoByteEncoding({0x4E});
  const int code = ToInternal(enc, 0x4E2D);
  EXPECT_EQ(code, (enc.cp[0] << 8) | 0x2D);
  const std::string internal = UTF8ToInternal(enc, "\xE4\xB8\xAD");
  ASSERT_EQ(internal.size(), 2u);
  EXPECT_EQ(static_cast<uint8_t>(internal[0]), enc.cp[0]);
  EXPECT_EQ(InternalToUTF8(enc, internal), "\xE4\xB8\xAD");
  EXPECT_EQ(InternalToUTF8(enc, internal + "x"), "\xE4\xB8\xAD");
  EXPECT_EQ(ToUnicode(enc, code), 0x4E2D);
}

TEST(EncodingTest, BadCharacterSize) {
  EncodingSegment enc = writer::LatinOneByteEncoding();
  enc.charactersize = 3;
  EXPECT_EQ(UTF8ToInternal(enc, "a"), "-BOGUS_charactersize-");
  EXPECT_EQ(InternalToUTF8(enc, "a"), "-BOGUS_charactersize-");
  EXPECT_EQ(UTF8ToInternal(enc, ""), "");
}

TEST(EncodingTest, TextCutInsideACharacterStaysInside) {
  const EncodingSegment enc = writer::LatinOneByteEncoding();
  // Copied to the heap so that a read past the end is caught by ASan.
  const std::string cut = "caf\xC3";
  auto buffer = std::make_unique<char[]>(cut.size());
  std::memcpy(buffer.get(), cut.data(), cut.size());
  const absl::string_view text(buffer.get(), cut.size());
  EXPECT_EQ(UTF8ToInternal(enc, text), "-BOGUS-");
  EXPECT_EQ(MakePhraseCharPerWord(text), cut);
  EXPECT_EQ(UTF8ToCapsUTF8(enc, cut), "CAF");
}

TEST(EncodingTest, TableLookupsOutsideTheTables) {
  const EncodingSegment enc = writer::LatinOneByteEncoding();
  EXPECT_EQ(ToHash(enc, 300), -1);
  EXPECT_EQ(ToHashClamp(enc, 300), 0);
  EXPECT_EQ(ToHashClamp(enc, ' '), 0);  // no class counts as class 0
  EXPECT_EQ(ToHash(enc, 'P'), ToHash(enc, 'p'));
  EXPECT_EQ(ToHash(enc, 0xE9), ToHash(enc, 'e'));
  EXPECT_EQ(FromHash(enc, 32), '?');
  EXPECT_EQ(FromHash(enc, -1), '?');
  EXPECT_EQ(ToUpper(enc, 0x141), 0x141);
  EXPECT_EQ(ToLower(enc, 0x141), 0x141);
  EXPECT_EQ(ToUnaccented(enc, 0x141), -1);
  EXPECT_EQ(ToUnaccented(enc, 0xE9), 'e');
}

TEST(EncodingTest, Utf8Helpers) {
  std::string out;
  AppendUTF8Char(0x1E9E, &out);
  EXPECT_EQ(out, "SS");
  EXPECT_EQ(ToUTF8(0x1E9E), "\xE1\xBA\x9E");
  EXPECT_EQ(ToUTF8(0x1F600), "\xF0\x9F\x98\x80");
  EXPECT_EQ(ToUTF8(0xE9), "\xC3\xA9");
  EXPECT_EQ(UTF8CharCount("na\xC3\xAFve"), 5);
  const char* p = "\xE4\xB8\xAD!";
  EXPECT_EQ(NextUTF8Char(&p), 0x4E2D);
  EXPECT_EQ(GetUTF8Char(p), '!');
}

TEST(EncodingTest, MakePhraseCharPerWord) {
  // Three Thai letters: a blank after each but the last.
  EXPECT_EQ(MakePhraseCharPerWord("\xE0\xB8\x81\xE0\xB8\x82\xE0\xB8\x83"),
            "\xE0\xB8\x81 \xE0\xB8\x82 \xE0\xB8\x83");
  EXPECT_EQ(MakePhraseCharPerWord("ab"), "ab");
  // Two ideographs, a blank, a third.
  EXPECT_EQ(MakePhraseCharPerWord("\xE4\xB8\xAD\xE6\x96\x87 \xE5\xAD\x97"),
            "\xE4\xB8\xAD \xE6\x96\x87 \xE5\xAD\x97");
  EXPECT_FALSE(IsUnsegmentedLanguageChar('a'));
  EXPECT_TRUE(IsUnsegmentedLanguageChar(0x3000));
}

TEST(EncodingTest, BinarySearchFromUni) {
  const uint16_t keys[] = {3, 8, 20};
  EXPECT_EQ(BinarySearchFromUni(keys, 3, 8), 1);
  EXPECT_EQ(BinarySearchFromUni(keys, 3, 9), -1);
  EXPECT_EQ(BinarySearchFromUni(keys, 0, 3), -1);
}

}  // namespace
}  // namespace translating::native_app::mergeddict
