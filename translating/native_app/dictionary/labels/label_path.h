// The engine's way for a text that reads as a label: composed from the
// package's label entries (compose_label.h) where the package has them.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_LABEL_PATH_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_LABEL_PATH_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/labelreading.h"

namespace translating::native_app::mergeddict {

struct MergedDictState;
class TextReading;

// The engine's label path: ComposeLabel with the entries of the state's
// package, the result post-processed for the target language. False (the
// outputs unchanged) where the package has no label entries or the text
// is no label it can compose. Kept words go to `untranslated` when given.
// `ordinals` are the words' ordinals as ComposeLabel takes them;
// `reading`: what the request's record decided of the label
// (LabelReadingOf, textreading.h), for ComposeLabel; `record`: the
// request's record (or null), which tells whether its text is a label.
bool TranslateOneLabel(const MergedDictState& state, absl::string_view sentence,
                       const std::vector<uint64_t>& ordinals,
                       std::string* translation_before_postprocess,
                       std::string* translation_after_postprocess,
                       std::vector<std::string>* untranslated,
                       LabelReading reading = LabelReading::kUnknown,
                       const TextReading* record = nullptr);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_LABEL_PATH_H_
