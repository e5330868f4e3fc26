#include "translating/native_app/dictionary/interfacetext.h"

#include "gtest/gtest.h"

namespace translating::native_app::mergeddict {
namespace {

TEST(AcceleratorMarkTest, OneCandidateWhereAMarkCanBe) {
  const struct {
    const char* text;
    bool interface_string;
    int position;  // -1: none
  } kCases[] = {
      {"&File", false, 0},
      {"E&xit", false, 1},
      {"_Open", false, 0},
      {"Save &Barn\u2026", false, 5},
      {"Sa&ve Barn", false, 2},
      {"Level &2", false, 6},
      {"&\u00D6ffnen", false, 0},
      {"&Save && Quit", false, 0},
      {"Cut && Sow", false, -1},
      {"Tom & Jerry", false, -1},
      {"&amp;File", false, -1},
      {"&File &Edit", false, -1},
      {"_Open file_name", false, 0},
      {"Trailing &", false, -1},
      {"%s_%d", false, -1},
      // Names and identifiers hold no mark.
      {"AT&T", false, -1},
      {"R&D", false, -1},
      {"Johnson&Johnson", true, -1},
      {"MAX_SIZE", true, -1},
      {"file_name", true, -1},
      {"see user_2", true, -1},
      {"My_Documents", true, -1},
      // Mid-word underscores are marks in interface strings only.
      {"E_xit", false, -1},
      {"E_xit", true, 1},
      {"Cu_t", true, 2},
      {"Barn Pre_view", true, 8},
      {"Sow _Oats", false, 4},
      // Never in URLs or e-mail addresses.
      {"Visit https://example.com/?a=1&b=2 today", false, -1},
      {"Visit https://example.com/?a=1&b=2 today", true, -1},
      {"Mail x_y@z.org or https://example.com/a/b?x=1&y=2", true, -1},
      // A line for the translator reads one inside a word only in a label;
      // in running text one "&" that opens a word, which would otherwise
      // stay behind when its word moves.
      {"Open the &file now.", false, 9},
      {"Open the &file now.", true, 9},
      {"Please do not touch the &second button today", false, 24},
      {"Mach raxak-tafoz &an.", false, 17},
      {"Please do not touch the sec&ond button today", false, -1},
      {"Please do not touch the _second button today", false, -1},
      // Nor inside a marker-shaped word or a word holding a digit.
      {"Modified Cancel _adj_", false, -1},
      {"Open _noun_", true, -1},
      {"Play MP&3 now", true, -1},
      {"Neues v2 &Verschieben", false, 9},
      // Nor inside code in backticks, or a file name in any quotes.
      {"`a::b` &\u00F6ffnen", false, 7},
      {"`E&xit now` &Open", true, 12},
      {"`Cu_t` it", true, -1},
      {"Schalte \u201DReport_final.pdf\u201D aus.", true, -1},
      {"\u00BBReport_final.pdf\u00AB _Open", true, 21},
      // Nor one whose removal would make a placeholder or reference.
      {"5%&d", false, -1},
      {"&#&38;", false, -1},
  };
  for (const auto& c : kCases) {
    InterfaceTextOptions options;
    options.interface_string = c.interface_string;
    const absl::optional<AcceleratorMark> mark =
        FindAcceleratorMark(c.text, FindProtectedSpans(c.text, options), options);
    EXPECT_EQ(mark.has_value() ? static_cast<int>(mark->position) : -1, c.position)
        << c.text << (c.interface_string ? " (interface string)" : "");
  }
}

TEST(AcceleratorMarkTest, GoesBeforeTheSameLetterElseTheFirst) {
  const struct {
    const char* translation;
    char mark;
    const char* mnemonic;
    bool interface_string;
    const char* expected;
  } kCases[] = {
      {"Speichern als", '&', "A", false, "Speichern &als"},
      {"Datei", '&', "F", false, "&Datei"},
      {"Beenden", '_', "e", true, "B_eenden"},
      {"Beenden", '_', "e", false, "B_eenden"},
      {"\u00D6ffnen", '&', "\u00F6", false, "&\u00D6ffnen"},
      // Never inside a placeholder, a tag or kept text.
      {"%s l\u00F6schen", '&', "s", false, "%s l\u00F6&schen"},
      {"<b>Bild</b>", '&', "b", false, "<b>&Bild</b>"},
      {"%s", '&', "x", false, "%s"},
      {"www.v.org laden", '&', "v", false, "www.v.org &laden"},
      // Nor where it reads as a name's "&", nor on a word in camel case,
      // which is a token.
      {"Datei Speichern", '&', "S", false, "Datei &Speichern"},
      {"DateiSpeichern", '&', "S", false, "DateiSpeichern"},
      // Not in the word glued to a placeholder, nor on the number before
      // it: the label goes without.
      {"9%9nd", '&', "d", false, "9%9nd"},
      // On a word of letters, not on a version or code; a digit on a number.
      {"New v2 shunting", '&', "V", false, "&New v2 shunting"},
      {"Neu v2 verschieben", '&', "v", false, "Neu v2 &verschieben"},
      {"Stufe 2", '&', "2", false, "Stufe &2"},
      {"Stufe v2", '&', "2", false, "&Stufe v2"},
      {"Open _adj_ now", '_', "a", true, "_Open _adj_ now"},
      // Never in the unit after a number, nor in a token or code in
      // backticks: on the first other word of letters, or nowhere.
      {"-14 LUFS: Aus", '_', "O", true, "-14 LUFS: _Aus"},
      {"5 ms: Ein", '&', "O", false, "5 ms: &Ein"},
      {"\"5 ms\" l\u00F6schen", '_', "D", true, "\"5 ms\" _l\u00F6schen"},
      {"-2.5 EV l\u00F6schen", '_', "E", false, "-2.5 EV l\u00F6sch_en"},
      {"-2.5 EV l\u00F6schen", '_', "V", false, "-2.5 EV _l\u00F6schen"},
      {"AUS: -14 LUFS", '_', "L", true, "_AUS: -14 LUFS"},
      {"Gain +3 dB", '&', "d", false, "&Gain +3 dB"},
      {"5 ms", '&', "m", false, "5 ms"},
      {"-14 LUFS", '_', "L", true, "-14 LUFS"},
      {"`a::b` open", '&', "a", false, "`a::b` &open"},
      {"`a::b`", '&', "a", false, "`a::b`"},
      {"`git commit` now", '_', "c", true, "`git commit` _now"},
      {"v2", '&', "v", false, "v2"},
      // Nor in a file name of any extension, an acronym amid small
      // letters, or a unit of time after its number.
      {"notes.desktop: Ein", '_', "O", true, "notes.desktop: _Ein"},
      {"gekux.desktop: Ein", '_', "o", true, "gekux.desktop: _Ein"},
      {"CFD: Ein", '&', "C", false, "CFD: &Ein"},
      {"PG anzeigen", '_', "P", false, "PG _anzeigen"},
      {"3 Wochen lang", '&', "W", false, "3 Wochen &lang"},
      {"vor 5 Minuten", '&', "M", false, "&vor 5 Minuten"},
      {"updated 2 hours ago", '&', "h", false, "&updated 2 hours ago"},
      {"CFD EIN", '&', "C", false, "&CFD EIN"},
  };
  for (const auto& c : kCases) {
    InterfaceTextOptions options;
    options.interface_string = c.interface_string;
    EXPECT_EQ(PlaceAcceleratorMark(c.translation, c.mark, c.mnemonic, options), c.expected)
        << c.translation;
  }
}

}  // namespace
}  // namespace translating::native_app::mergeddict
