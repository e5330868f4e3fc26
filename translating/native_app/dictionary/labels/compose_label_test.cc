#include "translating/native_app/dictionary/labels/compose_label.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/labelreading.h"
#include "translating/native_app/dictionary/labels/label_entries.h"
#include "translating/native_app/dictionary/labels/label_entries_testing.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Table = std::map<std::string, std::string>;

Table EnglishTable() {
  return {{"_verb_ paint", "streichen _cmd_"},
          {"_verb_ sow", "säen _cmd_"},
          {"_verb_ repaint", "neu streichen _cmd_"},
          {"_noun_ barn", "_f_ Scheune Scheunen scheune"},
          {"_noun_ barns", "_p_ Scheunen Scheunen scheunen"},
          {"_noun_ gates", "_p_ Tore Tore tore"},
          {"_noun_ seed", "_n_ Saatgut Saatgut- saatgut"},
          // An English plural whose German is a singular's form.
          {"_noun_ seeds", "_p_ Saatgut Saatgut saatgut"},
          {"_noun_ gate", "_n_ Tor Tor tor"},
          {"_noun_ garden", "_m_ Garten Garten garten"},
          {"_noun_ list", "_f_ Liste Listen liste"},
          {"_noun_ trailer", "_m_ Anhänger Anhänger anhänger"},
          {"_adj_ new", "_attr_ neu neue neuen neuer neues neuem"},
          {"_adj_ only", "_u_ _front_ nur"},
          {"_adj_ here", "_u_ hier"},
          {"_adj_ newly", "_u_ neu"},
          {"_adj_ always", "_u_ immer"},
          {"_adj_ last",
           "_attr_ zuletzt letzte letzten letzter "
           "letztes letztem"},
          {"_adj_ painted", "_u_ gestrichen"},
          {"_adj_ left",
           "_attr_ links linke linken linker "
           "linkes linkem"},
          {"_noun_ day", "_m_ Tag Tag tag"},
          {"_noun_ days", "_p_ Tage Tage tage"},
          {"_noun_ week", "_f_ Woche Wochen woche"},
          {"_adj_ three", "_u_ drei"},
          {"_lead_ left", "nach"},
          {"_prep_ to sow", "in _acc_"},
          {"_word_ in", "in"},
          {"_word_ and", "und"},
          {"_word_ for", "für"},
          {"_word_ with", "mit"},
          {"_style_ articles", "_keep_"},
          {"_style_ acronyms", "_keep_"},
          {"_gender_ or", "_m_"}};
}

Table EnglishAnswers() {
  return {{"tractor", "Traktor"},
          {"fenced", "zäunte"},
          {"repaired", "reparierte"},
          {"covered", "bedeckte"},
          {"seeded", "gesät"},
          {"lists", "Leisten"},
          {"tractors", "Traktoren"}};
}

const FarmEntries& EnglishEntries() {
  static const FarmEntries* entries =
      new FarmEntries(EnglishTable(), EnglishAnswers());
  return *entries;
}

Table GermanTable() {
  return {{"_noun_ Scheune", "_f_ barn _pl_ barns"},
          {"_noun_ Tor", "_n_ gate _pl_ gates"},
          {"_noun_ Garten", "_m_ garden _pl_ gardens"},
          {"_verb_ streichen", "paint _ing_ painting"},
          {"_verb_ säen", "sow _ing_ sowing"},
          {"_verb_ neu streichen", "repaint _ing_ repainting"},
          {"_verb_ einblenden", "show _ing_ showing"},
          {"_verb_ ausblenden", "hide _ing_ hiding"},
          {"_adj_ neue", "new"},
          {"_word_ und", "and"},
          {"_word_ oder", "or"},
          {"_word_ für", "for"},
          {"_word_ in", "in"},
          {"_prep_ in säen", "to"},
          {"_mod_ scheunen", "barn"},
          {"_head_ liste", "list"},
          {"_adj_ nur", "only _back_"},
          {"_adj_ hier", "here"},
          {"_adj_ drei", "three"},
          {"_noun_ Messer", "_n_ knife _pl_ knives"},
          // Two forms agree, one was linked astray.
          {"_adj_ rote", "red"},
          {"_adj_ roten", "red"},
          {"_adj_ rotes", "painted"},
          {"_adj_ momentane", "currently"},
          {"_noun_ Breite", "_f_ width _pl_ widths"},
          {"_noun_ Liste", "_f_ list _pl_ lists"},
          {"_style_ genitive", "_front_"},
          {"_gen_ Liste", "_of_"},
          {"_word_ vor", "before"},
          {"_noun_ Woche", "_f_ week _pl_ weeks"},
          {"_adj_ automatisch", "automatic"},
          {"participle geerntet", "harvested; reaped"},
          // Linked as a command's verb by the catalogues, a
          // participle by its sense.
          {"_verb_ gefunden", "found _ing_ founding"},
          {"participle gefunden", "found"},
          // An infinitive alike in form to its participle.
          {"_verb_ verlassen", "leave _ing_ leaving"},
          {"participle verlassen", "left"},
          // A participle the dictionary gives as an adjective.
          {"adjective abgeerntet", "cleared; bare"},
          // A noun whose whole-input answer is another part
          // of speech.
          {"noun Pflug", "plough"},
          {"noun Egge", "harrow teeth; harrow"},
          {"_style_ english2", "_title_"},
          {"_style_ english3", "_sentence_"},
          {"_style_ articles", "_keep_"},
          {"_style_ inner_articles", "_drop_"}};
}

Table GermanAnswers() {
  return {{"Traktor", "tractor"},
          {"Bluetooth", "Bluetooth"},
          {"Pflug", "Ploughed"},
          {"Egge", "Harrowed"}};
}

const FarmEntries& GermanEntries() {
  static const FarmEntries* entries =
      new FarmEntries(GermanTable(), GermanAnswers());
  return *entries;
}

std::string Composed(const LabelEntries& entries, absl::string_view language,
                     absl::string_view text) {
  ComposedLabel label;
  if (!ComposeLabel(entries, language, text, &label)) return "<none>";
  return label.text;
}

// The composer words a verb-like opener as the record read the label: a
// noun label's opener a compound's first part, its own noun or, with
// none, the word joined with a hyphen; a command's its verb, last.
TEST(ComposeLabelTest, TheRecordsReadingOfTheOpenerDecides) {
  Table table = EnglishTable();
  table["_mod_ sow"] = "Saat";
  const FarmEntries entries(table, {});
  const auto composed = [&](absl::string_view text, LabelReading reading) {
    ComposedLabel label;
    if (!ComposeLabel(entries, "en", text, &label, reading)) return std::string("<none>");
    return label.text;
  };
  EXPECT_EQ(composed("Sow Garden", LabelReading::kNounLabel), "Saatgarten");
  EXPECT_EQ(composed("Sow Garden", LabelReading::kCommand), "Garten säen");
  EXPECT_EQ(composed("Sow Garden", LabelReading::kUnknown), "Garten säen");
  EXPECT_EQ(composed("Paint Barn", LabelReading::kNounLabel), "Paint-Scheune");
  EXPECT_EQ(composed("Paint Barn for Trailer", LabelReading::kNounLabel),
            "Paint-Scheune für Anhänger");
  EXPECT_EQ(composed("Paint Barn", LabelReading::kCommand), "Scheune streichen");
}

TEST(ComposeLabelTest, EnglishLabelsTakeTheFormGermanLabelsHave) {
  const std::vector<std::pair<absl::string_view, absl::string_view>> cases = {
      // A command: its object, then the infinitive.
      {"Paint Barn", "Scheune streichen"},
      {"paint barn", "Scheune streichen"},
      // Adjective endings by gender, and by case: the object's accusative.
      {"New Barn", "Neue Scheune"},
      {"New Garden", "Neuer Garten"},
      {"New Gate", "Neues Tor"},
      {"Paint New Garden", "Neuen Garten streichen"},
      // Articles where German labels keep them, declined.
      {"Paint the Barn", "Die Scheune streichen"},
      {"Paint a Garden", "Einen Garten streichen"},
      // Compounds: each first part in its combining form.
      {"Garden Gate", "Gartentor"},
      {"Barn List", "Scheunenliste"},
      {"New Barn List", "Neue Scheunenliste"},
      // After a hyphen a part opens with a capital.
      {"Seed List", "Saatgut-Liste"},
      // Adverbs where German labels put them.
      {"Barns only", "Nur Scheunen"},
      // No noun: an adverb before a participle, neither inflected.
      {"Newly painted", "Neu gestrichen"},
      // An adverb before a command's verb alone: the verb's command.
      {"Always paint", "Immer streichen"},
      {"Always New Barns", "Immer neue Scheunen"},
      {"Paint Barn Here", "Scheune hier streichen"},
      // Prepositions and their case; two verbs of one object.
      {"Sow in New Garden", "In neuem Garten säen"},
      // The case the entries say the verb's preposition takes.
      {"Sow to New Garden", "In neuen Garten säen"},
      // A plural's dative ends in "n".
      {"Sow in New Gates", "In neuen Toren säen"},
      {"Sow in Barns", "In Scheunen säen"},
      {"Sow in Seeds", "In Saatgut säen"},
      {"Paint Gates", "Tore streichen"},
      {"Paint and Sow Garden", "Garten streichen und säen"},
      // A verb of two words.
      {"Repaint Barn", "Scheune neu streichen"},
      {"Gate for Garden", "Tor für Garten"},
      // A word no entry holds takes the package's answer.
      {"Paint Tractor", "Traktor streichen"},
      {"Tractor Barn", "Traktorscheune"},
      // A preposition that ends a command ends the German one (a field
      // follows); "in" ends phrasal verbs, not commands before a field.
      {"Paint Barn with", "Scheune streichen mit"},
      {"Paint with", "Streichen mit"},
      {"Paint and Sow Garden with", "Garten streichen und säen mit"},
      {"Paint and Sow with", "Streichen und Säen mit"},
      // Acronyms as written, joined with a hyphen where the entries say the
      // catalogues keep them; no verb even where a word reads as one.
      {"GPS Barn", "GPS-Scheune"},
      {"Paint GPS Barn List", "GPS-Scheunenliste streichen"},
      {"PAINT Barn", "PAINT-Scheune"},
      {"PAINT BARN", "Scheune streichen"},
      {"GPS BARN", "GPS-Scheune"},
      // An adverb that ends a command with the word commands put before it;
      // elsewhere as it is.
      {"Paint Barn left", "Scheune nach links streichen"},
      {"Paint left", "Nach links streichen"},
      {"Barn left", "Scheune links"},
      // An "-ed" word the package answers with a past tense: the
      // participle, with "ge-" where the verb takes it.
      {"Barn Fenced", "Scheune gezäunt"},
      {"Gate Repaired", "Tor repariert"},
      {"Covered Barn", "Bedeckte Scheune"},
      {"Barn seeded", "Scheune gesät"},
      // A plural no entry holds: its singular's German in the plural where
      // the ending and gender say how; else the package's answer.
      {"Paint Lists", "Listen streichen"},
      {"Barn Lists", "Scheunenlisten"},
      {"Paint Trailers", "Anhänger streichen"},
      {"Paint Tractors", "Traktoren streichen"},
      // A genitive after "no": "kein" in the article's place.
      {"Gate of No Garden", "Tor keines Gartens"},
      {"Gate of the Garden", "Tor des Gartens"},
      // A participle that ends the label after an adverb, both as they are.
      {"Barns last covered", "Scheunen zuletzt bedeckt"},
      {"Last covered", "Zuletzt bedeckt"},
      {"Paint last covered", "<none>"},
      // A span of time "ago": "vor" and the span in the dative.
      {"Three Days Ago", "Vor drei Tagen"},
      {"Three Weeks Ago", "Vor drei Wochen"},
      {"One Week Ago", "Vor einer Woche"},
      {"One Day Ago", "Vor einem Tag"},
  };
  for (const auto& [english, german] : cases) {
    EXPECT_EQ(Composed(EnglishEntries(), "en", english), german) << english;
  }
}

TEST(ComposeLabelTest, GermanLabelsTakeTheFormEnglishLabelsHave) {
  const std::vector<std::pair<absl::string_view, absl::string_view>> cases = {
      // The verb first; two-word labels in title case, three-word ones in
      // sentence case, as the entries say.
      {"Scheune streichen", "Paint Barn"},
      {"Neue Scheune streichen", "Paint new barn"},
      {"Scheune neu streichen", "Repaint Barn"},
      // The plural an adjective's ending shows on a neuter noun.
      {"Neue Tore", "New Gates"},
      // The sense the forms of an adjective agree on.
      {"Rotes Tor", "Red Gate"},
      {"Rote Scheune", "Red Barn"},
      // Before a noun an adverb's sense is an adjective.
      {"Momentane Scheune", "Current Barn"},
      // A genitive's noun first, singular, as most labels have it; "of"
      // where the noun's labels say so or more words follow; an -ing
      // form's object after it.
      {"Breite der Scheune", "Barn Width"},
      {"Breite der Scheunen", "Barn Width"},
      {"Breite des neuen Gartens", "New garden width"},
      {"Liste der Scheunen", "List of barns"},
      {"Breite des Traktors", "Tractor Width"},
      {"Breite der Scheune für Garten", "Width of barn for garden"},
      {"Streichen der Scheune", "Painting Barn"},
      // The number an article shows where the noun's form does not.
      {"Neue Messer", "New Knives"},
      {"Das neue Messer streichen", "Paint the new knife"},
      {"Die Messer streichen", "Paint the knives"},
      // Compounds cut into their parts; an infinitive as a noun.
      {"Scheunenliste", "Barn List"},
      {"Scheunenliste streichen", "Paint barn list"},
      // A first part cut short takes the last part of the compound after
      // "und"; a word that cuts into no known parts stays as it is.
      {"Scheunen- und Gartenliste", "Barn list and garden list"},
      {"Scheunen- und Garten", "<none>"},
      {"Streichen", "Painting"},
      // Two infinitives alone are two commands; an infinitive and a noun
      // are no such pair.
      {"Streichen und Säen", "Paint and Sow"},
      {"Streichen und Scheune", "Painting and barn"},
      // An infinitive before a preposition opens a command.
      {"Streichen für Garten", "Paint for garden"},
      // Articles kept, as the entries say English labels keep them, and
      // dropped inside a label.
      {"Tor für den Garten", "Gate for garden"},
      {"Die Scheune streichen", "Paint the barn"},
      {"Tor für Garten", "Gate for garden"},
      // A preposition after a command's verb as English labels say it
      // there; elsewhere the word's own sense.
      {"In den Garten säen", "Sow to garden"},
      {"Tor in Garten", "Gate in garden"},
      {"Traktor streichen", "Paint Tractor"},
      // A participle ends the English label as it ends the German one,
      // an adjective before it as an adverb.
      {"Scheune geerntet", "Barn Harvested"},
      {"Keine Scheunen gefunden", "No barns found"},
      {"Garten automatisch geerntet", "Garden automatically harvested"},
      {"Scheune verlassen", "Leave Barn"},
      {"Garten abgeerntet", "Garden Cleared"},
      // A participle with an adjective's ending before a noun; "-en" after
      // "keine" says the plural.
      {"Geerntete Scheune", "Harvested Barn"},
      {"Keine geernteten Tore", "No harvested gates"},
      // An opening adverb that English labels put last.
      {"Nur neue Tore", "New gates only"},
      {"Nur Scheunen", "Barns Only"},
      // An adverb that opens a command before its object ends it; one
      // before a noun alone stays.
      {"Hier Scheune streichen", "Paint barn here"},
      {"Hier Scheune", "Here Barn"},
      // A noun no entry holds: the dictionary's first noun sense of one
      // word rather than an answer of another part of speech.
      {"Pflug streichen", "Paint Plough"},
      {"Egge streichen", "Paint Harrowed"},
      // A span of time before now; "vor" of anything else as it is.
      {"Vor drei Wochen", "Three weeks ago"},
      {"Vor einer Woche", "One week ago"},
      {"Vor drei Scheunen", "Before three barns"},
      // A name both languages write alike keeps its letters.
      {"Bluetooth-Scheune streichen", "Paint Bluetooth barn"},
      // Two verbs of a command, as a pair or joined by "oder", the first
      // cut short by a hyphen too: English says them first; a pair of
      // other words is said where the words stand.
      {"Scheune streichen/s\u00e4en", "Paint/Sow Barn"},
      {"Scheune ein-/ausblenden", "Show/Hide Barn"},
      {"Scheune ein- oder ausblenden", "Show or hide barn"},
      {"Neue/rote Scheune streichen", "Paint new/red barn"},
      {"Scheune streichen/pfl\u00fcgen", "<none>"},
      {"Scheune um-/ausblenden", "<none>"},
  };
  for (const auto& [german, english] : cases) {
    EXPECT_EQ(Composed(GermanEntries(), "de", german), english) << german;
  }
}

// An ordinal the text's record reads is the other language's ordinal,
// declined for its noun as an adjective is, never an entry's noun; an
// ordinal of no word of the label is none.
TEST(ComposeLabelTest, OrdinalsAreDeclinedOrdinals) {
  const auto composed = [](const LabelEntries& entries, absl::string_view language,
                           absl::string_view text, const std::vector<uint64_t>& ordinals) {
    ComposedLabel label;
    if (!ComposeLabel(entries, language, text, ordinals, &label)) return std::string("<none>");
    return label.text;
  };
  const struct {
    const char* text;
    std::vector<uint64_t> ordinals;
    const char* german;
  } kEnglish[] = {
      {"Paint the tenth Barn", {0, 0, 10, 0}, "Die zehnte Scheune streichen"},
      {"Paint the thirtieth Garden", {0, 0, 30, 0}, "Den drei\u00dfigsten Garten streichen"},
      {"Twelfth Garden", {12, 0}, "Zw\u00f6lfter Garten"},
      {"Sow to the eighth Garden", {0, 0, 0, 8, 0}, "In den achten Garten s\u00e4en"},
      {"Paint the thousandth Gate", {0, 0, 1000, 0}, "Das tausendste Tor streichen"},
      {"Paint the tenth Barn", {0, 10}, "<none>"},
  };
  for (const auto& c : kEnglish) {
    EXPECT_EQ(composed(EnglishEntries(), "en", c.text, c.ordinals), c.german) << c.text;
  }
  EXPECT_EQ(Composed(EnglishEntries(), "en", "Paint the tenth Barn"), "<none>");
  EXPECT_EQ(composed(GermanEntries(), "de", "Die achte Scheune streichen", {0, 8, 0, 0}),
            "Paint the eighth barn");
  EXPECT_EQ(composed(GermanEntries(), "de", "Achter Garten", {8, 0}), "Eighth Garden");
}

TEST(ComposeLabelTest, WhatNoEntryKnowsIsKeptOnceOrNotComposed) {
  ComposedLabel label;
  ASSERT_TRUE(
      ComposeLabel(EnglishEntries(), "en", "Paint Dolphin Barn", &label));
  EXPECT_EQ(label.text, "Dolphin-Scheune streichen");
  EXPECT_THAT(label.kept, ElementsAre("Dolphin"));

  ASSERT_TRUE(ComposeLabel(EnglishEntries(), "en", "Paint Barn", &label));
  EXPECT_THAT(label.kept, IsEmpty());

  // Not the first word, nor a word in lower case, nor two of them: such a
  // label goes the phrase-based way.
  for (absl::string_view text :
       {"Xyzzy Barn", "Paint xyzzy", "Paint Dolphin Orca Barn",
        "Paint the barn."}) {
    EXPECT_FALSE(ComposeLabel(EnglishEntries(), "en", text, &label)) << text;
  }
  // Without the entry that says the catalogues keep acronyms, an acronym
  // is a word like any other.
  const FarmEntries no_acronyms(
      {{"_noun_ barn", "_f_ Scheune Scheunen scheune"}}, {});
  EXPECT_FALSE(ComposeLabel(no_acronyms, "en", "GPS Barn", &label));
  // A listed given name before a word no entry knows is a person's name.
  EXPECT_FALSE(ComposeLabel(EnglishEntries(), "en", "Peter Penz", &label));
  EXPECT_FALSE(
      ComposeLabel(GermanEntries(), "de", "Der Hund schnarcht.", &label));
}

// Entries of shapes the generator never writes, as a damaged or
// third-party package holds them: each is no entry (that sense skipped),
// never a read past its end or an abort.
TEST(ComposeLabelTest, EntriesOfOtherShapesAreNoEntries) {
  const struct {
    const char* language;
    Table entries;  // over the farm's
    const char* label;
    const char* composed;
  } kCases[] = {
      // A German noun of too few words, an unknown gender, a tag for a form.
      {"en", {{"_noun_ barn", "_f_ Scheune"}}, "Paint Barn", "Barn streichen"},
      {"en", {{"_noun_ barn", "_x_ Scheune Scheunen scheune"}}, "Paint Barn",
       "Barn streichen"},
      {"en", {{"_noun_ barn", "_f_ Scheune _pl_ scheune"}}, "Paint Barn",
       "Barn streichen"},
      {"en", {{"_noun_ barn", "_f_ Scheune Scheunen scheune scheunen"}},
       "Paint Barn", "Barn streichen"},
      // A verb of tags only, a tag twice, an -ing tag with no form.
      {"en", {{"_verb_ paint", "_cmd_"}}, "Paint Barn", "<none>"},
      {"en", {{"_verb_ paint", "streichen _cmd_ _cmd_"}}, "Paint Barn",
       "<none>"},
      {"de", {{"_verb_ streichen", "paint _ing_"}}, "Scheune streichen",
       "<none>"},
      // Adjectives short of their forms or words.
      {"en", {{"_adj_ new", "_attr_ neu neue"}}, "New Barn", "<none>"},
      {"en", {{"_adj_ only", "_u_ _front_"}}, "Barns only", "<none>"},
      {"de", {{"_adj_ nur", "_back_"}}, "Nur Scheunen", "<none>"},
      // A preposition or function word of a tag or of two words.
      {"en", {{"_prep_ to sow", "_acc_"}}, "Sow to New Garden", "<none>"},
      {"en", {{"_word_ and", "und _acc_"}}, "Paint and Sow Garden", "<none>"},
      // A style of no word, or of two: the default.
      {"en", {{"_style_ articles", ""}}, "Paint the Barn", "Scheune streichen"},
      {"de", {{"_style_ english3", "_title_ _sentence_"}},
       "Neue Scheune streichen", "Paint New Barn"},
      // A German noun of two words has no plural; one whose first word is
      // "_pl_" is none, as a compound's last part too.
      {"de", {{"_noun_ Scheune", "_f_ barn"}}, "Scheune streichen",
       "Paint Barn"},
      {"de", {{"_noun_ Scheune", "_f_ barn"}}, "Scheunen streichen",
       "<none>"},
      {"de", {{"_noun_ Scheune", "_pl_ barns"}}, "Scheune streichen",
       "<none>"},
      {"de", {{"_noun_ Liste", "_pl_ lists"}, {"_head_ liste", "_pl_"}},
       "Scheunenliste", "<none>"},
      {"de", {{"_noun_ Scheune", "_f_ _pl_ barns"}}, "Scheune streichen",
       "<none>"},
  };
  for (const auto& test : kCases) {
    const bool german = std::string(test.language) == "de";
    Table entries = german ? GermanTable() : EnglishTable();
    for (const auto& [key, answer] : test.entries) entries[key] = answer;
    const FarmEntries farm(entries,
                           german ? GermanAnswers() : EnglishAnswers());
    EXPECT_EQ(Composed(farm, test.language, test.label), test.composed)
        << test.label << " with " << test.entries.begin()->first << ": "
        << test.entries.begin()->second;
  }
}

TEST(ComposeLabelTest, CutsFallBetweenCharacters) {
  // An -ing form is the verbal noun, its stem a compound's first part,
  // where the verb's German is an infinitive; another ending is no
  // infinitive's, and no byte of a character is cut off.
  Table entries = EnglishTable();
  entries["_verb_ change"] = "ändern _cmd_";
  entries["_verb_ grow"] = "wachs\u1E9E _cmd_";
  const FarmEntries farm(entries, EnglishAnswers());
  EXPECT_EQ(Composed(farm, "en", "Painting List"), "Streichliste");
  EXPECT_EQ(Composed(farm, "en", "Changing List"), "Änderliste");
  EXPECT_EQ(Composed(farm, "en", "Growing List"), "<none>");
}

TEST(ComposeLabelTest, OnlyCapitalisedWordsAreKept) {
  // A part in small letters after a hyphen is no name: nothing is kept and
  // the label is not composed; a capitalised part is kept and reported,
  // but for a first part joined to the nouns after it, which is a name.
  const FarmEntries farm({{"_noun_ Scheune", "_f_ barn _pl_ barns"},
                          {"_verb_ streichen", "paint _ing_ painting"}},
                         {});
  ComposedLabel label;
  EXPECT_FALSE(ComposeLabel(farm, "de", "Scheunen-liste streichen", &label));
  ASSERT_TRUE(ComposeLabel(farm, "de", "Scheunen-XMP streichen", &label));
  EXPECT_EQ(label.text, "Paint Barns XMP");
  EXPECT_THAT(label.kept, ElementsAre("XMP"));
  EXPECT_THAT(label.names, IsEmpty());
  ASSERT_TRUE(ComposeLabel(farm, "de", "Zyxel-Scheunen streichen", &label));
  EXPECT_EQ(label.text, "Paint Zyxel Barns");
  EXPECT_THAT(label.kept, ElementsAre("Zyxel"));
  EXPECT_THAT(label.names, ElementsAre("Zyxel"));
  // A first part cut short is completed from the compound after "und";
  // the completed word is not written so, and is never kept.
  EXPECT_FALSE(ComposeLabel(GermanEntries(), "de",
                            "Tor für Zzyzx- und Gartenliste", &label));
  ASSERT_TRUE(ComposeLabel(GermanEntries(), "de", "Tor für Zzyzx", &label));
  EXPECT_THAT(label.kept, ElementsAre("Zzyzx"));
}

TEST(ComposeLabelTest, AWordTheDictionaryHoldsWholeIsNotCut) {
  // "Scheunengarten" would cut into "barn garden"; the dictionary holds it
  // whole, at the start, the middle and the end of a label.
  const FarmEntries farm({{"_noun_ Scheune", "_f_ barn _pl_ barns"},
                          {"_noun_ Garten", "_m_ garden _pl_ gardens"},
                          {"_word_ zu", "about"}},
                         {{"Scheunengarten", "farmyard"}});
  EXPECT_EQ(Composed(farm, "de", "Scheunengarten"), "Farmyard");
  EXPECT_EQ(Composed(farm, "de", "Scheunengarten zu Garten"),
            "Farmyard About Garden");
  EXPECT_EQ(Composed(farm, "de", "Garten zu Scheunengarten"),
            "Garden About Farmyard");
  // A compound the dictionary does not hold is still cut.
  EXPECT_EQ(Composed(farm, "de", "Gartenscheune"), "Garden Barn");
}

TEST(ComposeLabelTest, CompoundsOfThreePartsAndNoMore) {
  // A compound's first part may be two parts ("Scheunengarten"); a word of
  // more parts than that, or longer than three of the package's longest
  // words, is none.
  EXPECT_EQ(Composed(GermanEntries(), "de", "Scheunengartenliste streichen"),
            "Paint barn garden list");
  EXPECT_EQ(
      Composed(GermanEntries(), "de", "Scheunengartengartenliste streichen"),
      "<none>");
  std::string long_word = "Scheunen";
  while (long_word.size() < 100000) long_word += "scheunen";
  EXPECT_EQ(Composed(GermanEntries(), "de", long_word + "liste streichen"),
            "<none>");
}

}  // namespace
}  // namespace translating::native_app::mergeddict
