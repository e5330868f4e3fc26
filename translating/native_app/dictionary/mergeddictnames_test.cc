#include "translating/native_app/dictionary/mergeddictnames.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace translating::native_app::mergeddict {
namespace {

// Pairs of states and opposites, either way round and in any case; words
// that only stand side by side are none.
TEST(StatePairTest, StatesAndOppositesOfEachLanguage) {
  const struct {
    const char* first;
    const char* second;
    const char* language;
    bool pair;
  } kCases[] = {
      {"On", "Off", "en", true},     {"in", "out", "en", true},
      {"Lock", "Unlock", "en", true}, {"enable", "disable", "en", true},
      {"Show", "Hide", "en", true},  {"upload", "download", "en", true},
      {"No", "Yes", "en", true},     {"Input", "Output", "en", true},
      {"An", "Aus", "de", true},
      {"ein", "aus", "de", true},    {"ja", "nein", "de", true},
      {"Sperren", "Entsperren", "de", true},
      {"anmelden", "abmelden", "de", true},
      {"TCP", "IP", "en", false},    {"and", "or", "en", false},
      {"km", "h", "en", false},      {"on", "off", "de", false},
      {"an", "zwei", "de", false},   {"do", "undo", "en", true},
      {"lock", "lock", "en", false},
      // Capitals with umlauts and "ß" written "SS", and the particles of
      // one separable verb.
      {"\u00d6FFNEN", "SCHLIESSEN", "de", true},
      {"\u00d6ffnen", "Schlie\u00dfen", "de", true},
      {"AUSKLAPPEN", "EINKLAPPEN", "de", true},
      {"an", "ab", "de", true},      {"auf", "zu", "de", true},
      {"ab", "zu", "de", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(IsStatePair(c.first, c.second, c.language), c.pair)
        << c.first << "/" << c.second;
  }
}

// A "|" between the two sides of a pair reads as "/" and comes back where
// the translation keeps as many "/" signs; one between other words stays.
TEST(StatePairTest, PipesBetweenStatesReadAsSlashes) {
  std::vector<size_t> pipes;
  const std::string read =
      WithStatePipesAsSlashes("a/b Licht An | Aus, Ton an|aus, A|B", "de", &pipes);
  EXPECT_EQ(read, "a/b Licht An / Aus, Ton an/aus, A|B");
  EXPECT_EQ(pipes, (std::vector<size_t>{1, 2}));
  std::string translation = "a/b Light on / off, Sound on/off, A|B";
  EXPECT_TRUE(RestoreStatePipes(read, pipes, &translation));
  EXPECT_EQ(translation, "a/b Light on | off, Sound on|off, A|B");
  std::string lost = "a/b Light on off, Sound on/off";
  EXPECT_FALSE(RestoreStatePipes(read, pipes, &lost));
  EXPECT_EQ(lost, "a/b Light on off, Sound on/off");
  pipes.clear();
  EXPECT_EQ(WithStatePipesAsSlashes("|Aus| TCP|IP", "de", &pipes), "|Aus| TCP|IP");
  EXPECT_TRUE(pipes.empty());
  // Labels glued to a pipe are no states: one token, kept whole.
  EXPECT_EQ(WithStatePipesAsSlashes("Menu: File|Edit, Show|Hide", "en", &pipes),
            "Menu: File|Edit, Show/Hide");
  EXPECT_EQ(pipes, (std::vector<size_t>{0}));
}

}  // namespace
}  // namespace translating::native_app::mergeddict
