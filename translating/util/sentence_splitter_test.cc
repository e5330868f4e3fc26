#include "translating/util/sentence_splitter.h"

#include <string>
#include <utility>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using i18n::languages::Language;
using ::testing::ElementsAre;
using ::testing::Pair;
using Ranges = std::vector<std::pair<int, SentenceSplitter::RangeType>>;

constexpr auto kSentence = SentenceSplitter::kSentence;
constexpr auto kSeparator = SentenceSplitter::kSeparator;

Ranges Split(absl::string_view text, Language language) {
  Ranges ranges;
  SentenceSplitter::BreakTextWithType(text, language, &ranges);
  return ranges;
}

std::vector<std::string> Sentences(absl::string_view text,
                                   Language language) {
  std::vector<std::string> sentences;
  SentenceSplitter::BreakText(text, language, &sentences);
  return sentences;
}

int Total(const Ranges& ranges) {
  int total = 0;
  for (const auto& range : ranges) total += range.first;
  return total;
}

std::string Thai(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "ก";
  return s;
}

TEST(SentenceSplitterTest, EnglishAbbreviationAndSeparator) {
  const std::string text = "Mr. Smith went home. He slept.";
  EXPECT_THAT(Split(text, i18n::languages::ENGLISH),
              ElementsAre(Pair(20, kSentence), Pair(1, kSeparator),
                          Pair(9, kSentence)));
  EXPECT_THAT(Sentences(text, i18n::languages::ENGLISH),
              ElementsAre("Mr. Smith went home.", "He slept."));
}

TEST(SentenceSplitterTest, SpaceDelimitedCases) {
  const struct {
    const char* text;
    Language language;
    std::vector<std::string> sentences;
  } kCases[] = {
      {"J. Smith", i18n::languages::ENGLISH, {"J. Smith"}},
      {"Page 3. Next", i18n::languages::ENGLISH, {"Page 3. Next"}},
      {"Wait... what", i18n::languages::ENGLISH, {"Wait... what"}},
      {"as shown.[12] Next", i18n::languages::ENGLISH,
       {"as shown.[12]", "Next"}},
      {"as shown.[1][2] Next", i18n::languages::ENGLISH,
       {"as shown.[1][2]", "Next"}},
      {"Really?! Yes", i18n::languages::ENGLISH, {"Really?!", "Yes"}},
      {"One; two | three", i18n::languages::ENGLISH,
       {"One;", "two |", "three"}},
      {"One: two", i18n::languages::ENGLISH, {"One: two"}},
      {"He said \"Stop.\" Then left.", i18n::languages::ENGLISH,
       {"He said \"Stop.\"", "Then left."}},
      {"He said \"Stop. Go\" now. Yes", i18n::languages::ENGLISH,
       {"He said \"Stop. Go\" now.", "Yes"}},
      {"(See it. Now) done. Yes", i18n::languages::ENGLISH,
       {"(See it. Now) done.", "Yes"}},
      {"Il dit «Non.» Puis", i18n::languages::FRENCH,
       {"Il dit «Non.»", "Puis"}},
      {"Siehe z.B. Abb. 3 hier. Ende", i18n::languages::GERMAN,
       {"Siehe z.B. Abb. 3 hier.", "Ende"}},
      {"Avant J.-C. fin", i18n::languages::FRENCH, {"Avant J.-C. fin"}},
      // A number sign before what it numbers ends no sentence; "no" at a
      // sentence's end does.
      {"Set the no. of rows. Done", i18n::languages::ENGLISH,
       {"Set the no. of rows.", "Done"}},
      {"Row NO. %d is empty", i18n::languages::ENGLISH, {"Row NO. %d is empty"}},
      {"Zeile nr. 4 fehlt", i18n::languages::GERMAN, {"Zeile nr. 4 fehlt"}},
      {"Say no. Then go", i18n::languages::ENGLISH, {"Say no.", "Then go"}},
      {"Yahoo! rocks", i18n::languages::UNKNOWN_LANGUAGE, {"Yahoo! rocks"}},
      {"Yahoo! rocks", i18n::languages::ENGLISH, {"Yahoo!", "rocks"}},
      {"Բարեւ: Ինչ", i18n::languages::ARMENIAN, {"Բարեւ:", "Ինչ"}},
      {"Բարեւ: Ինչ", i18n::languages::ENGLISH, {"Բարեւ: Ինչ"}},
      {"ሰላም:: ደህና", i18n::languages::AMHARIC, {"ሰላም::", "ደህና"}},
      {"ሰላም። ደህና", i18n::languages::AMHARIC, {"ሰላም።", "ደህና"}},
      {"가…나 다", i18n::languages::KOREAN, {"가…", "나 다"}},
      {"가… 다", i18n::languages::KOREAN, {"가…", "다"}},
      {"नमस्ते। ठीक", i18n::languages::HINDI, {"नमस्ते।", "ठीक"}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Sentences(c.text, c.language), c.sentences)
        << c.text << " in " << LanguageCode(c.language);
    EXPECT_EQ(Total(Split(c.text, c.language)),
              static_cast<int>(strlen(c.text)));
  }
}

// A number sign before a number word ends no sentence where a reader of
// number words is installed, and does without one.
TEST(SentenceSplitterTest, NumberSignBeforeANumberWord) {
  const std::vector<std::string> apart = {"Page no.", "six is free."};
  EXPECT_EQ(Sentences("Page no. six is free.", i18n::languages::ENGLISH), apart);
  SentenceSplitter::SetSpellsNumber(
      [](absl::string_view word, i18n::languages::Language) { return word == "six"; });
  EXPECT_EQ(Sentences("Page no. six is free.", i18n::languages::ENGLISH),
            std::vector<std::string>{"Page no. six is free."});
  EXPECT_EQ(Sentences("Page NO. six. Done", i18n::languages::ENGLISH),
            (std::vector<std::string>{"Page NO. six.", "Done"}));
  EXPECT_EQ(Sentences("Say no. Then go", i18n::languages::ENGLISH),
            (std::vector<std::string>{"Say no.", "Then go"}));
  SentenceSplitter::SetSpellsNumber(nullptr);
  EXPECT_EQ(Sentences("Page no. six is free.", i18n::languages::ENGLISH), apart);
}

TEST(SentenceSplitterTest, TextWithoutSentences) {
  EXPECT_THAT(Split("", i18n::languages::ENGLISH),
              ElementsAre(Pair(0, kSeparator)));
  EXPECT_THAT(Split(" \t\n ", i18n::languages::ENGLISH),
              ElementsAre(Pair(4, kSeparator)));
  EXPECT_THAT(Split("", i18n::languages::CHINESE),
              ElementsAre(Pair(0, kSeparator)));
  EXPECT_THAT(Split("", i18n::languages::THAI),
              ElementsAre(Pair(0, kSeparator)));
  EXPECT_THAT(Sentences("", i18n::languages::ENGLISH), ElementsAre());
  std::vector<absl::string_view> views = {"stale"};
  SentenceSplitter::BreakTextWithStringPiece("  ", i18n::languages::ENGLISH,
                                             &views);
  EXPECT_THAT(views, ElementsAre());
}

TEST(SentenceSplitterTest, LeadingAndTrailingWhiteSpaceAreSeparators) {
  EXPECT_THAT(Split("  Hi. Yo.\n", i18n::languages::ENGLISH),
              ElementsAre(Pair(2, kSeparator), Pair(3, kSentence),
                          Pair(1, kSeparator), Pair(3, kSentence),
                          Pair(1, kSeparator)));
  std::vector<std::pair<int, bool>> flagged = {{9, true}};
  SentenceSplitter::BreakText("  Hi. Yo.\n", i18n::languages::ENGLISH,
                              &flagged);
  EXPECT_THAT(flagged, ElementsAre(Pair(2, false), Pair(3, true),
                                   Pair(1, false), Pair(3, true),
                                   Pair(1, false)));
}

TEST(SentenceSplitterTest, ThaiWithoutThaiLettersSplitsAsEnglish) {
  for (const char* text :
       {"Mr. Smith went home. He slept.", "Page 3. Next", "  a. b ",
        "Really?! Yes", "as shown.[12] Next"}) {
    EXPECT_EQ(Split(text, i18n::languages::THAI),
              Split(text, i18n::languages::ENGLISH))
        << text;
  }
}

TEST(SentenceSplitterTest, ThaiTextSplitsBySpacing) {
  const std::string a = Thai(20), b = Thai(20);
  EXPECT_THAT(Split(a + "  " + b + "\n", i18n::languages::THAI),
              ElementsAre(Pair(60, kSentence), Pair(2, kSeparator),
                          Pair(60, kSentence), Pair(1, kSeparator)));
  // A trailing comma glues the segments; white space inside a sentence
  // stays in it.
  EXPECT_THAT(Split(" " + a + ", " + b, i18n::languages::THAI),
              ElementsAre(Pair(1, kSeparator), Pair(122, kSentence)));
  // Latin words are never separated from each other.
  EXPECT_THAT(Sentences(a + "! x y", i18n::languages::THAI),
              ElementsAre(a + "!", "x y"));
}

TEST(SentenceSplitterTest, Chinese) {
  EXPECT_THAT(Split("你好。他好", i18n::languages::CHINESE),
              ElementsAre(Pair(9, kSentence), Pair(6, kSentence)));
  EXPECT_THAT(Split("你好！ \n他好", i18n::languages::CHINESE_T),
              ElementsAre(Pair(9, kSentence), Pair(2, kSeparator),
                          Pair(6, kSentence)));
  EXPECT_THAT(Sentences("こんにちは。元気", i18n::languages::JAPANESE),
              ElementsAre("こんにちは。", "元気"));
  for (const char* one_sentence :
       {"3．5", "「你好。」他说", "你好?他好", "你好.他好", "（你好。）他说"}) {
    EXPECT_THAT(Sentences(one_sentence, i18n::languages::CHINESE),
                ElementsAre(one_sentence));
  }
}

TEST(SentenceSplitterTest, ChineseNulByteIsAnOrdinaryCharacter) {
  const std::string text("你好。\0他好。", 19);
  std::vector<absl::string_view> views;
  SentenceSplitter::BreakTextWithStringPiece(text, i18n::languages::CHINESE,
                                             &views);
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0], "你好。");
  EXPECT_EQ(views[1], absl::string_view(text).substr(9));
  EXPECT_EQ(views[1].data(), text.data() + 9);
  EXPECT_EQ(views[1][0], '\0');
}

TEST(SentenceSplitterTest, MalformedInputIsCoveredByteForByte) {
  const std::string kInputs[] = {
      "abc\x80" "def. Ghi",   // stray continuation byte
      "你好。\xE4\xBD",        // lead byte cut at the end
      "\xFF\xFE",
      "ก\x80ก " + Thai(20) + ". \xC3",
      std::string("a\0b. c", 6),
      "\x80",
  };
  for (Language language : {i18n::languages::ENGLISH,
                            i18n::languages::CHINESE,
                            i18n::languages::THAI}) {
    for (const std::string& input : kInputs) {
      EXPECT_EQ(Total(Split(input, language)),
                static_cast<int>(input.size()))
          << LanguageCode(language);
      std::vector<absl::string_view> views;
      SentenceSplitter::BreakTextWithStringPiece(input, language, &views);
      for (absl::string_view view : views) {
        EXPECT_GE(view.data(), input.data());
        EXPECT_LE(view.data() + view.size(), input.data() + input.size());
      }
    }
  }
  // Views show the caller's bytes, not the repaired ones.
  EXPECT_THAT(Sentences("abc\x80. Next", i18n::languages::ENGLISH),
              ElementsAre("abc\x80.", "Next"));
}

TEST(SentenceSplitterDeathTest, NullOutputIsFatal) {
  EXPECT_DEATH(SentenceSplitter::BreakTextWithStringPiece(
                   "a", i18n::languages::ENGLISH, nullptr),
               "output");
  EXPECT_DEATH(SentenceSplitter::BreakText(
                   "a", i18n::languages::ENGLISH,
                   static_cast<std::vector<std::string>*>(nullptr)),
               "output");
}

TEST(SentenceSplitterTest, LongSentenceLimitReleasesQuotes) {
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_long_sentence_limit, 12);
  EXPECT_THAT(Sentences("\"ab. cd", i18n::languages::ENGLISH),
              ElementsAre("\"ab. cd"));
  EXPECT_THAT(Sentences("\"abcdefgh ijkl. mn", i18n::languages::ENGLISH),
              ElementsAre("\"abcdefgh ijkl.", "mn"));
  EXPECT_THAT(Sentences("「你好你好你好你好。」他", i18n::languages::CHINESE),
              ElementsAre("「你好你好你好你好。」他"));
  EXPECT_THAT(
      Sentences("「你好你好你好你好你好。」他", i18n::languages::CHINESE),
      ElementsAre("「你好你好你好你好你好。", "」他"));
}

TEST(SentenceSplitterTest, BreakInsideQuotesFlag) {
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_break_sentence_inside_quotes_and_parentheses, true);
  EXPECT_THAT(Sentences("\"ab. cd", i18n::languages::ENGLISH),
              ElementsAre("\"ab.", "cd"));
  EXPECT_THAT(Sentences("「你好。」他说", i18n::languages::CHINESE),
              ElementsAre("「你好。", "」他说"));
}

TEST(SentenceSplitterTest, OrdinalsWhenBreakingAfterThemIsAllowed) {
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_avoid_break_after_ordinals, false);
  // English has no ordinal period: "3." holds only as a first word.
  EXPECT_THAT(Sentences("Page 3. Next", i18n::languages::ENGLISH),
              ElementsAre("Page 3.", "Next"));
  EXPECT_THAT(Sentences("3. Next", i18n::languages::ENGLISH),
              ElementsAre("3. Next"));
  EXPECT_THAT(Sentences("Am 3. Mai", i18n::languages::GERMAN),
              ElementsAre("Am 3. Mai"));
}

TEST(SentenceSplitterTest, ForcedBreakingOfLongSentences) {
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_force_breaking_long_sentences, true);
  absl::SetFlag(&FLAGS_long_sentence_limit, 5);
  EXPECT_THAT(Split("abcdefghijkl. ab", i18n::languages::ENGLISH),
              ElementsAre(Pair(5, kSentence), Pair(5, kSentence),
                          Pair(3, kSentence), Pair(1, kSeparator),
                          Pair(2, kSentence)));
  // Pieces are counted in characters.
  EXPECT_THAT(Split("你好你好你好", i18n::languages::CHINESE),
              ElementsAre(Pair(15, kSentence), Pair(3, kSentence)));
}

TEST(SentenceSplitterTest, Helpers) {
  EXPECT_TRUE(SentenceSplitter::IsAbbreviation(i18n::languages::ENGLISH,
                                               "Mt."));
  EXPECT_TRUE(SentenceSplitter::IsAbbreviation(i18n::languages::GERMAN,
                                               "-arb."));
  EXPECT_TRUE(SentenceSplitter::IsAbbreviation(i18n::languages::DUTCH,
                                               "A.A.-landen/staten"));
  EXPECT_FALSE(SentenceSplitter::IsAbbreviation(i18n::languages::ENGLISH,
                                                "z.B."));
  EXPECT_FALSE(SentenceSplitter::IsAbbreviation(i18n::languages::TURKISH,
                                                "Mr."));
  EXPECT_TRUE(SentenceSplitter::IsSentenceEnd("", "\u1361\u1361",
                                              i18n::languages::ENGLISH));
  EXPECT_TRUE(SentenceSplitter::IsSentenceEnd("\u1361", "\u1361",
                                              i18n::languages::ENGLISH));
  EXPECT_FALSE(SentenceSplitter::IsSentenceEnd(".", ".",
                                               i18n::languages::ENGLISH));
  EXPECT_FALSE(SentenceSplitter::IsSentenceEnd("", "",
                                               i18n::languages::ENGLISH));
  EXPECT_TRUE(SentenceSplitter::LanguageHasOrdinalPeriod(
      i18n::languages::GERMAN));
  EXPECT_FALSE(SentenceSplitter::LanguageHasOrdinalPeriod(
      i18n::languages::SPANISH));
  EXPECT_TRUE(SentenceSplitter::ContainsSEAText("abc ລາວ"));
  EXPECT_FALSE(SentenceSplitter::ContainsSEAText("abc 你好"));
  EXPECT_THAT(SentenceSplitter::SplitKoreanWordsOnNonSpaceDelimiters(
                  {"가…나", "다…", "라"}),
              ElementsAre("가…", "나", "다…", "", "라"));
}

}  // namespace
