// The options the interface text's tests read texts with. Tests only.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_INTERFACETEXT_TESTING_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_INTERFACETEXT_TESTING_H_

#include <string>
#include <utility>
#include <vector>

#include "translating/native_app/dictionary/interfacetext.h"

namespace translating::native_app::mergeddict {

// A control's text or a catalogue entry, with the entry's flags.
inline InterfaceTextOptions InterfaceString(std::vector<std::string> flags = {}) {
  InterfaceTextOptions options;
  options.interface_string = true;
  options.format_flags = std::move(flags);
  return options;
}

// A text whose catalogue entry has the flags.
inline InterfaceTextOptions Flagged(std::vector<std::string> flags) {
  InterfaceTextOptions options;
  options.format_flags = std::move(flags);
  return options;
}

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_INTERFACETEXT_TESTING_H_
