// The states of a reading on the demo package.
#include "translating/native_app/dictionary/states/state_reading.h"

#include <string>
#include <utility>
#include <vector>

#include "absl/strings/str_join.h"

#include "gtest/gtest.h"
#include "translating/native_app/dictionary/textreader.h"
#include "translating/native_app/dictionary/textreading_testing.h"

namespace translating::native_app::mergeddict {
namespace {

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

// The sides of a pair: in capitals kept by no shape, the particles of one
// verb, the build catalogues' pairs and a side the package lacks beside
// its partner; two words the package reads as a pair only by their senses
// ("accept or decline") are words, no states. A state after German "auf"
// that ends its clause is a switch's position.
TEST_F(TextReadingTest, PairsOfStatesWithThePackage) {
  const struct {
    const char* language;
    const char* text;
    const char* pair;  // the two sides read, "" for none
  } kCases[] = {
      {"de", "Datei AUSKLAPPEN/EINKLAPPEN", "AUSKLAPPEN EINKLAPPEN"},
      {"de", "Melden Sie sich an oder ab.", "an ab"},
      {"de", "Lautst\u00e4rke erh\u00f6hen oder senken", "erh\u00f6hen senken"},
      {"de", "Kanal abonnieren oder abbestellen", "abonnieren abbestellen"},
      {"de", "Tresor gesperrt|entsperrt", "gesperrt entsperrt"},
      {"en", "Accept or decline the invitation", ""},
      {"en", "Cats or dogs", ""},
      {"de", "Ab und zu", ""},
  };
  for (const auto& c : kCases) {
    const MergedDictState* state = absl::string_view(c.language) == "en" ? english_ : german_;
    const TextReading reading = ReadText(state, c.text, c.language, {});
    std::vector<std::string> sides;
    for (const TextToken& token : reading.tokens()) {
      if (token.state_pair >= 0) {
        EXPECT_EQ(token.kept, KeptAs::kNotKept) << c.text;
        sides.emplace_back(reading.TokenText(token));
      }
    }
    EXPECT_EQ(absl::StrJoin(sides, " "), c.pair) << c.text;
  }
  for (const auto& [text, state] : std::vector<std::pair<const char*, const char*>>{
           {"Schalter auf AUS", "AUS"}, {"Der Schalter steht auf Ein.", "Ein"},
           {"Ich warte auf an der Ecke", ""}}) {
    const TextReading reading = ReadText(german_, text, "de", {});
    std::string read;
    for (const TextToken& token : reading.tokens()) {
      if (token.state) read = std::string(reading.TokenText(token));
    }
    EXPECT_EQ(read, state) << text;
  }
}

}  // namespace
}  // namespace translating::native_app::mergeddict
