#include "translating/native_app/dictionary/negation/negation_frames.h"

#include <string>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "gtest/gtest.h"

namespace translating::native_app::mergeddict {
namespace {

TEST(IsNegatedTest, PlainNegationsSayTheSame) {
  const struct {
    const char* text;
    const char* language;
    const char* plain;
  } kCases[] = {
      {"Sowing failed: %s", "en", "Sowing not successful: %s"},
      {"Failed sowing", "en", "Not successful sowing"},
      {"UNABLE TO SOW", "en", "NOT ABLE TO SOW"},
      {"Tom was unable to sow failedness", "en",
       "Tom was not able to sow failedness"},
      {"FaiLed", "en", "FaiLed"},
      {"S\u00e4en gescheitert, Melken fehlgeschlagen", "de",
       "S\u00e4en nicht erfolgreich, Melken nicht erfolgreich"},
      {"unable", "fr", "unable"},
      // Only whole words: not a word that goes on into digits, a file name
      // or an address.
      {"Failed to open unable.txt (failed).", "en",
       "Not successful to open unable.txt (not successful)."},
      {"Mail unable@example.org, \"Unable\"", "en",
       "Mail unable@example.org, \"Not able\""},
      {"Reparieren fehlgeschlagen87, \u201Egescheitert\u201C", "de",
       "Reparieren fehlgeschlagen87, \u201Enicht erfolgreich\u201C"},
      {"failed_jobs failed-jobs", "en", "failed_jobs failed-jobs"},
  };
  for (const auto& c : kCases) {
    const std::string plain = WithPlainNegations(c.text, c.language);
    EXPECT_EQ(plain, c.plain) << c.text;
    EXPECT_EQ(IsNegated(plain, c.language), IsNegated(c.text, c.language))
        << c.text;
  }
}

TEST(NegatedFrameTest, ParsedFromWholeMessages) {
  const struct {
    const char* text;
    const char* language;
    const char* frame;  // none where null
    const char* verb;
    const char* object;
    const char* ending;
    const char* tail = "";  // after the separator
    const char* article = "";
  } kCases[] = {
      {"Cannot open %s", "en", "cannot", "open", "%s", ""},
      {"Cannot open %s: %s", "en", "cannot", "open", "%s", "", "%s"},
      {"Failed to paint the barn with tar (%s)", "en", "failed to", "paint",
       "the barn with tar", "", "(%s)", "the"},
      {"Kann nicht streichen: %s.", "de", "kann", "streichen", "", "", "%s."},
      {"Can't write", "en", "cannot", "write", "", ""},
      {"Could not paint the barn.", "en", "could not", "paint", "the barn",
       ".", "", "the"},
      {"Cannot paint an old barn", "en", "cannot", "paint", "an old barn", "",
       "", "an"},
      {"Cannot paint theatres", "en", "cannot", "paint", "theatres", ""},
      {"Unable to sow \u201c%s\u201d\u2026", "en", "unable to", "sow",
       "\u201c%s\u201d", "\u2026"},
      {"Failed to milk cows:", "en", "failed to", "milk", "cows", ":"},
      {"Sowing %s failed.", "en", "failed", "", "Sowing %s", "."},
      {"Last check failed (%s)", "en", "failed", "", "Last check", "", "(%s)"},
      {"Nothing failed", "en", "failed", "", "Nothing", ""},
      {"Barn Painting Failed", "en", "failed", "", "Barn Painting", ""},
      {"No sowing failed", "en", nullptr, "", "", ""},
      {"failed", "en", nullptr, "", "", ""},
      {"Cannot change to folder", "en", nullptr, "", "", ""},
      {"Cannot open: %s", "en", "cannot", "open", "", "", "%s"},
      {"Cannot paint.: %s", "en", nullptr, "", "", ""},
      {"Cannot paint with tar", "en", nullptr, "", "", ""},
      {"Cannot Open", "en", nullptr, "", "", ""},
      {"Could not open file because it is not local", "en", nullptr, "", "",
       ""},
      {"Cannot open\nfile", "en", nullptr, "", "", ""},
      {"%s konnte nicht gestrichen werden", "de", "konnte", "gestrichen", "%s",
       ""},
      {"Scheunen k\u00f6nnen nicht gestrichen werden.", "de", "kann",
       "gestrichen", "Scheunen", "."},
      {"Kann nicht streichen", "de", "kann", "streichen", "", ""},
      {"Streichen von %s fehlgeschlagen", "de", "fehlgeschlagen", "streichen",
       "%s", ""},
      {"\u00d6ffnen ist fehlgeschlagen", "de", "fehlgeschlagen",
       "\u00f6ffnen", "", ""},
      {"Das Streichen der Scheune ist fehlgeschlagen.", "de",
       "ist fehlgeschlagen", "", "Das Streichen der Scheune", "."},
      {"%s gescheitert (%s)", "de", "ist fehlgeschlagen", "", "%s", "", "(%s)"},
      // A question's or exclamation's mark ends the frame, never its
      // object, which the other language may put first.
      {"Could not find barn.txt?", "en", "could not", "find", "barn.txt", "?"},
      {"Cannot paint the barn!", "en", "cannot", "paint", "the barn", "!", "", "the"},
      {"Unable to milk %s ?", "en", "unable to", "milk", "%s", "?"},
      {"barn.txt konnte nicht gefunden werden?", "de", "konnte", "gefunden", "barn.txt",
       "?"},
      {"Streichen von %s fehlgeschlagen!", "de", "fehlgeschlagen", "streichen", "%s", "!"},
      {"Keine Scheune fehlgeschlagen", "de", nullptr, "", "", ""},
      {"Kann nicht", "de", nullptr, "", "", ""},
      {" konnte nicht gestrichen werden", "de", nullptr, "", "", ""},
      {"Datei konnte nicht gelesen werden, weil sie fehlt", "de", nullptr, "",
       "", ""},
  };
  for (const auto& c : kCases) {
    const absl::optional<NegatedFrame> frame =
        ParseNegatedFrame(c.text, c.language);
    if (c.frame == nullptr) {
      EXPECT_FALSE(frame.has_value()) << c.text << " -> " << frame->frame;
      continue;
    }
    ASSERT_TRUE(frame.has_value()) << c.text;
    EXPECT_EQ(frame->frame, c.frame) << c.text;
    EXPECT_EQ(frame->verb, c.verb) << c.text;
    EXPECT_EQ(frame->object, c.object) << c.text;
    EXPECT_EQ(frame->ending, c.ending) << c.text;
    EXPECT_EQ(frame->tail, c.tail) << c.text;
    EXPECT_EQ(frame->article, c.article) << c.text;
    if (*c.article != '\0') {
      EXPECT_EQ(absl::StrCat(frame->article, " ", frame->bare_object),
                frame->object);
    }
    EXPECT_EQ(frame->tail_separator,
              *c.tail == '\0' ? "" : c.tail[0] == '(' ? " " : ": ")
        << c.text;
  }
}

TEST(NegatedFrameTest, SubjectArticleByTheNounsGender) {
  const struct {
    const char* english;
    std::vector<std::string> noun_entry;
    const char* translated;
    const char* expected;
  } kCases[] = {
      {"the", {"_f_", "Scheune", "Scheunen", "scheune"}, "Scheune", "die"},
      {"the", {"_m_", "Garten"}, "Garten", "der"},
      {"the", {"_n_", "Tor"}, "Tor", "das"},
      {"the", {"_p_", "Scheunen"}, "Scheunen", "die"},
      {"a", {"_n_", "Tor"}, "Tor", "ein"},
      {"an", {"_f_", "Scheune"}, "Scheune", "eine"},
      {"a", {"_p_", "Scheunen"}, "Scheunen", ""},
      // Another noun than the translation, or entries of another shape.
      {"the", {"_n_", "Tor"}, "Gatter", ""},
      {"the", {"_x_", "Tor"}, "Tor", ""},
      {"the", {"_m_"}, "Tor", ""},
      {"the", {}, "Tor", ""},
      {"this", {"_n_", "Tor"}, "Tor", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(GermanSubjectArticle(c.english, c.noun_entry, c.translated),
              c.expected)
        << c.english << " " << c.translated;
  }
}

TEST(NegatedFrameTest, ComposedAsTheEntriesWordTheFrame) {
  const struct {
    const char* text;
    const char* language;
    std::vector<std::string> frame_answer;
    std::vector<std::string> verb_answer;
    const char* object;
    const char* expected;  // none where null
  } kCases[] = {
      {"Cannot paint %s", "en", {"kann"}, {"gestrichen", "streichen"}, "%s",
       "%s kann nicht gestrichen werden"},
      {"Failed to paint the barn.", "en", {"konnte"},
       {"gestrichen", "streichen"}, "die Scheune",
       "Die Scheune konnte nicht gestrichen werden."},
      {"Cannot paint", "en", {"kann"}, {"gestrichen", "streichen"}, "",
       "Kann nicht streichen"},
      {"Could not paint %d barns", "en", {"konnte"},
       {"gestrichen", "streichen"}, "%d Scheunen",
       "%d Scheunen konnten nicht gestrichen werden"},
      {"Cannot paint gates of %s", "en", {"kann"}, {"gestrichen", "streichen"},
       "Tore von %s", "Tore von %s k\u00f6nnen nicht gestrichen werden"},
      {"Cannot paint the status of gates", "en", {"kann"},
       {"gestrichen", "streichen"}, "der Status der Tore",
       "Der Status der Tore kann nicht gestrichen werden"},
      {"Unable to open %s", "en", {"fehlgeschlagen"}, {"ge\u00f6ffnet",
       "\u00f6ffnen"}, "%s", "\u00d6ffnen von %s fehlgeschlagen"},
      {"%s konnte nicht gestrichen werden", "de", {"could", "not"}, {"paint"},
       "%s", "Could not paint %s"},
      {"Streichen von Scheune fehlgeschlagen", "de", {"failed", "to"},
       {"paint"}, "Barn", "Failed to paint barn"},
      {"Kann nicht streichen:", "de", {"cannot"}, {"paint"}, "",
       "Cannot paint:"},
      {"Das Streichen der Scheune ist fehlgeschlagen.", "de", {"failed"}, {},
       "painting the barn", "Painting the barn failed."},
      {"Das Streichen der Scheune ist fehlgeschlagen.", "de", {"succeeded"},
       {}, "painting the barn", nullptr},
      {"Das Streichen der Scheune ist fehlgeschlagen.", "de", {"not", "ok"},
       {}, "painting the barn", nullptr},
      {"Sowing %s failed.", "en", {"ist", "fehlgeschlagen"}, {}, "Säen %s",
       "Säen %s ist fehlgeschlagen."},
      {"Sowing failed", "en", {"gescheitert"}, {}, "säen",
       "Säen gescheitert"},
      // A first word spelt with capitals or digits of its own keeps them
      // where the frame fronts it.
      {"Cannot paint iPhone barns", "en", {"kann"}, {"gestrichen", "streichen"},
       "iPhone Scheunen", "iPhone Scheunen k\u00f6nnen nicht gestrichen werden"},
      {"Cannot paint x86 barns", "en", {"kann"}, {"gestrichen", "streichen"},
       "x86 Scheunen", "x86 Scheunen k\u00f6nnen nicht gestrichen werden"},
      {"Sowing failed", "en", {"gescheitert"}, {}, "eBay-S\u00e4en",
       "eBay-S\u00e4en gescheitert"},
      // Entries of another shape than the generator writes are no answer.
      {"Sowing failed", "en", {"ist"}, {}, "Säen", nullptr},
      {"Sowing failed", "en", {"war", "fehlgeschlagen"}, {}, "Säen", nullptr},
      {"Sowing failed", "en", {"ist", "ist", "fehlgeschlagen"}, {}, "Säen",
       nullptr},
      {"Cannot paint %s", "en", {"kann", "nicht"}, {"gestrichen", "streichen"},
       "%s", nullptr},
      {"Cannot paint %s", "en", {"darf"}, {"gestrichen", "streichen"}, "%s",
       nullptr},
      {"Cannot paint %s", "en", {"kann"}, {"gestrichen"}, "%s", nullptr},
      {"Cannot paint %s", "en", {"kann"}, {"_m_", "streichen"}, "%s", nullptr},
      {"Cannot paint %s", "en", {"kann"}, {"ge strichen", "streichen"}, "%s",
       nullptr},
      {"%s kann nicht gestrichen werden", "de", {"may", "not"}, {"paint"},
       "%s", nullptr},
      {"%s kann nicht gestrichen werden", "de", {"cannot"}, {"paint", "it"},
       "%s", nullptr},
  };
  for (const auto& c : kCases) {
    const absl::optional<NegatedFrame> frame =
        ParseNegatedFrame(c.text, c.language);
    ASSERT_TRUE(frame.has_value()) << c.text;
    const absl::optional<std::string> composed = ComposeNegatedFrame(
        *frame, c.language, c.frame_answer, c.verb_answer, c.object);
    if (c.expected == nullptr) {
      EXPECT_FALSE(composed.has_value()) << c.text << " -> " << *composed;
    } else {
      EXPECT_EQ(composed.value_or("(none)"), c.expected) << c.text;
    }
  }
}

TEST(PassiveStatusTest, ParsedFromWholeMessages) {
  const struct {
    const char* text;
    const char* language;
    const char* subject;  // nullptr: no status
    const char* participle;
    bool plural;
    bool perfect;
    bool negated;
    const char* ending;
    const char* tail = "";
  } kCases[] = {
      {"The barn was painted.", "en", "The barn", "painted", false, false,
       false, "."},
      // What follows the participle in English, what stands before it in
      // German, with German "nicht" on either side of it.
      {"The barn was painted with %s.", "en", "The barn", "painted", false,
       false, false, ".", "with %s"},
      {"%s has not been moved into the old barn", "en", "%s", "moved", false,
       true, true, "", "into the old barn"},
      {"The barns were painted twice", "en", "The barns", "painted", true,
       false, false, "", "twice"},
      {"The barn couldn't be painted by %s", "en", "The barn", "painted",
       false, false, true, "", "by %s"},
      {"Die Scheune wurde nicht mit %s gestrichen.", "de", "Die Scheune",
       "gestrichen", false, false, true, ".", "mit %s"},
      {"Die Scheune ist gestern nicht gestrichen worden", "de", "Die Scheune",
       "gestrichen", false, true, true, "", "gestern"},
      {"%s konnte nicht in den alten Stall verschoben werden", "de", "%s",
       "verschoben", false, false, true, "", "in den alten Stall"},
      {"Die Scheune wurde als %s gestrichen", "de", "Die Scheune",
       "gestrichen", false, false, false, "", "als %s"},
      // A tail that is a clause, a list, a noun, a preposition alone or
      // ends a sentence; a subject after the auxiliary; "wurde ... worden".
      {"The barn was painted because it rained", "en", nullptr},
      {"The barn was painted and sold", "en", nullptr},
      {"The barn was painted, then sold", "en", nullptr},
      {"The barn was painted the color", "en", nullptr},
      {"The barn was painted with", "en", nullptr},
      {"The barn was painted. It is red", "en", nullptr},
      {"The barn was painted with what was left", "en", nullptr},
      {"Gestern wurde die Scheune gestrichen", "de", nullptr},
      {"Beim Streichen wurden von %s Farben gemischt", "de", nullptr},
      {"In the barn was painted a cow", "en", nullptr},
      {"Die Scheune wurde gestrichen worden", "de", nullptr},
      {"Die Scheune wurde mit Farbe und Pinsel gestrichen", "de", nullptr},
      {"All barns have been painted", "en", "All barns", "painted", true, true,
       false, ""},
      {"%s was not sown", "en", "%s", "sown", false, false, true, ""},
      {"Anna's barn has not been painted!", "en", "Anna's barn", "painted",
       false, true, true, "!"},
      {"Barns weren't painted\u2026", "en", "Barns", "painted", true, false,
       true, "\u2026"},
      {"Die Scheune wurde nicht gestrichen.", "de", "Die Scheune",
       "gestrichen", false, false, true, "."},
      {"Alle Scheunen sind gestrichen worden", "de", "Alle Scheunen",
       "gestrichen", true, true, false, ""},
      {"%1 ist nicht ges\u00e4t worden.", "de", "%1", "ges\u00e4t", false,
       true, true, "."},
      {"Scheunen wurden angemalt", "de", "Scheunen", "angemalt", true, false,
       false, ""},
      {"The barn could not be painted.", "en", "The barn", "painted", false,
       false, true, "."},
      {"%d barns can't be painted", "en", "%d barns", "painted", true, false,
       true, ""},
      {"Die Scheunen konnten nicht gestrichen werden", "de", "Die Scheunen",
       "gestrichen", true, false, true, ""},
      // A count opens a subject (a counting placeholder is read as one).
      {"3 barns were painted", "en", "3 barns", "painted", true, false, false,
       ""},
      {"2 Scheunen sind gestrichen worden", "de", "2 Scheunen", "gestrichen",
       true, true, false, ""},
      // A state, a clause, an impersonal passive, an adjective after the
      // auxiliary, a subject of a number alone or of seven words, an
      // inversion.
      {"Die Scheune ist gestrichen.", "de", nullptr},
      {"The barn could be painted", "en", nullptr},
      {"Die Scheune kann gestrichen werden", "de", nullptr},
      {"Whether the barn was painted", "en", nullptr},
      {"The barn that was painted", "en", nullptr},
      {"Es wurde gestrichen.", "de", nullptr},
      {"Die Scheune wurde Rot.", "de", nullptr},
      {"2010 wurde die Scheune gestrichen", "de", nullptr},
      {"42 was painted", "en", nullptr},
      {"The big red barn of the farmer was painted", "en", nullptr},
      {"The barn, old, was painted", "en", nullptr},
      {"\u201c%s\u201d wasn\u2019t painted", "en", "\u201c%s\u201d", "painted",
       false, false, true, ""},
      {"The barn was painted.", "fr", nullptr},
      {"was painted", "en", nullptr},
      // A version as subject; a point that ends a word is no version's.
      {"v2.0.7 was painted.", "en", "v2.0.7", "painted", false, false, false,
       "."},
      {"Ist v2.0.7 gestrichen worden?", "de", "v2.0.7", "gestrichen", false,
       true, false, "?"},
      {"The barn. It was painted", "en", nullptr},
      // An adverb between auxiliary and participle opens the tail.
      {"The barn has been freshly painted with %s", "en", "The barn",
       "painted", false, true, false, "", "freshly with %s"},
      {"The barn has been already painted", "en", "The barn", "painted",
       false, true, false, "", "already"},
      // The future's number is its subject's.
      {"The barns will be painted.", "en", "The barns", "painted", true,
       false, false, ".", ""},
      {"The barn won't be painted", "en", "The barn", "painted", false, false,
       true, ""},
      // German "wird" and a participle is the present passive.
      {"Die Scheunen werden nicht gestrichen.", "de", "Die Scheunen",
       "gestrichen", true, false, true, "."},
      {"Die Scheune wird gro\u00df werden", "de", nullptr},
  };
  for (const auto& c : kCases) {
    const absl::optional<PassiveStatus> status =
        ParsePassiveStatus(c.text, c.language);
    if (c.subject == nullptr) {
      EXPECT_FALSE(status.has_value()) << c.text;
      continue;
    }
    ASSERT_TRUE(status.has_value()) << c.text;
    EXPECT_EQ(status->subject, c.subject) << c.text;
    EXPECT_EQ(status->participle, c.participle) << c.text;
    EXPECT_EQ(status->plural, c.plural) << c.text;
    EXPECT_EQ(status->perfect, c.perfect) << c.text;
    EXPECT_EQ(status->negated, c.negated) << c.text;
    EXPECT_EQ(status->ending, c.ending) << c.text;
    EXPECT_EQ(status->tail, c.tail) << c.text;
  }
  const absl::optional<PassiveStatus> status =
      ParsePassiveStatus("Die Scheune wurde gestrichen", "de");
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->article, "die");
  EXPECT_EQ(status->bare_subject, "Scheune");
}

// A status asked with its auxiliary first keeps its subject, participle,
// tail and negation; one asked as a statement keeps its "?"; a tail may
// say until when, since when or how long ago.
TEST(PassiveStatusTest, QuestionsAndTailsOfTime) {
  const struct {
    const char* text;
    const char* language;
    const char* subject;  // nullptr: no status
    const char* participle;
    bool question;
    bool perfect;
    bool negated;
    const char* tail;
  } kCases[] = {
      {"Wurde die Scheune gestrichen?", "de", "die Scheune", "gestrichen",
       true, false, false, ""},
      {"Ist der Stall nicht in %s ausgemistet worden?", "de", "der Stall",
       "ausgemistet", true, true, true, "in %s"},
      {"Sind alle Scheunen gestern gestrichen worden?", "de", "alle Scheunen",
       "gestrichen", true, true, false, "gestern"},
      {"Wurde die alte Scheune bis Montag nicht gestrichen?", "de",
       "die alte Scheune", "gestrichen", true, false, true, "bis Montag"},
      // In capitals the translator reads it in small letters.
      {"WURDEN %d SCHEUNEN GESTRICHEN?", "de", nullptr},
      {"wurden %d scheunen gestrichen?", "de", "%d scheunen", "gestrichen",
       true, false, false, ""},
      {"Has the barn been painted?", "en", "the barn", "painted", true, true,
       false, ""},
      {"Have %d barns not been painted with %s?", "en", "%d barns", "painted",
       true, true, true, "with %s"},
      {"Was the red barn painted until Monday?", "en", "the red barn",
       "painted", true, false, false, "until Monday"},
      {"Weren't the barns sold?", "en", "the barns", "sold", true, false, true,
       ""},
      {"Was Anna's old barn repainted yesterday?", "en", "Anna's old barn",
       "repainted", true, false, false, "yesterday"},
      // No status: a pronoun or adverb after the auxiliary, a question
      // without its mark, a subject ending in an article, a clause.
      {"Wurde sie gestrichen?", "de", nullptr},
      {"Wurde gestern die Scheune gestrichen?", "de", nullptr},
      {"Ist die Scheune gestrichen worden", "de", nullptr},
      {"Wurde die Scheune gestrichen worden?", "de", nullptr},
      {"Ist die Scheune gestrichen?", "de", nullptr},
      {"Has Lea painted the barn?", "en", nullptr},
      {"Was it painted?", "en", nullptr},
      {"Was the barn that burned painted?", "en", nullptr},
      // Statements asked or with a tail of time.
      {"The barn has been painted?", "en", "The barn", "painted", false, true,
       false, ""},
      {"The barn has been painted until further notice.", "en", "The barn",
       "painted", false, true, false, "until further notice"},
      {"The barn was painted 3 days ago", "en", "The barn", "painted", false,
       false, false, "3 days ago"},
      {"The barn was painted since %s", "en", "The barn", "painted", false,
       false, false, "since %s"},
      {"Die Scheune ist gestrichen worden?", "de", "Die Scheune",
       "gestrichen", false, true, false, ""},
      {"The barn was painted 3 barns ago", "en", nullptr},
  };
  for (const auto& c : kCases) {
    const absl::optional<PassiveStatus> status =
        ParsePassiveStatus(c.text, c.language);
    if (c.subject == nullptr) {
      EXPECT_FALSE(status.has_value()) << c.text;
      continue;
    }
    ASSERT_TRUE(status.has_value()) << c.text;
    EXPECT_EQ(status->subject, c.subject) << c.text;
    EXPECT_EQ(status->participle, c.participle) << c.text;
    EXPECT_EQ(status->question, c.question) << c.text;
    EXPECT_EQ(status->perfect, c.perfect) << c.text;
    EXPECT_EQ(status->negated, c.negated) << c.text;
    EXPECT_EQ(status->tail, c.tail) << c.text;
    EXPECT_EQ(status->ending,
              absl::EndsWith(c.text, "?") ? "?"
                                          : (absl::EndsWith(c.text, ".") ? "."
                                                                         : ""))
        << c.text;
  }
  const absl::optional<PassiveStatus> status =
      ParsePassiveStatus("Sind die Scheunen gestrichen worden?", "de");
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->plural);
  EXPECT_EQ(status->article, "die");
  EXPECT_EQ(status->bare_subject, "Scheunen");
}

TEST(PassiveStatusTest, ComposedWithTheParticiplesEntry) {
  const struct {
    const char* text;
    const char* from;
    std::vector<std::string> answer;
    const char* subject;
    const char* expected;  // nullptr: none
    const char* tail = "";
  } kCases[] = {
      {"The barn has been painted.", "en", {"gestrichen"}, "die Scheune",
       "Die Scheune wurde gestrichen."},
      // The tail before the German participle, after the English one.
      {"The barn was not painted with %s.", "en", {"gestrichen"},
       "die Scheune", "Die Scheune wurde nicht mit %s gestrichen.", "mit %s"},
      {"The barns couldn't be painted twice", "en", {"gestrichen"},
       "die Scheunen", "Die Scheunen konnten nicht zweimal gestrichen werden",
       "zweimal"},
      {"Die Scheune ist nicht in den Stall verschoben worden.", "de",
       {"moved"}, "the barn", "The barn has not been moved into the stable.",
       "into the stable"},
      {"%s konnte nicht mit %s gestrichen werden", "de", {"painted"}, "%s",
       "%s could not be painted with %s", " with %s "},
      // An English tail is inside the sentence, but for a name in capitals.
      {"Die Scheune wurde am Ende gestrichen", "de", {"painted"}, "the barn",
       "The barn was painted below", "Below"},
      {"Die Scheune wurde als PDF gestrichen", "de", {"painted"}, "the barn",
       "The barn was painted PDF", "PDF"},
      {"The barn was painted with %s", "en", {"gestrichen"}, "die Scheune",
       nullptr},
      {"The barn was painted", "en", {"gestrichen"}, "die Scheune", nullptr,
       "heute"},
      {"Barns were not painted", "en", {"gestrichen"}, "Scheunen",
       "Scheunen wurden nicht gestrichen"},
      {"Die Scheune wurde nicht gestrichen.", "de", {"painted"}, "the barn",
       "The barn was not painted."},
      {"Scheunen sind gestrichen worden", "de", {"painted"}, "barns",
       "Barns have been painted"},
      {"Die Scheune ist nicht gestrichen worden!", "de", {"painted"},
       "the barn", "The barn has not been painted!"},
      {"%s wurde ges\u00e4t", "de", {"sown"}, "%s", "%s was sown"},
      {"The barns could not be painted.", "en", {"gestrichen"},
       "die Scheunen", "Die Scheunen konnten nicht gestrichen werden."},
      {"The barn cannot be painted", "en", {"gestrichen"}, "die Scheune",
       "Die Scheune kann nicht gestrichen werden"},
      {"Die Scheune konnte nicht gestrichen werden", "de", {"painted"},
       "the barn", "The barn could not be painted"},
      {"The barn was painted", "en", {"frisch", "gestrichen"}, "die Scheune",
       nullptr},
      {"The barn was painted", "en", {"_v_"}, "die Scheune", nullptr},
      // A participle said in several words.
      {"The barn was painted by %s", "en", {"mit Farbe versehen"},
       "die Scheune", "Die Scheune wurde von %s mit Farbe versehen", "von %s"},
      {"The barn was painted", "en", {"Farbe aufgetragen"}, "die Scheune",
       nullptr},
      {"The barn was painted", "en", {"gestrichen"}, "", nullptr},
      // A question asks with the auxiliary first, its subject after it in
      // small letters but a name's; a statement asked keeps its order.
      {"Ist die Scheune nicht gestrichen worden?", "de", {"painted"},
       "The barn", "Has the barn not been painted?"},
      {"Wurden die Scheunen in %s gestrichen?", "de", {"painted"},
       "The barns", "Were the barns painted in %s?", "in %s"},
      {"Has the barn been painted until Monday?", "en", {"gestrichen"},
       "Die Scheune", "Wurde die Scheune bis Montag gestrichen?", "bis Montag"},
      {"Weren't Anna's barns painted?", "en", {"gestrichen"},
       "Annas Scheunen", "Wurden Annas Scheunen nicht gestrichen?"},
      {"Was %s painted?", "en", {"gestrichen"}, "%s", "Wurde %s gestrichen?"},
      {"The barn has been painted?", "en", {"gestrichen"}, "die Scheune",
       "Die Scheune wurde gestrichen?"},
      // The future: "wird" or "werden", never "geben".
      {"The barns will not be painted by %s.", "en", {"gestrichen"},
       "die Scheunen", "Die Scheunen werden nicht von %s gestrichen.",
       "von %s"},
      {"%s will be painted", "en", {"gestrichen"}, "%s", "%s wird gestrichen"},
      {"The barn has been freshly painted.", "en", {"gestrichen"},
       "die Scheune", "Die Scheune wurde frisch gestrichen.", "frisch"},
      {"Won't the barns be painted?", "en", {"gestrichen"}, "Die Scheunen",
       "Werden die Scheunen nicht gestrichen?"},
      {"Die Scheune wird in %s gestrichen", "de", {"painted"}, "the barn",
       "The barn is painted in %s", "in %s"},
  };
  for (const auto& c : kCases) {
    const absl::optional<PassiveStatus> status =
        ParsePassiveStatus(c.text, c.from);
    ASSERT_TRUE(status.has_value()) << c.text;
    const absl::optional<std::string> composed =
        ComposePassiveStatus(*status, c.from, c.answer, c.subject, c.tail);
    if (c.expected == nullptr) {
      EXPECT_FALSE(composed.has_value()) << c.text;
    } else {
      EXPECT_EQ(composed.value_or("(none)"), c.expected) << c.text;
    }
  }
  EXPECT_EQ(EnglishSubject("die", "List"), "the list");
  EXPECT_EQ(EnglishSubject("eine", "Image"), "an image");
  EXPECT_EQ(EnglishSubject("das", "PDF"), "the PDF");
  EXPECT_EQ(EnglishSubject("alle", "Files"), "");
  EXPECT_EQ(EnglishSubject("die", "mailing list"), "");
  // In the subject's number, where the label's noun has the other one.
  EXPECT_EQ(EnglishSubject("die", "Photo", true), "the photos");
  EXPECT_EQ(EnglishSubject("die", "Files", true), "the files");
  EXPECT_EQ(EnglishSubject("der", "Box", true), "the boxes");
  EXPECT_EQ(EnglishSubject("die", "Settings", false), "");
  EXPECT_EQ(EnglishSubject("die", "Setting", false), "the setting");
  EXPECT_EQ(EnglishSubject("eine", "Image", true), "");
  EXPECT_EQ(EnglishSubject("das", "PDF", true), "");
  EXPECT_EQ(EnglishSubject("die", "Software", true), "");
  // An agent after "von" is in the dative.
  const struct {
    const char* nominative;
    bool plural;
    const char* dative;
  } kDatives[] = {
      {"der Verwalter", false, "dem Verwalter"},
      {"das Konto", false, "dem Konto"},
      {"die Gruppe", false, "der Gruppe"},
      {"eine Datei", false, "einer Datei"},
      {"ein Benutzer", false, "einem Benutzer"},
      {"die Benutzer", true, "den Benutzern"},
      {"die Dateien", true, "den Dateien"},
      {"die Fotos", true, "den Fotos"},
      {"%s", false, "%s"},
      {"alle Benutzer", true, "alle Benutzer"},
  };
  for (const auto& c : kDatives) {
    EXPECT_EQ(GermanDative(c.nominative, c.plural), c.dative) << c.nominative;
  }
}

}  // namespace
}  // namespace translating::native_app::mergeddict
