#include "translating/native_app/dictionary/keptstandins.h"

#include <string>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/interfacetext.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

std::string Utf8Of(char32_t code) {
  std::string out;
  if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
  }
  out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
  out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  return out;
}

// The stand-in of the n-th token of a text that holds no private-use
// character of its own.
std::string StandIn(int n) { return Utf8Of(0xE000 + n); }

// Every private-use character of the code points [first, last].
std::string PrivateUseRun(char32_t first, char32_t last) {
  std::string run;
  for (char32_t code = first; code <= last; ++code) run += Utf8Of(code);
  return run;
}

TEST(KeptStandInsTest, HidesKeptWordsWithTheirQuotesOrBrackets) {
  const struct {
    const char* text;
    std::vector<std::string> tokens;
    std::string hidden;
  } kCases[] = {
      {"Could not open notes.txt", {"notes.txt"}, "Could not open " + StandIn(0)},
      {"Mail bob@example.org or https://example.com/?a=1&b=2 today.",
       {"bob@example.org", "https://example.com/?a=1&b=2"},
       "Mail " + StandIn(0) + " or " + StandIn(1) + " today."},
      // A pair right around the token goes with it; the sentence's full
      // stop and an unpaired quote stay.
      {"Could not find \xE2\x80\x9Cnotes.txt\xE2\x80\x9D.",
       {"\xE2\x80\x9Cnotes.txt\xE2\x80\x9D"},
       "Could not find " + StandIn(0) + "."},
      {"Open ('~/Work_notes') now", {"'~/Work_notes'"}, "Open (" + StandIn(0) + ") now"},
      {"\xE2\x80\x9EReport_final.pdf\xE2\x80\x9C fehlt",
       {"\xE2\x80\x9EReport_final.pdf\xE2\x80\x9C"},
       StandIn(0) + " fehlt"},
      {"\"Ctrl+S", {"Ctrl+S"}, "\"" + StandIn(0)},
      // Every pair of quotes or brackets goes with its token.
      {"Move {/srv/data} now", {"{/srv/data}"}, "Move " + StandIn(0) + " now"},
      {"Use \u2039m/s\u203A and \u203AEUC-JP\u2039.",
       {"\u2039m/s\u203A", "\u203AEUC-JP\u2039"},
       "Use " + StandIn(0) + " and " + StandIn(1) + "."},
      {"Nimm \u201Aa::b\u2018 oder \u300Ctodo.txt\u300D",
       {"\u201Aa::b\u2018", "\u300Ctodo.txt\u300D"},
       "Nimm " + StandIn(0) + " oder " + StandIn(1)},
      // Any pair Unicode knows; code in backticks whole, whatever it holds.
      {"Please check \uFF08std::string\uFF09 first.", {"\uFF08std::string\uFF09"},
       "Please check " + StandIn(0) + " first."},
      {"Copy \u201DHP-LaserJet\u201D to \u00BBnotes.txt\u00AB",
       {"\u201DHP-LaserJet\u201D", "\u00BBnotes.txt\u00AB"},
       "Copy " + StandIn(0) + " to " + StandIn(1)},
      {"Delete `main()` now", {"`main()`"}, "Delete " + StandIn(0) + " now"},
      {"`git commit -a` failed: `rm *.tmp`?", {"`git commit -a`", "`rm *.tmp`"},
       StandIn(0) + " failed: " + StandIn(1) + "?"},
      {"RUN `Open the file` NOW", {"`Open the file`"}, "RUN " + StandIn(0) + " NOW"},
      {"Mark *notes.txt* and *.wav", {"*notes.txt*", "*.wav"},
       "Mark " + StandIn(0) + " and " + StandIn(1)},
      // A lone backtick, or one inside a word, opens no code.
      {"Don`t open `the file", {}, "Don`t open `the file"},
      // A possessive, a name before a hyphen.
      {"macOS's dock", {"macOS"}, StandIn(0) + "'s dock"},
      {"Die YouTube-Seite", {"YouTube"}, "Die " + StandIn(0) + "-Seite"},
      // Words and placeholders are no kept tokens.
      {"Open the file", {}, "Open the file"},
      {"Could not find \xE2\x80\x9C%s\xE2\x80\x9D.", {}, "Could not find \xE2\x80\x9C%s\xE2\x80\x9D."},
      {"", {}, ""},
  };
  for (const auto& c : kCases) {
    const KeptStandIns hidden = KeptStandIns::Of(c.text);
    EXPECT_THAT(hidden.tokens(), ElementsAreArray(c.tokens)) << c.text;
    EXPECT_EQ(hidden.text(), c.hidden) << c.text;
    EXPECT_EQ(hidden.empty(), c.tokens.empty()) << c.text;
    // The text itself comes back.
    EXPECT_EQ(hidden.Restore(hidden.text()), std::string(c.text));
  }
}

TEST(KeptStandInsTest, NamesOfTheOptionsAreTokensWhereverTheyStand) {
  InterfaceTextOptions options;
  options.kept_names = {"gnome-weather", "CSD"};
  const struct {
    const char* text;
    std::vector<std::string> tokens;
    std::string hidden;
  } kCases[] = {
      // First, inside and last; in quotes, before a possessive and a
      // sentence's mark.
      {"gnome-weather shows CSD windows", {"gnome-weather", "CSD"},
       StandIn(0) + " shows " + StandIn(1) + " windows"},
      {"Start \xE2\x80\x9Cgnome-weather\xE2\x80\x9D.",
       {"\xE2\x80\x9Cgnome-weather\xE2\x80\x9D"}, "Start " + StandIn(0) + "."},
      {"CSD's border, then gnome-weather!", {"CSD", "gnome-weather"},
       StandIn(0) + "'s border, then " + StandIn(1) + "!"},
      // Only the name as written: other letters, a longer word.
      {"Gnome-Weather and csd and CSDs", {}, "Gnome-Weather and csd and CSDs"},
  };
  for (const auto& c : kCases) {
    const KeptStandIns hidden = KeptStandIns::Of(c.text, options);
    EXPECT_THAT(hidden.tokens(), ElementsAreArray(c.tokens)) << c.text;
    EXPECT_EQ(hidden.text(), c.hidden) << c.text;
    EXPECT_EQ(hidden.Restore(hidden.text()), std::string(c.text));
  }
  // Without the names they are words.
  EXPECT_TRUE(KeptStandIns::Of("gnome-weather shows CSD windows").empty());
}

// A name of several words is one token, its blanks in it: the words alone,
// other letters or a longer last word are no name.
TEST(KeptStandInsTest, NamesOfSeveralWordsAreOneToken) {
  InterfaceTextOptions options;
  options.kept_names = {"Copper Lantern", "Copper Lantern Pro"};
  const struct {
    const char* text;
    std::vector<std::string> tokens;
    std::string hidden;
  } kCases[] = {
      {"Copper Lantern stopped.", {"Copper Lantern"}, StandIn(0) + " stopped."},
      // The longer name where two open alike; its brackets go with it.
      {"Start (Copper Lantern Pro), then Copper Lantern.",
       {"(Copper Lantern Pro)", "Copper Lantern"},
       "Start " + StandIn(0) + ", then " + StandIn(1) + "."},
      {"Copper lanterns and Copper Lanterns, Copper  Lantern",
       {},
       "Copper lanterns and Copper Lanterns, Copper  Lantern"},
  };
  for (const auto& c : kCases) {
    const KeptStandIns hidden = KeptStandIns::Of(c.text, options);
    EXPECT_THAT(hidden.tokens(), ElementsAreArray(c.tokens)) << c.text;
    EXPECT_EQ(hidden.text(), c.hidden) << c.text;
    EXPECT_EQ(hidden.Restore(hidden.text()), std::string(c.text));
  }
}

TEST(KeptStandInsTest, AWordHoldingTheAcceleratorMarkIsNoToken) {
  // In a label "E&xit" is a word with its mark, "AT&T" a joined name.
  const KeptStandIns label = KeptStandIns::Of("E&xit AT&T");
  EXPECT_THAT(label.tokens(), ElementsAre("AT&T"));
  EXPECT_EQ(label.text(), "E&xit " + StandIn(0));
}

// A mark right before a token goes with it: left behind, it would mark
// the stand-in, which is no letter ("Export as _" + "PDF").
TEST(KeptStandInsTest, AMarkOpeningATokenIsHiddenWithIt) {
  InterfaceTextOptions options;
  options.kept_names = {"PDF", "SMS"};
  for (const char* text : {"Export as _PDF\u2026", "_PDF Options", "Send &SMS..."}) {
    const KeptStandIns hidden = KeptStandIns::Of(text, options);
    ASSERT_EQ(hidden.size(), 1u) << text;
    EXPECT_TRUE(hidden.tokens()[0][0] == '_' || hidden.tokens()[0][0] == '&') << text;
    EXPECT_FALSE(absl::StrContains(hidden.text(), "_") || absl::StrContains(hidden.text(), "&"))
        << text;
    EXPECT_EQ(hidden.Restore(hidden.text()), std::string(text));
  }
}

// A file name in quotes is a token before any mark is read: its "_" is
// no mark, in a control's text neither.
TEST(KeptStandInsTest, AQuotedFileNameIsATokenBeforeAnyMark) {
  InterfaceTextOptions control;
  control.interface_string = true;
  for (const char* text : {"Schalte \u201DReport_final.pdf\u201D aus.",
                           "\u201DReport_final.pdf\u201D",
                           "\u00BBReport_final.pdf\u00AB _Open"}) {
    const KeptStandIns hidden = KeptStandIns::Of(text, control);
    ASSERT_EQ(hidden.size(), 1u) << text;
    EXPECT_TRUE(absl::StrContains(hidden.tokens()[0], "Report_final.pdf")) << text;
  }
}

TEST(KeptStandInsTest, RestoresEachTokenOnceWhereverItMoved) {
  const KeptStandIns hidden = KeptStandIns::Of("Copy a.txt to b.txt");
  ASSERT_EQ(hidden.size(), 2u);
  EXPECT_EQ(hidden.Restore(StandIn(1) + " und " + StandIn(0) + " kopieren"),
            "b.txt und a.txt kopieren");
  // A stand-in lost or doubled: no translation keeps the tokens.
  EXPECT_EQ(hidden.Restore(StandIn(0) + " kopieren"), absl::nullopt);
  EXPECT_EQ(hidden.Restore(StandIn(0) + StandIn(0) + StandIn(1)), absl::nullopt);
  // What a path reports is restored as it stands.
  EXPECT_EQ(hidden.RestoreFound(StandIn(1) + "s"), "b.txts");
  EXPECT_TRUE(hidden.IsStandIn(StandIn(1)));
  EXPECT_FALSE(hidden.IsStandIn(StandIn(2)));
  EXPECT_FALSE(hidden.IsStandIn(StandIn(1) + "s"));
}

TEST(KeptStandInsTest, PrivateUseCharactersOfTheTextAreNoStandIns) {
  const std::string text = absl::StrCat(StandIn(0), " notes.txt ", StandIn(2), " a.txt");
  const KeptStandIns hidden = KeptStandIns::Of(text);
  ASSERT_EQ(hidden.size(), 2u);
  // Its own characters stay, and no stand-in is one of them.
  EXPECT_EQ(hidden.text(),
            absl::StrCat(StandIn(0), " ", StandIn(1), " ", StandIn(2), " ", StandIn(3)));
  EXPECT_EQ(hidden.Restore(hidden.text()), text);
  EXPECT_FALSE(hidden.IsStandIn(StandIn(0)));
  // Its own character may stand any number of times in a translation.
  EXPECT_EQ(hidden.Restore(absl::StrCat(StandIn(3), StandIn(0), StandIn(0), StandIn(1))),
            absl::StrCat("a.txt", StandIn(0), StandIn(0), "notes.txt"));
}

TEST(KeptStandInsTest, PastTheBasicPlaneTheSupplementaryPlanesStandIn) {
  // Tokens past the 6,400 private-use characters of the basic plane.
  std::string text;
  constexpr int kTokens = 6402;
  for (int i = 0; i < kTokens; ++i) absl::StrAppend(&text, "f", i, ".txt ");
  const KeptStandIns many = KeptStandIns::Of(text);
  ASSERT_EQ(many.size(), static_cast<size_t>(kTokens));
  EXPECT_TRUE(absl::EndsWith(many.text(), Utf8Of(0xF0000) + " " + Utf8Of(0xF0001) + " "));
  EXPECT_TRUE(many.IsStandIn(Utf8Of(0xF0001)));
  EXPECT_EQ(many.Restore(many.text()), text);

  // A text that holds every character of the basic plane's area and the
  // first of the next plane's.
  const std::string held = PrivateUseRun(0xE000, 0xF8FF) + Utf8Of(0xF0000);
  const std::string source = "Cannot delete budget.xlsx " + held;
  const KeptStandIns hidden = KeptStandIns::Of(source);
  ASSERT_EQ(hidden.size(), 1u);
  EXPECT_EQ(hidden.text(), "Cannot delete " + Utf8Of(0xF0001) + " " + held);
  EXPECT_TRUE(IsStandInShaped(Utf8Of(0xF0001)));
  EXPECT_TRUE(IsStandInShaped(Utf8Of(0x10FFFD)));
  EXPECT_FALSE(IsStandInShaped(Utf8Of(0xFFFFE)));  // a noncharacter
  EXPECT_FALSE(IsStandInShaped(Utf8Of(0xF0001) + "s"));
  EXPECT_EQ(hidden.Restore(Utf8Of(0xF0001) + " " + held + " kann nicht gel\u00F6scht werden"),
            "budget.xlsx " + held + " kann nicht gel\u00F6scht werden");
}

TEST(KeptStandInsTest, NoFallBackChangesTheCaseOfAToken) {
  // A translation of the text as given keeps each token as written.
  const KeptStandIns hidden = KeptStandIns::Of("Kopieren von \u00DCber_uns.pdf oder a.txt");
  ASSERT_EQ(hidden.size(), 2u);
  EXPECT_EQ(hidden.WithTokensAsWritten("Copying \u00FCBER_UNS.PDF or A.txt failed"),
            "Copying \u00DCber_uns.pdf or a.txt failed");
  EXPECT_EQ(hidden.WithTokensAsWritten("a.txt and A.txt"), "a.txt and A.txt");
  EXPECT_EQ(hidden.WithTokensAsWritten("nothing of it"), "nothing of it");

  // Where every private-use character is taken, the tokens stay in the
  // text, and their case with them.
  const std::string held = PrivateUseRun(0xE000, 0xF8FF) + PrivateUseRun(0xF0000, 0xFFFFD) +
                           PrivateUseRun(0x100000, 0x10FFFD);
  const std::string source = "Cannot delete budget.xlsx " + held;
  const KeptStandIns full = KeptStandIns::Of(source);
  EXPECT_EQ(full.size(), 0u);
  EXPECT_FALSE(full.empty());
  EXPECT_EQ(full.text(), source);
  EXPECT_EQ(full.Restore("Budget.xlsx " + held + " kann nicht gel\u00F6scht werden"),
            "budget.xlsx " + held + " kann nicht gel\u00F6scht werden");
}

TEST(KeptStandInsTest, TextsWithoutTokensAreLeftAsTheyAre) {
  for (const char* text : {"Der Hund schläft.", "50% off", "e.g. this", "and/or"}) {
    const KeptStandIns hidden = KeptStandIns::Of(text);
    EXPECT_THAT(hidden.tokens(), IsEmpty()) << text;
    EXPECT_EQ(hidden.text(), text);
  }
}

}  // namespace
}  // namespace translating::native_app::mergeddict
