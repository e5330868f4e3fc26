#include "translating/native_app/dictionary/labels/state_labels.h"

#include "absl/strings/match.h"
#include "absl/types/optional.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/labels/label_entries_testing.h"

namespace translating::native_app::mergeddict {
namespace {

// On and off where they stand as states: a label of its own, a field's
// value after a colon (a run that opens with the colon too) and a state
// after what a noun or a name names, in the other language's words, cased
// as the source's and as their place says; the text before them to
// translate on its own. A particle that joins a verb, or follows a command's
// verb or a German word in lower case, is none.
TEST(StateLabelTest, StatesByTheirPlace) {
  // "tractor off" is an idiom, no German verb of "off": a tractor's state
  // follows the noun still.
  const FarmEntries english({{"_noun_ barn", "_f_ Scheune Scheunen scheune"},
                             {"_verb_ paint", "streichen _cmd_"}},
                            {{"light", "Licht"},
                             {"turn on", "einschalten"},
                             {"tractor off", "Traktorpredigt halten"}});
  const FarmEntries german({{"_verb_ melken", "milk _ing_ milking"}},
                           {{"Licht", "light"}, {"melke an", "milk"}});
  const struct {
    const FarmEntries* entries;
    const char* language;
    const char* text;
    bool state;
    const char* rest;
    const char* separator;
    const char* word;
  } kCases[] = {
      {&english, "en", "Off", true, "", "", "Aus"},
      {&english, "en", "on", true, "", "", "ein"},
      {&english, "en", "ON", true, "", "", "EIN"},
      {&english, "en", "Barn:  off", true, "Barn", ":  ", "Aus"},
      {&english, "en", ": On", true, "", ": ", "Ein"},
      {&english, "en", "Barn light On", true, "Barn light", " ", "an"},
      {&english, "en", "Tractor OFF", true, "Tractor", " ", "AUS"},
      {&english, "en", "Turn barn on", false},
      {&english, "en", "Paint on", false},
      {&english, "en", "Barn in", false},
      {&english, "en", "Barn onward", false},
      {&german, "de", "Aus", true, "", "", "Off"},
      // "An" alone and in capitals is a state; "An:" a recipient's field.
      {&german, "de", "An", true, "", "", "On"},
      {&german, "de", "AN", true, "", "", "ON"},
      {&german, "de", "An:", false},
      // Both states written together, each kept in its case and place.
      {&english, "en", "On/Off", true, "", "", "Ein/Aus"},
      {&english, "en", "ON/OFF", true, "", "", "EIN/AUS"},
      {&english, "en", "Barn: on/off", true, "Barn", ": ", "Ein/Aus"},
      {&english, "en", "Barn light off/on", true, "Barn light", " ", "aus/an"},
      {&english, "en", "Tractor off/ON", true, "Tractor", " ", "aus/AN"},
      {&english, "en", "Turn barn on/off", false},
      {&english, "en", "Barn on/in", false},
      {&english, "en", "Barn on/", false},
      {&german, "de", "Licht an/aus", true, "Licht", " ", "on/off"},
      {&german, "de", "Ein/Aus", true, "", "", "On/Off"},
      {&german, "de", "Scheune: AN/AUS", true, "Scheune", ": ", "ON/OFF"},
      {&german, "de", "Melke das Licht an/aus", false},
      {&german, "de", "Scheune: an", true, "Scheune", ": ", "On"},
      {&german, "de", "Licht an", true, "Licht", " ", "on"},
      {&german, "de", "Stall Licht EIN", true, "Stall Licht", " ", "ON"},
      {&german, "de", "Melken an", false},
      {&german, "de", "Melke das Licht an", false},
      {&german, "de", "ruhig an", false},
  };
  for (const auto& c : kCases) {
    const absl::optional<StateLabel> label =
        ParseStateLabel(*c.entries, c.language, c.text);
    ASSERT_EQ(label.has_value(), c.state) << c.text;
    if (!c.state) continue;
    EXPECT_EQ(label->rest, c.rest) << c.text;
    EXPECT_EQ(label->separator, c.separator) << c.text;
    EXPECT_EQ(label->state, c.word) << c.text;
    EXPECT_EQ(label->after_colon, absl::StrContains(c.separator, ":"))
        << c.text;
  }
}

}  // namespace
}  // namespace translating::native_app::mergeddict
