#include "i18n/utf8/char_properties.h"

#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/utf8/internal/rune.h"

namespace {

using ::testing::ElementsAre;

std::vector<int> Members(const CharProperty* p) {
  std::vector<int> members;
  for (int c = p->NextElementAfter(-1); c >= 0; c = p->NextElementAfter(c)) {
    members.push_back(c);
  }
  return members;
}

struct NamedProperty {
  const char* name;
  const CharProperty* (*accessor)();
  bool (*is_code_point)(int);
  bool (*is_text)(const char*, int);
  size_t members;  // in the default "C" locale
};

#define PROPERTY(name, members) \
  {#name, &name##_char_property, &is_##name, &is_##name, members}

// Every property in registration order, with its number of members.
const NamedProperty kProperties[] = {
    PROPERTY(start_sentence_punc, 2),
    PROPERTY(end_sentence_punc, 39),
    PROPERTY(open_expr_punc, 36),
    PROPERTY(close_expr_punc, 36),
    PROPERTY(open_quote, 23),
    PROPERTY(close_quote, 20),
    PROPERTY(open_punc, 59),
    PROPERTY(close_punc, 56),
    PROPERTY(leading_sentence_punc, 61),
    PROPERTY(trailing_sentence_punc, 95),
    PROPERTY(currency_symbol, 35),
    PROPERTY(open_bookquote, 1),
    PROPERTY(close_bookquote, 1),
    PROPERTY(noncurrency_token_prefix_symbol, 2),
    PROPERTY(token_prefix_symbol, 37),
    PROPERTY(token_suffix_symbol, 22),
    PROPERTY(subscript_symbol, 15),
    PROPERTY(superscript_symbol, 17),
    PROPERTY(connector_punc, 3),
    PROPERTY(dash_punc, 22),
    PROPERTY(other_punc, 62),
    PROPERTY(punctuation, 242),
    PROPERTY(line_separator, 1),
    PROPERTY(paragraph_separator, 1),
    PROPERTY(space_separator, 19),
    PROPERTY(separator, 26),
    PROPERTY(digit, 30),
    PROPERTY(katakana, 159),
    PROPERTY(directional_formatting_code, 7),
    PROPERTY(punctuation_or_symbol, 324),
};

#undef PROPERTY

TEST(CharPropertyTest, EveryPropertyIsWiredToItsOwnSingleton) {
  for (const NamedProperty& np : kProperties) {
    SCOPED_TRACE(np.name);
    const CharProperty* p = np.accessor();
    EXPECT_EQ(p, np.accessor());
    EXPECT_EQ(CharProperty::Lookup(np.name), p);
    EXPECT_STREQ(p->name(), np.name);
    EXPECT_EQ(Members(p).size(), np.members);

    // The predicates answer from the same set.
    const int first = p->NextElementAfter(-1);
    EXPECT_TRUE(np.is_code_point(first));
    char text[4];
    const Rune rune = first;
    EXPECT_TRUE(np.is_text(text, runetochar(text, &rune)));
    for (int c : {-1, 0xD800, 0xDFFF, 0x110000}) {
      EXPECT_FALSE(np.is_code_point(c)) << c;
    }
  }
}

TEST(CharPropertyTest, Membership) {
  EXPECT_TRUE(is_digit(0x06F5));
  EXPECT_FALSE(is_digit(0x0966));  // Devanagari
  EXPECT_TRUE(is_space_separator(0xE5E5));
  EXPECT_TRUE(is_separator(0x0A));  // through isspace
  EXPECT_FALSE(is_space_separator(0x0A));
  // Through ispunct, in no list.
  EXPECT_TRUE(is_punctuation(0x24));
  EXPECT_TRUE(is_punctuation(0x5E));
  EXPECT_TRUE(is_punctuation_or_symbol(0x20AC));  // token prefix
  EXPECT_FALSE(is_punctuation_or_symbol('a'));
  EXPECT_TRUE(is_open_quote(0x2019));
  EXPECT_TRUE(is_close_quote(0x2019));
  EXPECT_TRUE(is_dash_punc(0x207B));
  EXPECT_TRUE(is_superscript_symbol(0x207B));
  // Range groups hold both ends and what is between.
  EXPECT_TRUE(is_katakana(0x30A0));
  EXPECT_TRUE(is_katakana(0x30C0));
  EXPECT_TRUE(is_katakana(0x30FF));
  EXPECT_FALSE(is_katakana(0x3100));
}

TEST(CharPropertyTest, TextPredicatesTestTheFirstCharacterOfValidText) {
  EXPECT_TRUE(is_digit("7a", 2));
  EXPECT_FALSE(is_digit("7\xFF", 2));  // the whole text must be valid
  EXPECT_FALSE(is_digit("", 0));
  EXPECT_FALSE(is_digit("7", -1));
  EXPECT_TRUE(is_open_bookquote("\xE3\x80\x8A" "x", 4));
  EXPECT_FALSE(is_open_bookquote("\xE3\x80", 2));  // cut off
}

TEST(CharPropertyTest, NextElementAfter) {
  const CharProperty* p = open_bookquote_char_property();
  EXPECT_EQ(p->NextElementAfter(-1), 0x300A);
  EXPECT_EQ(p->NextElementAfter(0x300A), -1);
  EXPECT_EQ(digit_char_property()->NextElementAfter(-1), '0');
}

TEST(CharPropertyTest, UnknownNameIsLoggedAndGivesNull) {
  absl::CaptureLogSink capture;
  EXPECT_EQ(CharProperty::Lookup("digits"), nullptr);
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Unknown CharProperty name: \"digits\""));
}

void AddBookquoteAndA(CharProperty* p) {
  p->AddCharProperty("open_bookquote");
  p->AddChar('a');
  p->AddChar('a');  // a duplicate is ignored
  p->AddCharRange('z', 'x');  // empty
}

TEST(CharPropertyTest, BuildingOwnProperties) {
  const int spec[] = {-1, 'a', 'c', -2, 'x', -1, 0x10FFFF, 0x10FFFF, -2};
  CharProperty listed("listed", spec, 9);
  EXPECT_THAT(Members(&listed), ElementsAre('a', 'b', 'c', 'x', 0x10FFFF));
  EXPECT_TRUE(listed.HoldsFor(0x10FFFF));

  CharProperty composed("composed", &AddBookquoteAndA);
  EXPECT_THAT(Members(&composed), ElementsAre('a', 0x300A));
  EXPECT_TRUE(composed.HoldsFor(absl::string_view("\xE3\x80\x8A")));
}

TEST(CharPropertyTest, UnicodeToString) {
  EXPECT_EQ(CharProperty::UnicodeToString(-1), "-1");
  EXPECT_EQ(CharProperty::UnicodeToString('a'), "'a'");
  EXPECT_EQ(CharProperty::UnicodeToString(0xE9), "0x00E9");
  EXPECT_EQ(CharProperty::UnicodeToString(0xFFFF), "0xFFFF");
  EXPECT_EQ(CharProperty::UnicodeToString(0x1F600), "0x1F600");
}

void AddUnknown(CharProperty* p) { p->AddCharProperty("nope"); }

TEST(CharPropertyDeathTest, BadTablesAreFatal) {
  const int surrogate[] = {'a', 0xD800};
  EXPECT_DEATH(CharProperty("t", surrogate, 2),
               "Check failed: IsValidCodepoint\\(c\\) "
               "Unicode in t out of range: 0xD800");
  const int too_large[] = {0x110000};
  EXPECT_DEATH(CharProperty("t", too_large, 1), "out of range: 0x110000");
  // A -1 that does not open a range group is taken as a code point.
  const int not_a_range[] = {-1, 'a', 'b', 'c'};
  EXPECT_DEATH(CharProperty("t", not_a_range, 4), "out of range: -1");
  const int reversed[] = {-1, 'b', 'a', -2};
  EXPECT_DEATH(CharProperty("t", reversed, 4),
               "lower <= upper.*: invalid char range in t: \\['b', 'a'\\]");
  EXPECT_DEATH(CharProperty("t", &AddUnknown),
               "prop != nullptr : unknown char property \"nope\" in t");
}

}  // namespace
