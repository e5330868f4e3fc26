// What the maker reads: a text with nothing to read, a label's ordinals,
// the counts of the record's tokens and of a re-entry's, a part's reading
// cut from the whole's.
#include "translating/native_app/dictionary/textreader.h"

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/str_split.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/countreading.h"
#include "translating/native_app/dictionary/labels/label_text.h"
#include "translating/native_app/dictionary/textreading.h"
#include "translating/native_app/dictionary/textreading_testing.h"

namespace translating::native_app::mergeddict {
namespace {

TEST(TextReadingScopeTest, OnlyPhrasesOfPlainWordsHoldNothingToRead) {
  for (const char* phrase : {"house", "good morning", "thanks a lot", "don't", "well-known"}) {
    EXPECT_TRUE(HoldsNothingToRead(phrase, "en")) << phrase;
  }
  // A capital, a digit, a mark, a number in words, a joiner of states or a
  // fourth word: read.
  for (const char* text : {"House", "2 dogs", "dog.", "two dogs", "forty-two", "on or off",
                           "a b c d", "", "%s files", "dog/cat"}) {
    EXPECT_FALSE(HoldsNothingToRead(text, "en")) << text;
  }
}

// A label's words take the ordinals the record reads: the record of the
// text it was cut from where it holds them, else a reading of the label
// alone; a fraction and a word of no number are none.
TEST_F(TextReadingTest, LabelOrdinalsAreTheRecordsOrdinals) {
  const struct {
    const char* language;
    const char* text;
    std::vector<uint64_t> ordinals;
  } kCases[] = {
      {"en", "Open the tenth file", {0, 0, 10, 0}},
      {"en", "Twelfth apple", {12, 0}},
      {"en", "Open the twenty-first file", {0, 0, 21, 0}},
      {"en", "The thousandth visitor", {0, 1000, 0}},
      {"en", "Only a tenth of it", {0, 0, 0, 0, 0}},
      {"de", "Die achte Datei \u00f6ffnen", {0, 8, 0, 0}},
      {"de", "Achter Fehler", {8, 0}},
      {"de", "Drei Viertel", {0, 0}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(LabelOrdinals(nullptr, c.text, c.language), c.ordinals) << c.text;
  }
  const TextReading whole = ReadText(english_, "Next: Open the ninth page", "en", {});
  EXPECT_EQ(LabelOrdinals(&whole, "Open the ninth page", "en"),
            (std::vector<uint64_t>{0, 0, 9, 0}));
}

std::vector<std::string> TokensOf(const TextReading& reading) {
  std::vector<std::string> tokens;
  for (size_t i = 0; i < reading.size(); ++i) tokens.emplace_back(reading.TokenText(i));
  return tokens;
}

bool SameSpan(const CountSpan& a, const CountSpan& b) {
  return a.count == b.count && a.tokens == b.tokens && a.few == b.few && a.value == b.value;
}

// The maker reads each token's counts once: what CountAt (in either
// CountWords) and CountOfToken read of the record's tokens.
TEST_F(TextReadingTest, RecordHoldsTheCountsOfItsTokens) {
  const struct {
    const char* language;
    const char* text;
    std::vector<KeptSpan> kept;
  } kCases[] = {
      {"en", "Delete 3 files and 2,5 pages.", {}},
      {"en", "Copy two hundred and one pictures, forty - two of them.", {}},
      {"en", "A few minutes ago, a user and an admin left.", {}},
      {"en", "5 billion users; all files; All of them.", {}},
      {"en", "One third of the files, the one thousandth visitor, a fifth.", {}},
      {"en", "Copy %d files in a few seconds", {{5, 7, KeptAs::kPlaceholder}}},
      {"en", "a {few} files and a `two` count", {{2, 7, KeptAs::kPlaceholder},
                                                {20, 25, KeptAs::kCodeSpan}}},
      {"en", "USB: 3 DEVICES, TWO FILES", {}},
      {"de", "Ein paar Dateien, ein Paar Schuhe und EIN PAAR Tage.", {}},
      {"de", "Alle neuen Dateien, allen Benutzern, aller Daten.", {}},
      {"de", "Drei Millionen Menschen, 9 Milliarden, einundzwanzig Tage.", {}},
      {"de", "Ein Zehntel, drei Viertel, eine Datei, einem Benutzer, eins.", {}},
  };
  for (const auto& c : kCases) {
    const MergedDictState* const package = c.language[0] == 'e' ? english_ : german_;
    for (const MergedDictState* state : {package, static_cast<const MergedDictState*>(nullptr)}) {
      const TextReading reading = ReadText(state, c.text, c.language, c.kept);
      const std::vector<std::string> tokens = TokensOf(reading);
      for (size_t i = 0; i <= tokens.size(); ++i) {
        for (const CountWords words : {CountWords::kNumbersAndArticles, CountWords::kForNouns}) {
          EXPECT_TRUE(SameSpan(reading.CountAt(i, words), CountAt(tokens, i, c.language, words)))
              << c.text << " at " << i;
        }
        if (i == tokens.size()) continue;
        EXPECT_EQ(reading.CountOfToken(i), CountOfToken(tokens[i], c.language))
            << c.text << " at " << i;
      }
    }
  }
  // What the table reads, where the reading is right.
  const TextReading english = ReadText(nullptr, "Keep a few of all 5 billion files", "en", {});
  EXPECT_TRUE(english.CountAt(1).few);
  EXPECT_EQ(english.CountAt(1).tokens, 2u);
  EXPECT_EQ(english.CountAt(4).count, Count::kNone);
  EXPECT_EQ(english.CountAt(4, CountWords::kForNouns).count, Count::kMany);
  EXPECT_EQ(english.CountAt(5).value, 5000000000u);
  EXPECT_EQ(english.CountOfToken(1), Count::kOne);
  const TextReading german = ReadText(nullptr, "ein Paar Schuhe", "de", {});
  EXPECT_FALSE(german.CountAt(0).few);
  EXPECT_EQ(german.CountAt(0).count, Count::kOne);
}

// A re-entry reads a count off the record only where that reads what its
// own tokens would: where the tokens differ from the record's, the record
// reads further than the re-entry holds, or a stand-in replaces a kept
// token, its own tokens decide.
TEST_F(TextReadingTest, ReentryCountsAreTheCountsOfItsTokens) {
  const struct {
    const char* language;
    const char* text;
    std::vector<KeptSpan> kept;
    std::vector<std::string> reentry;
  } kCases[] = {
      // The record's own.
      {"en", "Delete 3 files. Keep a few of all 5 billion pictures.", {},
       {"Keep", "a", "few", "of", "all", "5", "billion", "pictures", "."}},
      {"en", "Copy two hundred and one pictures.", {},
       {"Copy", "two", "hundred", "and", "one", "pictures", "."}},
      // Cut before the record's count ends, or after "the".
      {"en", "Take a few.", {}, {"Take", "a"}},
      {"en", "Copy two hundred and one pictures.", {}, {"Copy", "two", "hundred", "and"}},
      {"en", "See the one thousandth visitor.", {}, {"one", "thousandth", "visitor", "."}},
      {"en", "Take 5 billion.", {}, {"Take", "5"}},
      // Another spelling or split.
      {"de", "Ein Paar Schuhe.", {}, {"ein", "paar", "Schuhe", "."}},
      {"en", "Copy forty-two files.", {}, {"Copy", "forty", "-", "two", "files", "."}},
      // A stand-in for a placeholder that counts.
      {"en", "Copy %d files.", {{5, 7, KeptAs::kPlaceholder}}, {"Copy", "3", "files", "."}},
      // The record's own, in German.
      {"de", "Drei Dateien.", {}, {"Drei", "Dateien", "."}},
  };
  for (const auto& c : kCases) {
    TextReading reading = ReadText(nullptr, c.text, c.language, c.kept);
    reading.IndexForAlignment();
    const SentenceCounts own(c.reentry, c.language);
    const ReentryCounts counts(c.reentry, c.language, &reading);
    for (size_t i = 0; i <= c.reentry.size(); ++i) {
      for (const CountWords words : {CountWords::kNumbersAndArticles, CountWords::kForNouns}) {
        EXPECT_TRUE(SameSpan(counts.CountAt(i, words), own.CountAt(i, words)))
            << c.text << " at " << i;
      }
      if (i == c.reentry.size()) continue;
      EXPECT_EQ(counts.CountOfToken(i), own.CountOfToken(i)) << c.text << " at " << i;
    }
  }
  const TextReading german = ReadText(nullptr, "Drei Dateien.", "de", {});
  const std::vector<std::string> tokens = {"Drei", "Dateien", "."};
  EXPECT_EQ(ReentryCounts(tokens, "en", &german).CountOfToken(0), Count::kNone);
  EXPECT_EQ(ReentryCounts(tokens, "de", &german).CountOfToken(0), Count::kMany);
}

// Every field of two readings alike, the kinds decided.
void ExpectSameReading(const TextReading& cut, const TextReading& read) {
  ASSERT_EQ(cut.text(), read.text());
  const std::string where = "in \"" + std::string(read.text()) + "\"";
  EXPECT_EQ(cut.language(), read.language()) << where;
  ASSERT_EQ(cut.size(), read.size()) << where;
  for (size_t i = 0; i < read.size(); ++i) {
    const TextToken& a = cut.tokens()[i];
    const TextToken& b = read.tokens()[i];
    SCOPED_TRACE(where + " at token " + std::string(read.TokenText(i)));
    EXPECT_EQ(a.begin, b.begin);
    EXPECT_EQ(a.end, b.end);
    EXPECT_EQ(a.kept, b.kept);
    EXPECT_EQ(a.tokenized_kept, b.tokenized_kept);
    EXPECT_EQ(a.letter_case, b.letter_case);
    ASSERT_EQ(a.number.has_value(), b.number.has_value());
    if (b.number.has_value()) {
      EXPECT_EQ(a.number->value, b.number->value);
      EXPECT_EQ(a.number->kind, b.number->kind);
      EXPECT_EQ(a.number->in_words, b.number->in_words);
      EXPECT_EQ(a.number->tokens, b.number->tokens);
      EXPECT_EQ(a.number->noun, b.number->noun);
    }
    EXPECT_EQ(a.number_word_as, b.number_word_as);
    EXPECT_EQ(a.particle_of, b.particle_of);
    EXPECT_EQ(a.time_unit, b.time_unit);
    EXPECT_EQ(a.state_pair, b.state_pair);
    EXPECT_EQ(a.state_joiner, b.state_joiner);
    EXPECT_EQ(a.state, b.state);
    EXPECT_EQ(a.number_sign, b.number_sign);
    EXPECT_EQ(a.emphasis, b.emphasis);
  }
  ASSERT_EQ(cut.sentences().size(), read.sentences().size()) << where;
  for (size_t k = 0; k < read.sentences().size(); ++k) {
    const TextSentence& a = cut.sentences()[k];
    const TextSentence& b = read.sentences()[k];
    SCOPED_TRACE(where + " in sentence " + std::to_string(k));
    EXPECT_EQ(a.first_token, b.first_token);
    EXPECT_EQ(a.end_token, b.end_token);
    EXPECT_EQ(a.begin, b.begin);
    EXPECT_EQ(a.end, b.end);
    EXPECT_EQ(SentenceKindName(a.kind), SentenceKindName(b.kind));
    EXPECT_EQ(a.asked, b.asked);
    EXPECT_EQ(a.verb, b.verb);
    EXPECT_EQ(a.joined_verbs, b.joined_verbs);
    EXPECT_EQ(a.phrasal_verbs, b.phrasal_verbs);
    EXPECT_EQ(a.causative_verb, b.causative_verb);
    EXPECT_EQ(a.noun_opens_subject, b.noun_opens_subject);
    EXPECT_EQ(a.noun_label, b.noun_label);
    EXPECT_EQ(a.command_label, b.command_label);
    EXPECT_EQ(a.label_unsure, b.label_unsure);
    EXPECT_EQ(a.label_head, b.label_head);
    EXPECT_EQ(a.polite_subject, b.polite_subject);
  }
}

// A part's reading cut from the whole's record is the part's own reading:
// what the whole decides across a "|" (a pair of states, a stressed word
// amid small letters, a count before a noun) is not the part's, and a
// part alone decides what only a text alone decides (two capitals alone).
TEST_F(TextReadingTest, APartCutFromTheRecordReadsAsThePartAlone) {
  const struct {
    const char* language;
    const char* text;
  } kCases[] = {
      {"en", "File | Edit | View"},
      {"en", "On | Off"},
      {"en", "Enabled | Disabled | XQ on"},
      {"en", "OK | Cancel"},
      {"en", "SAVE | save all files"},
      {"en", "Open 3 | files"},
      {"en", "Three | four minutes"},
      {"en", "First | Second page"},
      {"en", "USB Port | DNS server | TCP/IP"},
      {"en", "Save the file. | Open it?"},
      {"en", "Shut down | Restart now"},
      {"de", "Datei | Bearbeiten | Ansicht"},
      {"de", "Ein | Aus"},
      {"de", "DATEN | alle Dateien l\u00f6schen"},
      {"de", "Sieben | Dateien \u00f6ffnen"},
      {"de", "Sieben Dateien | Abbrechen"},
      {"de", "Gib | Acht"},
      {"de", "\u00c4nderungen speichern | Schlie\u00dfen"},
  };
  for (const auto& c : kCases) {
    const MergedDictState* state = c.language == std::string("en") ? english_ : german_;
    const TextReading whole = ReadText(state, c.text, c.language, {});
    const absl::string_view text = whole.text();
    for (absl::string_view piece : absl::StrSplit(text, '|')) {
      piece = absl::StripAsciiWhitespace(piece);
      const size_t begin = static_cast<size_t>(piece.data() - text.data());
      const absl::optional<TextReading> cut =
          ReadPart(state, whole, begin, begin + piece.size(), {});
      ASSERT_TRUE(cut.has_value()) << piece << " of " << c.text;
      ExpectSameReading(*cut, ReadText(state, piece, c.language, {}));
    }
  }
}

// A part keeps its own spans where the whole keeps them alike; where the
// whole's record cannot hold the part as read alone (a token or span of
// the whole across its bounds, spans kept otherwise), there is no cut.
TEST_F(TextReadingTest, APartIsCutOnlyWhereTheRecordHoldsItsTokens) {
  const TextReading held = ReadText(english_, "%s | Edit %d", "en",
                                    {{0, 2, KeptAs::kPlaceholder}, {10, 12, KeptAs::kPlaceholder}});
  const absl::optional<TextReading> named =
      ReadPart(english_, held, 5, 12, {{5, 7, KeptAs::kPlaceholder}});
  ASSERT_TRUE(named.has_value());
  ExpectSameReading(*named, ReadText(english_, "Edit %d", "en", {{5, 7, KeptAs::kPlaceholder}}));
  EXPECT_FALSE(ReadPart(english_, held, 5, 12, {}).has_value());
  EXPECT_FALSE(ReadPart(english_, held, 5, 12, {{5, 7, KeptAs::kOtherToken}}).has_value());
  EXPECT_FALSE(ReadPart(english_, held, 0, 2, {}).has_value());

  const TextReading bare = ReadText(english_, "Edit XQ", "en", {});
  EXPECT_FALSE(ReadPart(english_, bare, 5, 7, {{0, 2, KeptAs::kProjectName}}).has_value());

  // A list a program parses is one token of the whole: each word is read
  // alone.
  const TextReading list = ReadText(german_, "Stunde,Stunden,Minute", "de", {});
  EXPECT_FALSE(ReadPart(german_, list, 0, 6, {}).has_value());
  EXPECT_FALSE(ReadPart(german_, list, 7, 14, {}).has_value());
  // A cut inside a word or past the text.
  EXPECT_FALSE(ReadPart(english_, bare, 1, 4, {}).has_value());
  EXPECT_FALSE(ReadPart(english_, bare, 5, 9, {}).has_value());
}

// Whether a text is a label is the record's answer, decided once: the
// label test's of its text, a part cut from it deciding its own, and a
// text that is not the record's read as it stands.
TEST_F(TextReadingTest, TheRecordTellsWhetherItsTextIsALabel) {
  const struct {
    const char* language;
    const char* text;
    bool label;
  } kCases[] = {
      {"en", "Save Barn", true},
      {"en", "Open the new folder", true},
      {"en", "The file was saved.", false},
      {"en", "Is it on?", false},
      {"de", "Beete speichern", true},
      {"de", "Sie haben die Datei gespeichert.", false},
      {"de", "An oder Aus", false},
  };
  for (const auto& c : kCases) {
    const TextReading reading =
        ReadText(c.language == std::string("en") ? english_ : german_, c.text, c.language, {});
    EXPECT_EQ(reading.ReadsAsLabel(), c.label) << c.text;
    EXPECT_EQ(IsLabelText(&reading, c.text, c.language), c.label) << c.text;
    EXPECT_EQ(IsLabelText(c.text, c.language), c.label) << c.text;
  }
  // A German du-form that is a noun too commands before its object: running
  // text, whatever its shape; one of a verb alone ("Öffne") and a label's
  // pair of infinitives stay labels.
  for (const auto& [text, label] :
       {std::pair<const char*, bool>{"Schlie\u00dfe das Fenster", false},
        {"Teile den Garten", false},
        {"\u00d6ffne den Garten", true},
        {"Garten \u00f6ffnen/schlie\u00dfen", true},
        {"Fenster ein-/ausblenden", true}}) {
    EXPECT_EQ(ReadText(german_, text, "de", {}).ReadsAsLabel(), label) << text;
  }
  const TextReading whole = ReadText(english_, "Save Barn | The file was saved.", "en", {});
  EXPECT_FALSE(whole.ReadsAsLabel());
  const absl::optional<TextReading> part = ReadPart(english_, whole, 0, 9, {});
  ASSERT_TRUE(part.has_value());
  EXPECT_TRUE(part->ReadsAsLabel());
  EXPECT_TRUE(IsLabelText(&whole, "Save Barn", "en"));
  EXPECT_FALSE(TextReading().ReadsAsLabel());
}

}  // namespace
}  // namespace translating::native_app::mergeddict
