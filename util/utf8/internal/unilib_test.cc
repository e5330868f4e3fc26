#include "util/utf8/internal/unilib.h"

#include <string>
#include <vector>

#include "absl/strings/cord.h"
#include "absl/strings/cord_test_helpers.h"
#include "absl/strings/escaping.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "unicode/utf8.h"

namespace {

TEST(UniLibTest, StructuralValidityAgreesWithIcuOnEveryTwoAndThreeByteShape) {
  // Every lead byte with every second byte, and then a third: ICU's strict
  // decoder tells the well-formed prefix length.
  for (int b0 = 0; b0 < 256; ++b0) {
    for (int b1 = 0; b1 < 256; ++b1) {
      for (int b2 : {0x41, 0x80, 0x9F, 0xA0, 0xBF, 0xC0}) {
        const char text[] = {static_cast<char>(b0), static_cast<char>(b1),
                             static_cast<char>(b2), static_cast<char>(0x80)};
        int expected = 0;
        while (expected < 4) {
          int32_t i = expected;
          UChar32 c;
          U8_NEXT(reinterpret_cast<const uint8_t*>(text), i, 4, c);
          if (c < 0) break;
          expected = i;
        }
        ASSERT_EQ(UniLib::SpanStructurallyValid(text, 4), expected)
            << absl::CHexEscape(absl::string_view(text, 4));
      }
    }
  }
}

TEST(UniLibTest, ValidityEdgeCases) {
  EXPECT_TRUE(UniLib::IsStructurallyValid(""));
  EXPECT_TRUE(UniLib::IsInterchangeValid(""));
  EXPECT_TRUE(UniLib::IsValidLatin1("", 0));
  EXPECT_EQ(UniLib::SpanStructurallyValid("a\xFF"), 1);
  EXPECT_TRUE(UniLib::IsStructurallyValid(std::string("a\0b", 3)));
  EXPECT_FALSE(UniLib::IsInterchangeValid(std::string("a\0b", 3)));
  EXPECT_FALSE(UniLib::IsStructurallyValid("\xED\xA0\x80"));
  EXPECT_FALSE(UniLib::IsInterchangeValid("\xED\xA0\x80"));
  EXPECT_TRUE(UniLib::IsStructurallyValid("\xEF\xBF\xBE"));
  EXPECT_FALSE(UniLib::IsInterchangeValid("\xEF\xBF\xBE"));
  EXPECT_TRUE(UniLib::IsInterchangeValid("\t\n\f\r \xEF\xBF\xBD"));
  EXPECT_FALSE(UniLib::IsInterchangeValid("\v"));
  EXPECT_EQ(UniLib::SpanInterchangeValid("ab\xC2\x85"), 2);
  // A long valid text crosses the 8-byte loop.
  std::string text(1000, 'x');
  text += "\xE2\x82\xAC";
  EXPECT_TRUE(UniLib::IsStructurallyValid(text));
  EXPECT_EQ(UniLib::SpanStructurallyValid(text + "\xE2\x82"), 1003);
  // Runs of ASCII shorter and longer than a word between other characters.
  const std::string mixed = "\xC3\xA9" + std::string(20, 'y') +
                            "\xE4\xB8\x96z\xF0\x9F\x98\x80" +
                            std::string(7, 'w') + "\xD0\x9F";
  EXPECT_TRUE(UniLib::IsStructurallyValid(mixed));
  EXPECT_EQ(UniLib::SpanStructurallyValid(mixed + "\xC0\x80" "abcdefghij"),
            static_cast<int>(mixed.size()));
  EXPECT_EQ(UniLib::SpanStructurallyValid(mixed + "abcdefghij\xF4\x90\x80\x80"),
            static_cast<int>(mixed.size()) + 10);
}

TEST(UniLibTest, InterchangeValidCodePoints) {
  for (int c : {0x09, 0x0A, 0x0C, 0x0D, 0x20, 0x7E, 0xA0, 0xD7FF, 0xE000,
                0xFDCF, 0xFDF0, 0xFFFD, 0x10000, 0x10FFFD}) {
    EXPECT_TRUE(UniLib::IsInterchangeValid(c)) << std::hex << c;
  }
  for (int c : {-1, 0x00, 0x08, 0x0B, 0x0E, 0x1F, 0x7F, 0x85, 0x9F, 0xD800,
                0xDFFF, 0xFDD0, 0xFDEF, 0xFFFE, 0xFFFF, 0x1FFFE, 0x10FFFF,
                0x110000}) {
    EXPECT_FALSE(UniLib::IsInterchangeValid(c)) << std::hex << c;
  }
}

TEST(UniLibTest, SevenBitAscii) {
  std::string text = "The quick brown fox\tjumps\r\n over the lazy dog.";
  EXPECT_TRUE(UniLib::IsInterchangeValid7BitAscii(text));
  EXPECT_EQ(UniLib::SpanInterchangeValid7BitAscii(text),
            static_cast<int>(text.size()));
  for (size_t bad = 0; bad < text.size(); ++bad) {
    for (char c : {'\x01', '\x7F', '\x80', '\xC3'}) {
      std::string broken = text;
      broken[bad] = c;
      EXPECT_FALSE(UniLib::IsInterchangeValid7BitAscii(broken));
      EXPECT_EQ(UniLib::SpanInterchangeValid7BitAscii(broken),
                static_cast<int>(bad));
    }
  }
  EXPECT_TRUE(UniLib::IsValidLatin1("caf\xE9", 4));
  EXPECT_FALSE(UniLib::IsValidLatin1("caf\x85", 4));
}

TEST(UniLibTest, ValidCodepoint) {
  EXPECT_FALSE(UniLib::IsUTF8ValidCodepoint(""));
  EXPECT_TRUE(UniLib::IsUTF8ValidCodepoint("\xEF\xBF\xBD"));
  EXPECT_FALSE(UniLib::IsUTF8ValidCodepoint("\xED\xA0\x80"));
  EXPECT_TRUE(UniLib::IsUTF8ValidCodepoint("ab"));
  EXPECT_FALSE(UniLib::IsUTF8ValidCodepoint("\xC3"));
}

TEST(UniLibTest, CordValidity) {
  absl::Cord split = absl::MakeFragmentedCord(
      std::vector<std::string>{"a", "\xE3", "\x81", "\x82" "b"});
  EXPECT_TRUE(UniLib::CordIsStructurallyValid(split));
  EXPECT_TRUE(UniLib::CordIsStructurallyValid(absl::Cord()));
  EXPECT_FALSE(UniLib::CordIsStructurallyValid(
      absl::MakeFragmentedCord(std::vector<std::string>{
          "a\xF0\x9F\x98\x80\xFF\xFF\xFF\xFF", "b"})));
  EXPECT_FALSE(UniLib::CordIsStructurallyValid(
      absl::MakeFragmentedCord(std::vector<std::string>{"ab", "\xE3\x81"})));
}

TEST(UniLibTest, CoercionToPrintableReplacement) {
  struct {
    std::string in;
    std::string structural;
    std::string interchange;
  } cases[] = {
      {"a\xFF", "a?", "a?"},
      {"\xC0\x80", "??", "??"},
      {"x\xC2\x85y", "x\xC2\x85y", "x??y"},
      {"\xEF\xBF\xBE", "\xEF\xBF\xBE", "???"},
      {std::string("a\0b", 3), std::string("a\0b", 3), "a?b"},
      {"ok\xE2\x82\xAC", "ok\xE2\x82\xAC", "ok\xE2\x82\xAC"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(absl::CHexEscape(test.in));
    EXPECT_EQ(UniLib::CoerceToStructurallyValid(test.in.data(),
                                                test.in.size(), '?'),
              test.structural);
    EXPECT_EQ(UniLib::CoerceToInterchangeValid(test.in, '?'),
              test.interchange);
    std::string in_place = test.in;
    UniLib::CoerceToInterchangeValid(&in_place, '?');
    EXPECT_EQ(in_place, test.interchange);
    std::string scratch = "untouched";
    absl::string_view maybe =
        UniLib::MaybeCoerceToStructurallyValid(test.in, &scratch, '?');
    EXPECT_EQ(maybe, test.structural);
    if (test.in == test.structural) {
      EXPECT_EQ(maybe.data(), test.in.data());
      EXPECT_EQ(scratch, "untouched");
    }
  }
  std::string blank = "\xEF\xBF\xBE";
  UniLib::CoerceToInterchangeValid(&blank, ' ');
  EXPECT_EQ(blank, "   ");
}

TEST(UniLibDeathTest, CoercionChecksItsArguments) {
  char dst[4];
  EXPECT_DEATH(UniLib::CoerceToStructurallyValid("abcde", 5, '?', dst, 4),
               "dst_bytes >= src_bytes");
  EXPECT_DEATH(UniLib::CoerceToInterchangeValid("ab", 2, '\x01', dst, 4),
               "replace_char >= 0x20 && replace_char <= 0x7E");
}

TEST(UniLibTest, CoercionWithReplacementCharacter) {
  const std::string kFFFD = "\xEF\xBF\xBD";
  struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"\xC0\x80", kFFFD + kFFFD},
      {"\xE0\x80", kFFFD + kFFFD},
      {"\xE1\x80" "A", kFFFD + "A"},
      {"\xF0\x90\x80", kFFFD},
      {"\xED\xA0\x80", kFFFD + kFFFD + kFFFD},
      {"a\xF4\x8F\xBF" "b\xFF", "a" + kFFFD + "b" + kFFFD},
      {"valid \xE2\x82\xAC", "valid \xE2\x82\xAC"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(UniLib::CoerceToStructurallyValidWithFFFD(
                  absl::string_view(test.in)),
              test.out)
        << absl::CHexEscape(test.in);
    std::string in_place = test.in;
    EXPECT_EQ(UniLib::CoerceToStructurallyValidWithFFFD(&in_place), test.out);
  }
}

TEST(UniLibTest, CompleteCharLengthAndCharEqual) {
  const char text[] = "ab\xE3\x81\x82";
  EXPECT_EQ(UniLib::CompleteCharLength(text, 0), 0);
  EXPECT_EQ(UniLib::CompleteCharLength(text, 2), 2);
  EXPECT_EQ(UniLib::CompleteCharLength(text, 3), 2);
  EXPECT_EQ(UniLib::CompleteCharLength(text, 4), 2);
  EXPECT_EQ(UniLib::CompleteCharLength(text, 5), 5);
  EXPECT_EQ(UniLib::CompleteCharLength("\x81\x82" "a", 2), 0);
  EXPECT_EQ(UniLib::CompleteCharLength("\xC3\xA9\xA9", 3), 2);
  EXPECT_TRUE(UniLib::UTF8CharEqual("\xE3\x81\x82x", "\xE3\x81\x82y"));
  EXPECT_FALSE(UniLib::UTF8CharEqual("\xE3\x81\x82", "\xE3\x81\x83"));
  EXPECT_TRUE(UniLib::UTF8CharEqual("\xE3", "\xE3"));  // stops at NUL
}

}  // namespace
