// On and off where they stand as states, in the other language's words.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_STATE_LABELS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_STATE_LABELS_H_

#include <string>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/labels/label_entries.h"

namespace translating::native_app::mergeddict {

struct MergedDictState;

// On and off as states say the other language's states: a label of its
// own ("Off": "Aus"), a field's value after a colon ("Wi-Fi: Off":
// "Wi-Fi: Aus") and a state after what a noun names ("Bluetooth on":
// "Bluetooth an", "Licht an": "Light on"), each of several written together
// ("Licht an/aus": "Light on/off"). A particle whose verb the label
// holds ("Turn Bluetooth on", "Schalte das Licht an") or that the package
// keys with the word before it ("Log on"; an English key whose German is a
// verb of the particle's side) is no state.
struct StateLabel {
  // The text before the state, translated on its own; empty for a label
  // of its own and for a field's value whose colon opens the text (a run
  // after a kept word: ": Off").
  std::string rest;
  // What stands between the two, as written (": ", " ").
  std::string separator;
  // The state in the target language, cased as the source's ("ON": "EIN")
  // and as its place says (German "an" after a noun).
  std::string state;
  // A field's value after a colon: a state wherever the text stands, also
  // as a run cut from a longer one.
  bool after_colon = false;
};
absl::optional<StateLabel> ParseStateLabel(const LabelEntries& entries,
                                           absl::string_view source_language,
                                           absl::string_view text);
// ParseStateLabel with the entries of the state's package.
absl::optional<StateLabel> FindStateLabel(const MergedDictState& state,
                                          absl::string_view text);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_STATE_LABELS_H_
