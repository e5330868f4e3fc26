// The one reading of a text, on the demo package (whose senses tell a verb
// from a noun) and by shape alone.
#include "translating/native_app/dictionary/textreading.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/countreading.h"
#include "translating/native_app/dictionary/labels/catalogue_counts.h"
#include "translating/native_app/dictionary/labels/label_entries.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/mergeddicttrans.h"

namespace translating::native_app::mergeddict {
namespace {

class TextReadingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    english_ = new MergedDictState;
    german_ = new MergedDictState;
    const std::string dict = std::string(LW_DEMO_PACKAGE_DIR) + "/merged_dict";
    loaded_ = LoadDictionary(dict, "en", "de", "25", english_) &&
              LoadDictionary(dict, "de", "en", "25", german_);
  }
  static void TearDownTestSuite() {
    UnloadDictionary(english_);
    UnloadDictionary(german_);
    delete english_;
    delete german_;
  }
  void SetUp() override { ASSERT_TRUE(loaded_); }

  static SentenceKind KindOf(absl::string_view text, absl::string_view language) {
    const TextReading reading =
        ReadText(language == "en" ? english_ : german_, text, language, {});
    EXPECT_EQ(reading.sentences().size(), 1u) << text;
    return reading.sentences().empty() ? SentenceKind::kLabel : reading.sentences()[0].kind;
  }

  static MergedDictState* english_;
  static MergedDictState* german_;
  static bool loaded_;
};

MergedDictState* TextReadingTest::english_ = nullptr;
MergedDictState* TextReadingTest::german_ = nullptr;
bool TextReadingTest::loaded_ = false;

// The kinds by the one procedure, each rule in a position its example in
// the procedure's comment does not use.
TEST_F(TextReadingTest, EachSentenceHasOneKind) {
  const struct {
    const char* language;
    const char* text;
    SentenceKind kind;
  } kCases[] = {
      // An opener with a verb sense and no finite verb after it commands,
      // asked or not, a number in words for its object too.
      {"en", "Delete three old reports.", SentenceKind::kCommand},
      {"en", "Print eleven copies?", SentenceKind::kCommand},
      {"en", "Please move the window.", SentenceKind::kCommand},
      {"en", "Reply yes twice.", SentenceKind::kCommand},
      // A finite verb after the noun phrase the opener opens: a statement.
      {"en", "Search field is empty.", SentenceKind::kStatement},
      {"en", "Open windows are closed at night.", SentenceKind::kStatement},
      {"en", "Export format does not matter.", SentenceKind::kStatement},
      {"en", "Is the garden green?", SentenceKind::kQuestion},
      {"en", "Deleted.", SentenceKind::kStatus},
      {"en", "The garden is green.", SentenceKind::kStatement},
      // German: the verb first with "Sie", after "Bitte" or a sequencing
      // adverb, commands; another fronted phrase makes a statement.
      {"de", "Löschen Sie drei Berichte.", SentenceKind::kCommand},
      {"de", "Danach schließen Sie das Fenster.", SentenceKind::kCommand},
      {"de", "Zuerst speichern Sie die Datei.", SentenceKind::kCommand},
      {"de", "Im Garten schließen Sie das Fenster.", SentenceKind::kStatement},
      {"de", "Am Abend öffnen Sie die Tür.", SentenceKind::kStatement},
      {"de", "Schließen Sie das Fenster?", SentenceKind::kQuestion},
      {"de", "Wann öffnen Sie die Tür?", SentenceKind::kQuestion},
      {"de", "Die Datei speichern?", SentenceKind::kCommand},
      {"de", "Die Laternen leuchten.", SentenceKind::kStatement},
      {"de", "Der Garten ist grün.", SentenceKind::kStatement},
      // A word in "-ed" the package knows as a noun alone is no
      // participle; after a command's lead a base form before its object
      // commands.
      {"en", "Garden Speed", SentenceKind::kLabel},
      {"en", "Finally water the garden.", SentenceKind::kCommand},
      {"en", "Do you water the garden?", SentenceKind::kQuestion},
      // The infinitive may close the first clause of a command.
      {"de", "Die Datei jetzt speichern, auch den Garten?", SentenceKind::kCommand},
      {"de", "Den Garten speichern und die Datei behalten?", SentenceKind::kCommand},
      {"de", "Den Garten öffnen/schließen", SentenceKind::kCommand},
      // Capitals: "ß" written "SS", accents in capitals, a placeholder.
      {"de", "ZULETZT \u00d6FFNEN SIE DAS FENSTER.", SentenceKind::kCommand},
      {"de", "ANSCHLIESSEND SCHLIESSEN SIE DAS FENSTER.", SentenceKind::kCommand},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(std::string(SentenceKindName(KindOf(c.text, c.language))),
              std::string(SentenceKindName(c.kind)))
        << c.language << ": " << c.text;
  }
}

// A command's clause after "and"/"und" that opens with a verb commands
// too: a verb the catalogues command with at the clause's end, any base
// form before an object, a German verb before "Sie". A verb before a
// noun, a plural, or a clause of a statement joins none.
TEST_F(TextReadingTest, CommandsJoinedByAndHaveTheirVerbs) {
  const struct {
    const char* language;
    const char* text;
    std::vector<std::string> joined;  // the verbs after the opener's
  } kCases[] = {
      {"en", "Close the gate and restart.", {"restart"}},
      {"en", "Please water the garden and close the gate.", {"close"}},
      {"en", "Water the lawn and mow the grass and close the gate.", {"mow", "close"}},
      {"en", "Close the gate, and lock the shed.", {"lock"}},
      {"en", "Close the gate and sort order.", {}},
      {"en", "Close the gates and fences.", {}},
      {"en", "The gate is closed and locked.", {}},
      {"de", "Schließen Sie das Tor und starten Sie neu.", {"starten"}},
      {"de", "Schließen Sie das Tor und den Schuppen.", {}},
  };
  for (const auto& c : kCases) {
    const TextReading reading = ReadText(
        absl::string_view(c.language) == "en" ? english_ : german_, c.text, c.language, {},
        [](absl::string_view word) { return word == "restart" || word == "sort"; });
    ASSERT_EQ(reading.sentences().size(), 1u) << c.text;
    std::vector<std::string> joined;
    for (const int verb : reading.sentences()[0].joined_verbs) {
      joined.emplace_back(reading.TokenText(verb));
    }
    EXPECT_EQ(joined, c.joined) << c.text;
  }
}

// Before a determiner, which no noun label's first word takes, an opener
// commands where the package gives it a verb reading or it is a phrasal
// verb written as one word; so does a phrasal verb written apart, first or
// after "and". Each such verb is recorded with its key. An opener before
// no object, or after an article, stays what it was.
TEST_F(TextReadingTest, DeterminersAndPhrasalVerbsOpenCommands) {
  const struct {
    const char* text;
    bool command;
    // The phrasal verbs: "token=key".
    std::vector<std::string> phrasal;
  } kCases[] = {
      {"Block the caller.", true, {}},
      {"Block your caller", true, {}},
      {"Shutdown the laptop", true, {"Shutdown=shut down"}},
      {"Shut down the laptop", true, {"Shut=shut down"}},
      {"Logout your account", true, {"Logout=log out"}},
      {"Close the lid and shutdown the laptop.", true, {"shutdown=shut down"}},
      {"Close the lid and shut down the laptop.", true, {"shut=shut down"}},
      {"Shutdown took too long.", false, {}},
      {"The laptop backup is ready.", false, {}},
      {"Block length", false, {}},
      {"Setup finished.", false, {}},
      // A modifier and its noun after the opener: an adjective or words
      // joined by a hyphen.
      {"Block large parcels", true, {}},
      {"Block roll-up doors", true, {}},
      {"Block device list", false, {}},
  };
  for (const auto& c : kCases) {
    const TextReading reading = ReadText(english_, c.text, "en", {});
    ASSERT_EQ(reading.sentences().size(), 1u) << c.text;
    const TextSentence& sentence = reading.sentences()[0];
    EXPECT_EQ(sentence.kind == SentenceKind::kCommand, c.command) << c.text;
    EXPECT_EQ(sentence.causative_verb, -1) << c.text;
    std::vector<std::string> phrasal;
    for (const auto& [token, key] : sentence.phrasal_verbs) {
      phrasal.push_back(absl::StrCat(reading.TokenText(token), "=", key));
    }
    EXPECT_EQ(phrasal, c.phrasal) << c.text;
  }
}

// "Cause", an object of a few words and "to" before a verb command with
// that verb; "to" before no verb, a finite verb in between, the noun
// "cause" or "make" with a "to" of purpose make none.
TEST_F(TextReadingTest, CausativesRecordTheVerbTheirObjectDoes) {
  const struct {
    const char* text;
    const char* verb;  // "" for no causative
  } kCases[] = {
      {"Cause the old lamp to blink.", "blink"},
      {"Please cause the printer to stop.", "stop"},
      {"Make a copy to keep.", ""},
      {"Cause it to close", "close"},
      {"Cause the lamp is broken to blink.", ""},
      {"The cause of the blinking is unknown.", ""},
      {"Cause harm to the garden.", ""},
  };
  for (const auto& c : kCases) {
    const TextReading reading = ReadText(english_, c.text, "en", {});
    ASSERT_EQ(reading.sentences().size(), 1u) << c.text;
    const TextSentence& sentence = reading.sentences()[0];
    const std::string verb =
        sentence.causative_verb >= 0 ? std::string(reading.TokenText(sentence.causative_verb)) : "";
    EXPECT_EQ(verb, c.verb) << c.text;
    if (!verb.empty()) EXPECT_EQ(sentence.kind, SentenceKind::kCommand) << c.text;
  }
}

// English rules command_label and noun_label: a label of a verb-like
// opener is a command label or a noun label as the demo package's
// catalogues use its words, in the procedure and nowhere else; a text of
// another shape leaves the rule.
TEST_F(TextReadingTest, LabelsOfAVerbLikeOpenerAreReadByTheCatalogues) {
  // The verbs the catalogues command with, as the engine names them.
  const OpensCommandsTest opens_commands = [](absl::string_view word) {
    const std::vector<std::string> verb = FindLabelEntry(*english_, "_verb_", word);
    return verb.size() == 2 && verb[1] == "_cmd_";
  };
  const ReadsLabelTest by_catalogues = [](absl::string_view opener, absl::string_view head,
                                         absl::string_view after, absl::string_view) {
    return ReadLabelByCatalogues(*english_, opener, head, after);
  };
  const struct {
    const char* text;
    SentenceKind kind;
    bool noun_label;
    bool command_label;
  } kCases[] = {
      {"Sync Progress", SentenceKind::kLabel, true, false},
      {"Upload Limit for the Garden Album", SentenceKind::kLabel, true, false},
      {"Scan Results (QZX)", SentenceKind::kLabel, true, false},
      {"Remove Limit", SentenceKind::kCommand, false, true},
      {"Set Limit for QRT", SentenceKind::kCommand, false, true},
      // A preposition of where after the head: a command.
      {"Upload Limit to the Garden Album", SentenceKind::kCommand, false, true},
      // A phrasal verb's particle, small letters, a finishing mark.
      {"Log Out Guest", SentenceKind::kLabel, false, false},
      {"Copy progress", SentenceKind::kLabel, false, false},
      {"Copy Progress.", SentenceKind::kCommand, false, false},
  };
  for (const auto& c : kCases) {
    const TextReading reading =
        ReadText(english_, c.text, "en", {}, opens_commands, by_catalogues);
    ASSERT_EQ(reading.sentences().size(), 1u) << c.text;
    const TextSentence& sentence = reading.sentences()[0];
    EXPECT_EQ(std::string(SentenceKindName(sentence.kind)),
              std::string(SentenceKindName(c.kind)))
        << c.text;
    EXPECT_EQ(sentence.noun_label, c.noun_label) << c.text;
    EXPECT_EQ(sentence.command_label, c.command_label) << c.text;
    if (c.command_label) EXPECT_EQ(sentence.verb, 0) << c.text;
  }
}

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

TEST_F(TextReadingTest, StatesAloneAfterANameAndThePoliteSubject) {
  const struct {
    const char* language;
    const char* text;
    const char* state;  // the state word read, or ""
  } kCases[] = {
      {"en", "Garden (QZX on)", "on"},
      {"en", "QZX disabled: water the garden.", "disabled"},
      {"de", "Garten (QZX aus)", "aus"},
      // A noun phrase after it, or a German particle before a full stop.
      {"en", "Press OK on the dialog.", ""},
      {"de", "Geben Sie die PIN ein.", ""},
      // A question asks about the state where the name opens it or follows
      // a label's colon; after a verb the particle is the verb's.
      {"en", "Garden: QZX off?", "off"},
      {"de", "PZK ein?", "ein"},
      {"de", "Schalten Sie PZK ein?", ""},
  };
  for (const auto& c : kCases) {
    const TextReading reading =
        ReadText(absl::string_view(c.language) == "en" ? english_ : german_, c.text, c.language, {});
    std::string read;
    for (const TextToken& token : reading.tokens()) {
      if (token.state) read = std::string(reading.TokenText(token));
    }
    EXPECT_EQ(read, c.state) << c.text;
  }
  const TextReading polite = ReadText(german_, "Im Garten finden Sie das Fenster.", "de", {});
  ASSERT_EQ(polite.sentences().size(), 1u);
  EXPECT_TRUE(polite.sentences()[0].polite_subject);
  const TextReading they = ReadText(german_, "Im Garten finden sie das Fenster.", "de", {});
  EXPECT_FALSE(they.sentences()[0].polite_subject);
  // A count in capitals writes "ß" as "SS".
  const TextReading capitals = ReadText(german_, "DREISSIG FENSTER", "de", {});
  ASSERT_TRUE(capitals.tokens()[0].number.has_value());
  EXPECT_EQ(capitals.tokens()[0].number->value, 30u);
}

TEST_F(TextReadingTest, KeptTokensAcronymsSlashCodesAndStates) {
  const std::string text = "Send %s via KT/PAU and turn QZX on/off.";
  const size_t placeholder = text.find("%s");
  const TextReading reading =
      ReadText(english_, text, "en", {{placeholder, placeholder + 2, KeptAs::kPlaceholder}});
  std::vector<std::string> kept;
  for (const TextToken& token : reading.tokens()) {
    if (token.kept != KeptAs::kNotKept) kept.emplace_back(reading.TokenText(token));
  }
  EXPECT_EQ(kept, (std::vector<std::string>{"%s", "KT/PAU", "QZX"}));
  int pairs = 0;
  for (const TextToken& token : reading.tokens()) {
    if (token.state_pair >= 0) {
      ++pairs;
      EXPECT_EQ(token.state_joiner, '/');
    }
  }
  EXPECT_EQ(pairs, 2);
  // A word in capitals the package spells in small letters is written so
  // for weight.
  const TextReading weight = ReadText(english_, "Do NOT close the window.", "en", {});
  for (const TextToken& token : weight.tokens()) {
    EXPECT_NE(token.kept, KeptAs::kAcronym) << weight.TokenText(token);
  }
}

TEST_F(TextReadingTest, ReEntriesFindTheirSliceOfTheRecord) {
  const TextReading reading = ReadText(english_, "Close the window. Save twenty-one copies.", "en", {});
  ASSERT_EQ(reading.sentences().size(), 2u);
  const std::vector<int> aligned =
      reading.Align({"Save", "twenty", "-", "one", "copies", "."});
  ASSERT_EQ(aligned.size(), 6u);
  EXPECT_EQ(reading.TokenText(aligned[0]), "Save");
  EXPECT_EQ(reading.TokenText(aligned[1]), "twenty-one");
  EXPECT_EQ(aligned[2], -1);
  EXPECT_EQ(reading.TokenText(aligned[3]), "twenty-one");
  EXPECT_EQ(&reading.SentenceOf(aligned[0]), &reading.sentences()[1]);
  // Words the record does not hold align nowhere.
  for (int place : reading.Align({"Close", "the", "door"})) EXPECT_EQ(place, -1);

  // A counting placeholder re-enters as the number that stands in for it,
  // a text in capitals in small letters: each still finds its token.
  const TextReading placeholder =
      ReadText(english_, "Open page no. %d first.", "en", {{14, 16, KeptAs::kPlaceholder}});
  const std::vector<int> numbered =
      placeholder.Align({"Open", "page", "no", ".", "2", "first", "."});
  ASSERT_EQ(numbered.size(), 7u);
  EXPECT_EQ(placeholder.TokenText(numbered[4]), "%d");
  EXPECT_EQ(placeholder.TokenText(numbered[5]), "first");
  // A number the record holds right after a hidden placeholder is that
  // number.
  const TextReading hidden =
      ReadText(english_, "Save %s 2 files.", "en", {{5, 7, KeptAs::kPlaceholder}});
  const std::vector<int> after = hidden.Align({"Save", "2", "files", "."});
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(hidden.TokenText(after[0]), "Save");
  EXPECT_EQ(hidden.TokenText(after[1]), "2");
  EXPECT_EQ(hidden.TokenText(after[2]), "files");
  // An article in capitals before a scale word is the count, no acronym.
  const TextReading million = ReadText(nullptr, "EINE MILLION DATEIEN", "de", {});
  ASSERT_TRUE(million.tokens()[0].number.has_value());
  EXPECT_EQ(million.tokens()[0].number->value, 1000000u);
  const TextReading capitals = ReadText(english_, "QZX HAS 8 ROOMS.", "en", {});
  const std::vector<int> lowered = capitals.Align({"qzx", "has", "8", "rooms", "."});
  ASSERT_EQ(lowered.size(), 5u);
  EXPECT_EQ(capitals.TokenText(lowered[0]), "QZX");
  EXPECT_EQ(capitals.TokenText(lowered[3]), "ROOMS");

  // The index that finds where a run opens changes no alignment, also
  // after the record moves (a short text moves its bytes).
  const std::vector<std::pair<const TextReading*, std::vector<std::string>>> re_entries = {
      {&reading, {"Save", "twenty", "-", "one", "copies", "."}},
      {&reading, {"the", "window", "."}},
      {&reading, {"Close", "the", "door"}},
      {&placeholder, {"Open", "page", "no", ".", "2", "first", "."}},
      {&hidden, {"Save", "2", "files", "."}},
      {&capitals, {"qzx", "has", "8", "rooms", "."}},
      {&capitals, {"8", "ROOMS"}},
  };
  for (const auto& [record, words] : re_entries) {
    TextReading indexed = *record;
    indexed.IndexForAlignment();
    EXPECT_EQ(indexed.Align(words), record->Align(words)) << absl::StrJoin(words, " ");
  }
  TextReading short_text = ReadText(english_, "Save 2 files.", "en", {});
  short_text.IndexForAlignment();
  const TextReading moved = std::move(short_text);
  EXPECT_EQ(moved.Align({"2", "files"}), (std::vector<int>{1, 2}));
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

// A word in capitals amid small letters: a name after a noun naming a
// field or key and in quotes, a word of the language written for weight,
// or an acronym (the package's own, made up, or two letters), which the
// rules of acronyms decide as before.
TEST_F(TextReadingTest, WordsInCapitalsByTheirPlace) {
  enum class Read { kName, kEmphasis, kAcronym, kNotStressed };
  const struct {
    const char* language;
    const char* text;
    const char* word;
    Read read;
  } kCases[] = {
      {"de", "Im Feld TAG steht nichts.", "TAG", Read::kName},
      {"de", "Die Spalte NAME fehlt", "NAME", Read::kName},
      {"de", "Geben Sie \"NEU\" ein.", "NEU", Read::kName},
      {"en", "The option SIZE is wrong.", "SIZE", Read::kName},
      {"en", "Set the variable PATH first.", "PATH", Read::kName},
      {"de", "TAG und Nacht", "TAG", Read::kEmphasis},
      {"de", "Sind Sie sicher? JA, bitte.", "JA", Read::kEmphasis},
      {"de", "Nur NEUE Fenster", "NEUE", Read::kEmphasis},
      {"en", "Press NEW, then close the window.", "NEW", Read::kEmphasis},
      {"en", "Answer YES", "YES", Read::kEmphasis},
      {"en", "Plug in the USB stick.", "USB", Read::kAcronym},
      {"en", "The ZVBK is ready.", "ZVBK", Read::kAcronym},
      {"de", "Der QRT ist bereit.", "QRT", Read::kAcronym},
      {"en", "HO is ready", "HO", Read::kAcronym},
      {"de", "FEHLER: nichts gefunden", "FEHLER", Read::kNotStressed},
  };
  for (const auto& c : kCases) {
    const TextReading reading =
        ReadText(absl::string_view(c.language) == "en" ? english_ : german_, c.text, c.language, {});
    bool found = false;
    for (const TextToken& token : reading.tokens()) {
      if (reading.TokenText(token) != c.word) continue;
      found = true;
      switch (c.read) {
        case Read::kName:
          EXPECT_EQ(token.kept, KeptAs::kAcronym) << c.text;
          EXPECT_FALSE(token.emphasis) << c.text;
          break;
        case Read::kAcronym:
        case Read::kNotStressed:
          EXPECT_FALSE(token.emphasis) << c.text;
          break;
        case Read::kEmphasis:
          EXPECT_EQ(token.kept, KeptAs::kNotKept) << c.text;
          EXPECT_TRUE(token.emphasis) << c.text;
          break;
      }
    }
    EXPECT_TRUE(found) << c.text;
  }
}

// A placeholder's letters ("%d") are no text in small letters: the words
// of a text in capitals around it stress nothing.
TEST_F(TextReadingTest, PlaceholderMakesNoWordInCapitalsEmphasis) {
  const TextReading reading =
      ReadText(english_, "%d FILES: OPEN THE LIST NOW.", "en", {{0, 2, KeptAs::kPlaceholder}});
  for (const TextToken& token : reading.tokens()) {
    EXPECT_FALSE(token.emphasis) << reading.TokenText(token);
  }
}


// The header documents each language's rules of kinds by name, in the order
// the tables try them: the two cannot part.
TEST(SentenceKindRulesTest, TheHeaderNamesTheRulesInTheirOrder) {
  std::ifstream header(LW_TEXTREADING_HEADER);
  ASSERT_TRUE(header.good()) << LW_TEXTREADING_HEADER;
  std::stringstream text;
  text << header.rdbuf();
  const std::string doc = text.str();
  const size_t english = doc.find("// English, first match wins");
  const size_t german = doc.find("// German, first match wins");
  ASSERT_NE(english, std::string::npos);
  ASSERT_NE(german, std::string::npos);
  ASSERT_LT(english, german);
  const auto numbered_names = [](const std::string& part) {
    std::vector<std::string> names;
    const std::regex rule(R"(\n//\s+(\d+)\. ([a-z_]+):)");
    for (auto it = std::sregex_iterator(part.begin(), part.end(), rule);
         it != std::sregex_iterator(); ++it) {
      EXPECT_EQ((*it)[1].str(), std::to_string(names.size() + 1)) << (*it)[2].str();
      names.push_back((*it)[2].str());
    }
    return names;
  };
  const auto table = [](absl::string_view language) {
    std::vector<std::string> names;
    for (absl::string_view name : SentenceKindRuleNames(language)) names.emplace_back(name);
    return names;
  };
  EXPECT_EQ(numbered_names(doc.substr(english, german - english)), table("en"));
  const size_t german_end = doc.find("#ifndef", german);
  EXPECT_EQ(numbered_names(doc.substr(german, german_end - german)), table("de"));
  EXPECT_EQ(table("en").back(), "statement");
  EXPECT_EQ(table("de").back(), "statement");
}

}  // namespace
}  // namespace translating::native_app::mergeddict
