#include "translating/native_app/dictionary/keptstandins.h"

#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The stand-in of the n-th token of a text that holds no private-use
// character of its own.
std::string StandIn(int n) {
  std::string out;
  const char32_t code = 0xE000 + n;
  out.push_back(static_cast<char>(0xE0 | (code >> 12)));
  out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
  out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  return out;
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

TEST(KeptStandInsTest, AWordHoldingTheAcceleratorMarkIsNoToken) {
  // In a label "E&xit" is a word with its mark, "AT&T" a joined name.
  const KeptStandIns label = KeptStandIns::Of("E&xit AT&T");
  EXPECT_THAT(label.tokens(), ElementsAre("AT&T"));
  EXPECT_EQ(label.text(), "E&xit " + StandIn(0));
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

TEST(KeptStandInsTest, MoreTokensThanStandInsKeepTheRestInTheText) {
  std::string text;
  constexpr int kTokens = 6500;  // the private-use area holds 6,400
  for (int i = 0; i < kTokens; ++i) absl::StrAppend(&text, "f", i, ".txt ");
  const KeptStandIns hidden = KeptStandIns::Of(text);
  EXPECT_EQ(hidden.size(), 6400u);
  EXPECT_EQ(hidden.Restore(hidden.text()), text);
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
