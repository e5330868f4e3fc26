// How a label that opens with a word of a verb sense reads: a command label
// ("Save File"), a noun label ("Copy Progress"), or unknown. The reading's
// procedure asks it (textreading.h, English rules command_label and
// noun_label), the package's catalogue counts answer it
// (ReadLabelByCatalogues, labels/catalogue_counts.h), and the label composer
// words the label as the record decided.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_LABELREADING_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_LABELREADING_H_

#include <cstdint>

namespace translating::native_app::mergeddict {

// kCommandUnsure: the counts lean to a command, but the opener leads noun
// labels too and its head does not tell enough ("Download Speed"): written
// as a command, as the counts lean, and reported only where the answer
// check finds a fault in it.
enum class LabelReading : uint8_t { kUnknown, kCommand, kNounLabel, kCommandUnsure };

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_LABELREADING_H_
