#include "i18n/utils/internal/unicodeset.h"

#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/utf8/char_properties.h"
#include "util/task/status_matchers.h"
#include "util/utf8/internal/unicodeprops.h"
#include "util/utf8/internal/unilib.h"

namespace i18n_utils {
namespace {

using ::testing::ElementsAre;
using ::testing::SizeIs;
using ::util::testing::StatusIs;

// Every code point for which the property holds.
std::vector<int> Members(const UnicodeProperty& p) {
  std::vector<int> members;
  for (int c = 0; c <= 0x10FFFF; ++c) {
    if (p.HoldsFor(c)) members.push_back(c);
  }
  return members;
}

int Span(const UnicodeProperty& p, absl::string_view text) {
  return p.Span(text.data(), text.size());
}
int SpanNot(const UnicodeProperty& p, absl::string_view text) {
  return p.SpanNot(text.data(), text.size());
}
int BackSpan(const UnicodeProperty& p, absl::string_view text) {
  return p.BackSpan(text.data(), text.size());
}

TEST(UnicodeSetTest, PatternSetsAnswerQueriesAndSpans) {
  const UnicodeSet& digit = *Digit();
  EXPECT_TRUE(digit.HoldsFor(0x0669));
  EXPECT_TRUE(digit.HoldsFor(0xFF11));
  EXPECT_FALSE(digit.HoldsFor('a'));
  EXPECT_FALSE(digit.HoldsFor(-1));
  EXPECT_FALSE(digit.HoldsFor(0x110000));
  EXPECT_TRUE(digit.HoldsFor(absl::string_view("\xD9\xA9x")));

  EXPECT_EQ(SpanNot(digit, "ab1"), 2);
  EXPECT_EQ(Span(digit, "12\xEF\xBC\x91x"), 5);
  EXPECT_EQ(BackSpan(digit, "ab\xD9\xA9" "12"), 4);
  EXPECT_EQ(Span(digit, "1\xFF" "2"), 1);  // ill-formed bytes stop it
  EXPECT_EQ(Span(digit, "123"), 3);
  EXPECT_EQ(digit.Span("123", 0), 0);
  EXPECT_EQ(digit.Span("123", -1), 0);
  EXPECT_EQ(digit.SpanNot("abc", -1), 0);
  EXPECT_EQ(digit.BackSpan("123", -1), 0);

  // The UTF-16 and the ICU-set forms.
  const UnicodeSet lao(u"[:Lao:]");
  EXPECT_TRUE(lao.HoldsFor(0x0E81));
  EXPECT_FALSE(lao.HoldsFor(0x0E01));  // Thai
  icu::UnicodeSet icu_set(0x41, 0x43);
  const UnicodeSet copy(icu_set);
  EXPECT_THAT(Members(copy), ElementsAre('A', 'B', 'C'));
}

TEST(UnicodeSetTest, RejectedPatternGivesALoggedEmptySet) {
  absl::CaptureLogSink capture;
  const UnicodeSet broken("[a-");
  EXPECT_THAT(Members(broken), ElementsAre());
  EXPECT_EQ(Span(broken, "a"), 0);
  EXPECT_EQ(SpanNot(broken, "ab"), 2);
  const std::vector<absl::CaptureLogSink::Line> lines = capture.Lines();
  ASSERT_THAT(lines, SizeIs(1));
  EXPECT_EQ(lines[0].severity, absl::LogSeverity::kError);
  EXPECT_THAT(lines[0].message, ::testing::StartsWith("U_"));
}

TEST(UnicodeSetTest, TableSetsHoldWhatTheirMachinesHold) {
  struct Case {
    const char* name;
    const UnicodeSet* set;
    const UTF8StateTableProperty& property;
  } cases[] = {
      {"Whitespace", Whitespace(), UnicodeProps::Whitespace()},
      {"HorizWhitespace", HorizWhitespace(), UnicodeProps::HorizWhitespace()},
      {"ChineseLetter", ChineseLetter(), UnicodeProps::ChineseLetter()},
      {"JapaneseLetter", JapaneseLetter(), UnicodeProps::JapaneseLetter()},
      {"KoreanLetter", KoreanLetter(), UnicodeProps::KoreanLetter()},
      {"CJKLetter", CJKLetter(), UnicodeProps::CJKLetter()},
      {"KoreanSyllable", KoreanSyllable(), UnicodeProps::KoreanSyllable()},
      {"ThaiLetter", ThaiLetter(), UnicodeProps::ThaiLetter()},
      {"Letter", Letter(), UnicodeProps::Letter()},
      {"Upper", Upper(), UnicodeProps::Upper()},
      {"Lower", Lower(), UnicodeProps::Lower()},
      {"Title", Title(), UnicodeProps::Title()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int> members = Members(*c.set);
    EXPECT_FALSE(members.empty());
    EXPECT_EQ(members, Members(c.property));
  }
  EXPECT_THAT(Members(*Whitespace()), SizeIs(25));
  EXPECT_EQ(Whitespace(), Whitespace());
}

TEST(UnicodeSetTest, InterchangeValidIsUniLibsRule) {
  const UnicodeSet& valid = *InterchangeValid();
  for (int c : {0x09, 0x0A, 0x0C, 0x0D, 0x41, 0xA0, 0xFFFD, 0x10FFFD}) {
    EXPECT_TRUE(valid.HoldsFor(c)) << c;
  }
  for (int c : {0x00, 0x0B, 0x7F, 0x85, 0xD800, 0xFDD0, 0xFFFE, 0x1FFFF,
                0x10FFFF}) {
    EXPECT_FALSE(valid.HoldsFor(c)) << c;
  }
  int differences = 0;
  for (int c = 0; c <= 0x10FFFF; ++c) {
    if (valid.HoldsFor(c) != UniLib::IsInterchangeValid(c)) ++differences;
  }
  EXPECT_EQ(differences, 0);
}

TEST(UnicodeSetTest, ScriptLetterSets) {
  EXPECT_TRUE(CyrillicLetter()->HoldsFor(0x0416));   // Ж
  EXPECT_FALSE(CyrillicLetter()->HoldsFor(0x0482));  // a Cyrillic symbol
  EXPECT_TRUE(KhmerLetter()->HoldsFor(0x1780));
  EXPECT_FALSE(KhmerLetter()->HoldsFor(0x17D4));  // Khmer full stop
  EXPECT_TRUE(LaoLetter()->HoldsFor(0x0E81));
  EXPECT_TRUE(MyanmarLetter()->HoldsFor(0x1000));
  EXPECT_FALSE(MyanmarLetter()->HoldsFor(0x104A));  // Myanmar punctuation
  EXPECT_TRUE(ArabicLetter()->HoldsFor(0x0628));
  // Script_Extensions: the tatweel is Common by Script but used by Arabic.
  EXPECT_TRUE(ArabicLetter()->HoldsFor(0x0640));
  EXPECT_FALSE(ArabicLetter()->HoldsFor(0x060C));  // Arabic comma
  EXPECT_TRUE(TibetanLetter()->HoldsFor(0x0F40));
  EXPECT_TRUE(TibetanLetter()->HoldsFor(0x0F0B));  // tsheg, punctuation
  EXPECT_TRUE(TibetanLetter()->HoldsFor(0x0F0C));
  EXPECT_FALSE(TibetanLetter()->HoldsFor(0x0F0D));
}

TEST(UnicodeSetTest, UnionOfTheThreeKinds) {
  ASSERT_OK_AND_ASSIGN(UnicodeSet quotes,
                       UnicodeSet::UnionOf({open_bookquote_char_property(),
                                            close_bookquote_char_property()}));
  EXPECT_THAT(Members(quotes), ElementsAre(0x300A, 0x300B));

  const UnicodeSet abc("[abc]");
  ASSERT_OK_AND_ASSIGN(
      UnicodeSet mixed,
      UnicodeSet::UnionOf({&abc, &UnicodeProps::Whitespace(),
                           &UnicodeProps::Letter(), digit_char_property()}));
  for (int c : {0x61, 0x7A, 0x20, 0x3000, 0x0416, 0x37, 0x06F5}) {
    EXPECT_TRUE(mixed.HoldsFor(c)) << c;
  }
  EXPECT_FALSE(mixed.HoldsFor('!'));
  EXPECT_EQ(Span(mixed, "ab 12!"), 5);

  ASSERT_OK_AND_ASSIGN(UnicodeSet empty, UnicodeSet::UnionOf({}));
  EXPECT_FALSE(empty.HoldsFor('a'));
}

TEST(UnicodeSetTest, UnionOfRefusesNullAndOtherKinds) {
  EXPECT_THAT(UnicodeSet::UnionOf({Digit(), nullptr}),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "null property not allowed"));
  const NegatedProperty negated(Digit());
  EXPECT_THAT(UnicodeSet::UnionOf({&negated}),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "unsupported UnicodeProperty subclass"));
  const EnumeratedUnicodeProperty listed("ab");
  EXPECT_THAT(UnicodeSet::UnionOf({&listed}),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "unsupported UnicodeProperty subclass"));
}

TEST(UnicodeSetTest, MovedSetKeepsItsMembers) {
  UnicodeSet original("[x-z]");
  const UnicodeSet moved(std::move(original));
  EXPECT_THAT(Members(moved), ElementsAre('x', 'y', 'z'));
  EXPECT_EQ(Span(moved, "xyza"), 3);
}

}  // namespace
}  // namespace i18n_utils
