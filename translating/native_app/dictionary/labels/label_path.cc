#include "translating/native_app/dictionary/labels/label_path.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_split.h"
#include "nlp/pagelight/decoder/offline_decoder_base.h"
#include "translating/native_app/dictionary/keptwords.h"
#include "translating/native_app/dictionary/labels/compose_label.h"
#include "translating/native_app/dictionary/labels/label_entries_internal.h"
#include "translating/native_app/dictionary/labels/label_text.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/labels/state_pair_senses.h"

namespace translating::native_app::mergeddict {

bool TranslateOneLabel(const MergedDictState& state, absl::string_view sentence,
                       const std::vector<uint64_t>& ordinals,
                       std::string* translation_before_postprocess,
                       std::string* translation_after_postprocess,
                       std::vector<std::string>* untranslated, LabelReading reading,
                       const TextReading* record) {
  namespace internal = label_wording_internal;
  if (!IsLabelText(record, sentence, state.src_lang)) return false;
  // Two sides of a pair joined by "or" are each read as a side by the
  // sentence path, as IsLabelText says of states and opposites.
  if (HoldsPairJoinedByWord(state, sentence)) return false;
  internal::PackageLabelEntries entries(state);
  if (!entries.Present()) return false;
  ComposedLabel label;
  if (!ComposeLabelText(entries, state.src_lang, sentence, ordinals, &label, reading)) {
    return false;
  }
  std::string after_postprocess =
      OfflineDecoderBase::Postprocess(state.trg_language, sentence, label.text);
  // A kept token ("Ctrl-S", "LaTeX") comes out as written, or the label
  // is left to the sentence path, which passes it through.
  for (absl::string_view word : absl::StrSplit(sentence, ' ', absl::SkipEmpty())) {
    if (IsKeptWord(word) && !absl::StrContains(after_postprocess, word)) return false;
  }
  *translation_after_postprocess = std::move(after_postprocess);
  *translation_before_postprocess = std::move(label.text);
  if (untranslated != nullptr) {
    // A kept token ("Ctrl-S", "LaTeX") and a name joined to a noun
    // ("Firefox-Lesezeichen") count as translated.
    std::copy_if(label.kept.begin(), label.kept.end(), std::back_inserter(*untranslated),
                 [&label](const std::string& word) {
                   return !IsKeptWord(word) && std::find(label.names.begin(), label.names.end(),
                                                         word) == label.names.end();
                 });
  }
  return true;
}

}  // namespace translating::native_app::mergeddict
