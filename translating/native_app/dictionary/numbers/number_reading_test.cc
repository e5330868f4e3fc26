// The numbers of a reading on the demo package and by shape alone.
#include "translating/native_app/dictionary/numbers/number_reading.h"

#include <string>
#include <utility>
#include <vector>

#include "absl/strings/str_cat.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/countreading.h"
#include "translating/native_app/dictionary/textreader.h"
#include "translating/native_app/dictionary/textreading_testing.h"

namespace translating::native_app::mergeddict {
namespace {

TEST_F(TextReadingTest, NumbersInWordsAndDigitsCountTheirNouns) {
  const TextReading reading = ReadText(english_, "Copy forty-two pictures and 3 new files.", "en", {});
  std::vector<std::pair<uint64_t, std::string>> counts;
  for (const TextToken& token : reading.tokens()) {
    if (!token.number.has_value()) continue;
    counts.emplace_back(token.number->value,
                        token.number->noun < 0 ? "" : std::string(reading.TokenText(token.number->noun)));
  }
  const std::vector<std::pair<uint64_t, std::string>> expected = {{42, "pictures"},
                                                                  {3, "files"}};
  EXPECT_EQ(counts, expected);
  // Digits and a scale word, "eine" before one, and a count in capitals
  // read with the other direction's package (an answer's reading): one
  // number each, no acronym.
  const struct {
    MergedDictState* state;
    const char* language;
    const char* text;
    uint64_t value;
    const char* noun;  // null: not asked
  } kCounts[] = {
      {german_, "de", "5 Milliarden Ordner", 5000000000, "Ordner"},
      {english_, "de", "eine Million Dateien", 1000000, "Dateien"},
      {german_, "en", "TWO FILES", 2, nullptr},
  };
  for (const auto& c : kCounts) {
    const TextReading read = ReadText(c.state, c.text, c.language, {});
    ASSERT_TRUE(read.tokens()[0].number.has_value()) << c.text;
    EXPECT_EQ(read.tokens()[0].number->value, c.value) << c.text;
    if (c.noun == nullptr) continue;
    ASSERT_GE(read.tokens()[0].number->noun, 0) << c.text;
    EXPECT_EQ(read.TokenText(read.tokens()[0].number->noun), c.noun) << c.text;
  }
  // A pronoun's "one" is no number.
  for (const char* text : {"Take the red one.", "One of the files is open."}) {
    const TextReading pronoun = ReadText(english_, text, "en", {});
    for (const TextToken& token : pronoun.tokens()) {
      EXPECT_FALSE(token.number.has_value()) << text << ": " << pronoun.TokenText(token);
    }
  }
}

TEST_F(TextReadingTest, ANumberWordIsWhatItsSlotAndPartOfSpeechMakeIt) {
  // The German number word (the word in brackets) by its slot: a count or
  // value, the verb, the noun or a verb's particle.
  const struct {
    const char* text;
    const char* word;
    NumberWordAs as;
  } kCases[] = {
      // Counting a noun, in a clock time, alone as a value.
      {"Nur sieben Bilder fehlen.", "sieben", NumberWordAs::kNumber},
      {"Der Bus kommt um halb sieben", "sieben", NumberWordAs::kNumber},
      {"Es sind genau sieben.", "sieben", NumberWordAs::kNumber},
      // The finite-verb slot, before or after its subject, and last after
      // a modal or "zu", in a main or a subordinate clause.
      {"Sie sieben den Sand.", "sieben", NumberWordAs::kVerb},
      {"Warum sieben wir den Sand?", "sieben", NumberWordAs::kVerb},
      {"Sieben Sie den Sand.", "Sieben", NumberWordAs::kVerb},
      {"Du sollst den Sand sieben.", "sieben", NumberWordAs::kVerb},
      {"Vergiss nicht, den Sand zu sieben.", "sieben", NumberWordAs::kVerb},
      {"Sobald wir den Sand sieben, regnet es.", "sieben", NumberWordAs::kVerb},
      // After an article no number takes, the noun; "die" is the number's.
      {"Ein Elf lacht.", "Elf", NumberWordAs::kNoun},
      {"Wir sehen den Elf.", "Elf", NumberWordAs::kNoun},
      {"Die Elf gewinnt.", "Elf", NumberWordAs::kNumber},
      // "Acht" has no noun but the number's.
      {"Das Acht ist rot.", "Acht", NumberWordAs::kNumber},
      // The idiom the dictionaries hold as one verb ("achtgeben").
      {"Er gibt acht, wenn es regnet.", "acht", NumberWordAs::kParticle},
      {"Gebt Acht!", "Acht", NumberWordAs::kParticle},
  };
  for (const auto& c : kCases) {
    const TextReading reading = ReadText(german_, c.text, "de", {});
    bool found = false;
    for (size_t i = 0; i < reading.size(); ++i) {
      if (reading.TokenText(i) != c.word) continue;
      found = true;
      const TextToken& token = reading.tokens()[i];
      EXPECT_EQ(static_cast<int>(token.number_word_as), static_cast<int>(c.as)) << c.text;
      // The record's number entries follow the decision.
      EXPECT_EQ(token.number.has_value(), c.as == NumberWordAs::kNumber) << c.text;
      if (c.as == NumberWordAs::kParticle) {
        ASSERT_GE(token.particle_of, 0) << c.text;
        EXPECT_TRUE(reading.TokenText(token.particle_of) == "gibt" ||
                    reading.TokenText(token.particle_of) == "Gebt")
            << c.text;
      }
    }
    EXPECT_TRUE(found) << c.text;
  }
}

TEST_F(TextReadingTest, TheNumberSignEndsNoSentence) {
  const struct {
    const char* language;
    const char* text;
    size_t sentences;
    bool sign;
  } kCases[] = {
      {"en", "Set the no. of lines", 1, true},
      {"en", "NO. 12 is gone. Try again.", 2, true},
      {"en", "Pick item no. %d now.", 1, true},
      {"de", "Nr. 3 fehlt noch.", 1, true},
      // A "no" that ends its sentence is the negation.
      {"en", "Answer no. Then go.", 2, false},
  };
  for (const auto& c : kCases) {
    // A placeholder is a span the caller keeps.
    std::vector<KeptSpan> kept;
    const size_t placeholder = absl::string_view(c.text).find("%d");
    if (placeholder != absl::string_view::npos) {
      kept.push_back({placeholder, placeholder + 2, KeptAs::kPlaceholder});
    }
    const TextReading reading =
        ReadText(c.language[0] == 'e' ? english_ : german_, c.text, c.language, kept);
    EXPECT_EQ(reading.SentenceBounds().size(), c.sentences) << c.text;
    bool sign = false;
    for (const TextToken& token : reading.tokens()) sign = sign || token.number_sign;
    EXPECT_EQ(sign, c.sign) << c.text;
  }
}

// A count in words, digits with a scale word, an article and "a few" are
// read by one reader: the record's numbers span what it reads, and the
// noun after each is written in the number it counts, as the record tells
// a counting placeholder at the noun's bytes.
TEST_F(TextReadingTest, CountsAndPlaceholdersReadTheirNounsAlike) {
  const struct {
    const char* language;
    const char* count;
    const char* noun;  // as the count takes it
  } kCounts[] = {
      {"en", "seventeen", "files"}, {"en", "4 billion", "files"}, {"en", "a few", "files"},
      {"en", "a", "file"},          {"en", "One", "file"},        {"de", "siebzehn", "Dateien"},
      {"de", "4 Milliarden", "Dateien"}, {"de", "ein paar", "Dateien"}, {"de", "eine", "Datei"},
  };
  for (const auto& c : kCounts) {
    MergedDictState* state = std::string(c.language) == "en" ? english_ : german_;
    const std::string text = absl::StrCat(c.count, " ", c.noun, ".");
    const TextReading read = ReadText(state, text, c.language, {});
    std::vector<std::string> spelled;
    for (size_t i = 0; i < read.size(); ++i) spelled.emplace_back(read.TokenText(i));
    const CountSpan count = CountAt(spelled, 0, c.language);
    ASSERT_NE(count.count, Count::kNone) << text;
    const size_t noun = count.tokens;
    ASSERT_LT(noun, read.size()) << text;
    EXPECT_EQ(read.TokenText(noun), c.noun) << text;
    EXPECT_EQ(read.NounNumberAt(noun), count.count) << text;
    const absl::optional<ReadNumber>& number = read.tokens()[0].number;
    if (number.has_value()) {
      EXPECT_EQ(number->tokens, count.tokens) << text;
      EXPECT_EQ(number->noun, static_cast<int>(noun)) << text;
      if (count.value != 0) EXPECT_EQ(number->value, count.value) << text;
    }

    // A placeholder in the count's place: the record finds the noun by
    // its bytes and reads its number alike.
    const std::string counting = absl::StrCat("{n} ", c.noun, ".");
    const TextReading placeholder =
        ReadText(state, counting, c.language, {{0, 3, KeptAs::kPlaceholder}});
    const absl::optional<size_t> at = placeholder.TokenAtByte(4);
    ASSERT_TRUE(at.has_value()) << counting;
    EXPECT_EQ(placeholder.TokenText(*at), c.noun) << counting;
    EXPECT_EQ(placeholder.NounNumberAt(*at), count.count) << counting;
  }
  // No token opens inside another.
  const TextReading read = ReadText(english_, "{n} files.", "en", {{0, 3, KeptAs::kPlaceholder}});
  EXPECT_EQ(read.TokenAtByte(5), absl::nullopt);
  EXPECT_EQ(read.TokenAtByte(3), absl::nullopt);
}

}  // namespace
}  // namespace translating::native_app::mergeddict
