// The kinds of sentences on the demo package (whose senses tell a verb from
// a noun), and the rules as the header documents them.
#include "translating/native_app/dictionary/kinds/sentence_kinds.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/labels/catalogue_counts.h"
#include "translating/native_app/dictionary/labels/label_entries.h"
#include "translating/native_app/dictionary/textreader.h"
#include "translating/native_app/dictionary/textreading_testing.h"

namespace translating::native_app::mergeddict {
namespace {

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

// German commands and questions in the shapes the rules name: a
// sequencing phrase of any length before the verb and "Sie" or a du-form,
// a du-form that is a noun too (but for its genitive in a label), a verb
// only its last particle makes, and a question word before a finite verb
// with or without "?".
TEST_F(TextReadingTest, GermanCommandsAndQuestionsInEveryShape) {
  const struct {
    const char* text;
    SentenceKind kind;
  } kCases[] = {
      {"Als N\u00e4chstes schlie\u00dfen Sie das Fenster.", SentenceKind::kCommand},
      {"Zu guter Letzt \u00f6ffnen Sie die T\u00fcr", SentenceKind::kCommand},
      {"IM N\u00c4CHSTEN SCHRITT SPEICHERN SIE DIE DATEI.", SentenceKind::kCommand},
      {"Als N\u00e4chstes schlie\u00dfen Sie das Fenster?", SentenceKind::kQuestion},
      // "Als" alone orders nothing: a fronted phrase.
      {"Als Gast \u00f6ffnen Sie die T\u00fcr.", SentenceKind::kStatement},
      {"Zum Schluss schlie\u00dfe die T\u00fcr.", SentenceKind::kCommand},
      {"Schlie\u00dfe das Fenster", SentenceKind::kCommand},
      {"Teile den Garten.", SentenceKind::kCommand},
      {"Folge der Anleitung.", SentenceKind::kCommand},
      {"Teile der Datei", SentenceKind::kLabel},
      {"F\u00fcgen Sie den Text ein.", SentenceKind::kCommand},
      {"Wie \u00f6ffnen Sie die T\u00fcr", SentenceKind::kQuestion},
      {"Welche Datei speichern Sie", SentenceKind::kQuestion},
      {"Wo ist der Garten", SentenceKind::kQuestion},
      {"Wann beginnt das Spiel", SentenceKind::kQuestion},
      {"Wie Sie sehen, ist die T\u00fcr offen.", SentenceKind::kStatement},
      {"Wie gr\u00fcn ist der Garten!", SentenceKind::kStatement},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(std::string(SentenceKindName(KindOf(c.text, "de"))),
              std::string(SentenceKindName(c.kind)))
        << c.text;
  }
}

// A command's clause after "and"/"und" that opens with a verb commands
// too: a verb the catalogues command with at the clause's end, any base
// form before an object or a count, a German verb before "Sie". A verb
// before a noun, a plural, or a clause of a statement joins none.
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
      {"en", "Close the gate and print two pages.", {"print"}},
      {"en", "Close the gate and print 3 pages.", {"print"}},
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
      // Before a preposition and its object too, whatever opens the
      // command.
      {"Sign out of all laptops.", true, {"Sign=sign out"}},
      {"Please sign out of the laptop", true, {"sign=sign out"}},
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
// that verb, and so does "let" and an object a determiner opens before a
// verb that ends its clause; "to" before no verb, a finite verb in between,
// the noun "cause", "make" with a "to" of purpose, "let" with a pronoun
// ("Let me know") or before a verb's own object make none.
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
      {"Let the old lamp restart.", "restart"},
      {"Please let your lamp restart", "restart"},
      {"Let the lamp blink in the garden.", "blink"},
      {"Let me know.", ""},
      {"Let it be.", ""},
      {"Let the lamp sort the files.", ""},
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

// The demo package keeps a verb sense for the commands of a word whose
// sentence candidates hold no verb ("mute"), none for one whose candidates
// hold one ("print"); a command says the labels' verb of a word first
// ("view"). Before its object such an opener commands, first, after a
// lead or "never", and after "and"; before a count or a bare noun it makes
// none ("Page one printed.").
TEST_F(TextReadingTest, KeptVerbSensesOpenCommandsBeforeTheirObject) {
  EXPECT_TRUE(HasKeptVerbSense(*english_, "mute"));
  EXPECT_FALSE(HasKeptVerbSense(*english_, "print"));
  EXPECT_EQ(CommandSenseOf(*english_, "view"), "anzeigen");
  const struct {
    const char* text;
    const char* verb;  // the command's verb or a joined one, "" for no command
  } kCases[] = {
      {"Mute the radio.", "Mute"},
      {"Please mute your radio", "mute"},
      {"Never open the gate.", "open"},
      {"Close the gate and mute the radio.", "mute"},
      {"Page one printed.", ""},
      {"Mute button", ""},
  };
  for (const auto& c : kCases) {
    const TextReading reading = ReadText(english_, c.text, "en", {});
    ASSERT_EQ(reading.sentences().size(), 1u) << c.text;
    const TextSentence& sentence = reading.sentences()[0];
    std::string verb;
    if (sentence.kind == SentenceKind::kCommand) {
      verb = std::string(reading.TokenText(
          sentence.joined_verbs.empty() ? sentence.verb : sentence.joined_verbs.back()));
    }
    EXPECT_EQ(verb, c.verb) << c.text;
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
      // A compound the catalogues hold of the two: a noun label, though the
      // opener mostly opens commands.
      {"Load Time (QZX)", SentenceKind::kLabel, true, false},
      {"Remove Limit", SentenceKind::kCommand, false, true},
      {"Set Limit for QRT", SentenceKind::kCommand, false, true},
      {"Scan Results (QZX)", SentenceKind::kCommand, false, true},
      // A preposition of where after the head: a command.
      {"Upload Limit to the Garden Album", SentenceKind::kCommand, false, true},
      // In sentence case, where the head ends the label.
      {"Load time", SentenceKind::kLabel, true, false},
      {"Copy progress", SentenceKind::kCommand, false, true},
      {"Upload limit for the garden album", SentenceKind::kStatement, false, false},
      // A phrasal verb's particle, a finishing mark.
      {"Log Out Guest", SentenceKind::kLabel, false, false},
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

// The header documents each language's rules of kinds by name, in the order
// the tables try them: the two cannot part.
TEST(SentenceKindRulesTest, TheHeaderNamesTheRulesInTheirOrder) {
  std::ifstream header(LW_SENTENCE_KINDS_HEADER);
  ASSERT_TRUE(header.good()) << LW_SENTENCE_KINDS_HEADER;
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
