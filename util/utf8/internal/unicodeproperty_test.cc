#include "util/utf8/internal/unicodeproperty.h"

#include <functional>
#include <string>

#include "gtest/gtest.h"
#include "util/utf8/internal/unicodeprops.h"
#include "util/utf8/internal/unicodetext.h"

namespace {

// A property that answers only HoldsFor(int), so every other question
// takes the default path.
class FunctionProperty : public UnicodeProperty {
 public:
  explicit FunctionProperty(std::function<bool(int)> holds)
      : holds_(std::move(holds)) {}
  using UnicodeProperty::HoldsFor;
  bool HoldsFor(int c) const override { return holds_(c); }

 private:
  std::function<bool(int)> holds_;
};

const FunctionProperty& Digits() {
  static const FunctionProperty* const p =
      new FunctionProperty([](int c) { return c >= '0' && c <= '9'; });
  return *p;
}

const FunctionProperty& AsciiLetters() {
  static const FunctionProperty* const p = new FunctionProperty(
      [](int c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
  return *p;
}

UnicodeText Text(absl::string_view s) {
  UnicodeText text;
  text.CopyUTF8(s.data(), s.size());
  return text;
}

TEST(UnicodePropertyTest, DefaultsDecodeIllFormedBytesAsReplacementChar) {
  int last = -1;
  FunctionProperty record([&last](int c) {
    last = c;
    return c == 0xFFFD;
  });
  EXPECT_FALSE(record.HoldsFor(absl::string_view()));
  EXPECT_EQ(last, -1);  // nothing asked
  EXPECT_TRUE(record.HoldsFor(absl::string_view("\xC3")));
  EXPECT_EQ(last, 0xFFFD);
  // E2 82 is one maximal subpart, FF another; then "x" stops the span.
  EXPECT_EQ(record.Span("\xE2\x82\xFFx", 4), 3);
  EXPECT_EQ(record.SpanNot("ab\xE2\x82", 4), 2);
  EXPECT_EQ(record.BackSpan("x\xE2\x82\xFF", 4), 3);
  EXPECT_EQ(record.Count("\xFF"
                         "a\xEF\xBF\xBD\xC0\x80"),
            4);
}

TEST(UnicodePropertyTest, DefaultSpansAndIteratorForms) {
  const FunctionProperty& digits = Digits();
  EXPECT_EQ(digits.Span("12a3", 4), 2);
  EXPECT_EQ(digits.SpanNot("ab\xC3\xA9"
                           "3",
                           5),
            4);
  EXPECT_EQ(digits.BackSpan("a\xC3\xA9"
                            "45",
                            5),
            2);
  EXPECT_EQ(digits.Span("", 0), 0);
  EXPECT_EQ(digits.Count("1a2b3"), 3);

  const UnicodeText text = Text(
      "12\xC3\xA9"
      "3");
  EXPECT_EQ(digits.Span(text.begin(), text.end()).utf8_data(),
            text.utf8_data() + 2);
  EXPECT_EQ(digits.SpanNot(++text.begin(), text.end()).utf8_data(),
            text.utf8_data() + 1);
  UnicodeText::const_iterator e = text.begin();
  ++e;
  ++e;
  EXPECT_EQ(digits.SpanNot(e, text.end()).utf8_data(), text.utf8_data() + 4);
  EXPECT_TRUE(digits.HoldsFor(text.rbegin()));
  EXPECT_FALSE(digits.HoldsFor(++text.rbegin()));
  EXPECT_TRUE(digits.HoldsFor(text.begin()));
}

TEST(UnicodePropertyTest, StateTableProperty) {
  const UTF8StateTableProperty& white = UnicodeProps::Whitespace();
  EXPECT_EQ(white.Span("  \xE3\x80\x80x", 6), 5);
  EXPECT_EQ(white.SpanNot("ab c", 4), 2);
  EXPECT_EQ(white.BackSpan("a \xE3\x80\x80", 5), 4);  // default slot
  EXPECT_TRUE(white.HoldsFor(0x3000));
  EXPECT_FALSE(white.HoldsFor(0xD800));
  EXPECT_FALSE(white.HoldsFor(absl::string_view("\xE3\x80")));  // cut off
  EXPECT_EQ(white.Count("a b\tc"), 2);

  const UnicodeText text = Text("  ab c");
  UnicodeText::const_iterator it = white.Span(text.begin(), text.end());
  EXPECT_EQ(it.utf8_data(), text.utf8_data() + 2);
  EXPECT_FALSE(white.HoldsFor(it));
  EXPECT_EQ(white.SpanNot(it, text.end()).utf8_data(), text.utf8_data() + 4);

  // Without a scan-not machine SpanNot walks by default, over ill-formed
  // bytes too.
  const UTF8StateTableProperty& upper = UnicodeProps::Upper();
  EXPECT_EQ(upper.SpanNot("ab\xFF"
                          "cD",
                          5),
            4);
  EXPECT_EQ(upper.SpanNot(text.begin(), text.end()), text.end());

  // 16-bit machines.
  const UTF8StateTableProperty& letter = UnicodeProps::Letter();
  EXPECT_EQ(letter.Span("\xC3\xA9"
                        "t\xC3\xA9!",
                        6),
            5);
  EXPECT_EQ(letter.SpanNot("!? x", 4), 3);
  EXPECT_NE(letter.property_table_2(), nullptr);
  EXPECT_EQ(letter.property_table(), nullptr);
  const UnicodeText word = Text("ab1 x");
  EXPECT_EQ(letter.Span(word.begin(), word.end()).utf8_data(),
            word.utf8_data() + 3);
}

TEST(UnicodePropertyTest, EnumeratedProperty) {
  const EnumeratedUnicodeProperty set("a\xC3\xA9");
  EXPECT_TRUE(set.HoldsFor('a'));
  EXPECT_TRUE(set.HoldsFor(0xE9));
  EXPECT_FALSE(set.HoldsFor('e'));
  EXPECT_FALSE(set.HoldsFor(0xD800));
  EXPECT_FALSE(set.HoldsFor(0x110000));
  EXPECT_TRUE(set.HoldsFor(absl::string_view("\xC3\xA9x")));
  EXPECT_FALSE(set.HoldsFor(absl::string_view("\xC3")));  // not valid
  EXPECT_FALSE(set.HoldsFor(absl::string_view()));
  EXPECT_EQ(set.Span("a\xC3\xA9"
                     "e",
                     4),
            3);

  const int members[] = {0x1F600, 0x20AC, 0x10FFFF};
  EnumeratedUnicodeProperty emoji(members, 3);
  EXPECT_TRUE(emoji.HoldsFor(0x1F600));
  EXPECT_TRUE(emoji.HoldsFor(0x10FFFF));
  EXPECT_FALSE(emoji.HoldsFor(0x1F601));
  emoji.AddOneChar(0x1F601);
  emoji.AddOneChar(0x1F600);  // again
  EXPECT_TRUE(emoji.HoldsFor(0x1F601));
  EXPECT_TRUE(emoji.HoldsForInternal("\xE2\x82\xAC"));

  EnumeratedUnicodeProperty empty;
  EXPECT_FALSE(empty.HoldsFor(0));
}

TEST(UnicodePropertyDeathTest, EnumeratedPropertyRejectsBadMembers) {
  EXPECT_DEATH(EnumeratedUnicodeProperty().AddOneChar(0xD800), "!is_error");
  EXPECT_DEATH(EnumeratedUnicodeProperty().AddOneChar(0x110000), "!is_error");
  EXPECT_DEATH(EnumeratedUnicodeProperty("a\xFF"),
               "UniLib::IsStructurallyValid\\(codepoints\\)");
  EXPECT_DEATH(
      {
        EnumeratedUnicodeProperty set("\xC3\xA9");
        set.AddOneUtf8Char("\xC3", 1);
      },
      "i < len - 1 : 1-byte UTF-8 sequence \\(\\\\xc3\\) is prefix of "
      "previously-seen UTF-8 sequence\\(s\\)");
  EXPECT_DEATH(
      {
        EnumeratedUnicodeProperty set("a");
        set.AddOneUtf8Char("ab", 2);
      },
      "m == 0 : UTF-8 sequence is extension of previously-seen 1-byte UTF-8 "
      "sequence \\(a\\)");
}

TEST(UnicodePropertyTest, NegatedAndUnion) {
  const NegatedProperty not_white(&UnicodeProps::Whitespace());
  EXPECT_EQ(not_white.Span("abc def", 7), 3);
  EXPECT_EQ(not_white.SpanNot("  x", 3), 2);
  EXPECT_TRUE(not_white.HoldsFor('x'));
  EXPECT_FALSE(not_white.HoldsFor(absl::string_view(" ")));

  const UnionProperty alnum(&Digits(), &AsciiLetters());
  EXPECT_EQ(alnum.Span("ab12c!", 6), 5);
  EXPECT_EQ(alnum.SpanNot("!?a1", 4), 2);
  EXPECT_EQ(alnum.SpanNot("!?1a", 4), 2);
  EXPECT_EQ(alnum.BackSpan("!ab12", 5), 4);
  EXPECT_EQ(alnum.BackSpan("a1!", 3), 0);
  EXPECT_TRUE(alnum.HoldsFor('7'));
  EXPECT_FALSE(alnum.HoldsFor(absl::string_view("-")));
}

}  // namespace
