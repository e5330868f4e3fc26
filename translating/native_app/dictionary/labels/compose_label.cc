#include "translating/native_app/dictionary/labels/compose_label.h"

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/str_split.h"
#include "translating/native_app/dictionary/labels/label_entries_internal.h"
#include "translating/native_app/dictionary/labels/label_text.h"
#include "translating/native_app/dictionary/labels/labels_internal.h"
#include "translating/native_app/dictionary/mergeddictnames.h"

namespace translating::native_app::mergeddict {

bool ComposeLabel(const LabelEntries& package_entries,
                  absl::string_view source_language, absl::string_view text,
                  ComposedLabel* out, LabelReading reading) {
  return ComposeLabel(package_entries, source_language, text, {}, out, reading);
}

bool ComposeLabel(const LabelEntries& package_entries,
                  absl::string_view source_language, absl::string_view text,
                  const std::vector<uint64_t>& ordinals, ComposedLabel* out,
                  LabelReading reading) {
  if (!IsLabelText(text, source_language)) return false;
  return ComposeLabelText(package_entries, source_language, text, ordinals, out, reading);
}

bool ComposeLabelText(const LabelEntries& package_entries,
                      absl::string_view source_language, absl::string_view text,
                      const std::vector<uint64_t>& ordinals, ComposedLabel* out,
                      LabelReading reading) {
  namespace internal = label_wording_internal;
  const internal::Entries entries(package_entries);
  const bool german = internal::IsGerman(source_language);
  const std::vector<std::string> words = absl::StrSplit(text, ' ');
  // A person's name ("Peter Penz"): a listed given name before a
  // capitalised word that no entry or answer knows.
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    if (internal::StartsWithCapital(words[i]) &&
        internal::StartsWithCapital(words[i + 1]) &&
        IsListedName(german ? "de" : "en",
                     NameKind::kGiven, words[i]) &&
        !entries.HasNoun(german, internal::Lower(words[i + 1])) &&
        !entries.HasNoun(german, words[i + 1]) &&
        entries.Answer(words[i + 1]).empty()) {
      return false;
    }
  }
  // A German particle that ends the text joins its verb ("Schalte das
  // Licht an"): a clause, which the sentence path reads. A hyphen cuts the
  // clause there ("Zeigt die Garten-Seite an"): a verb before it stays
  // the label's.
  if (german && words.size() >= 2 &&
      IsGermanSeparableParticle(internal::Lower(words.back()))) {
    auto first = words.end() - 1;
    while (first != words.begin() &&
           (first - 1)->find('-') == std::string::npos) {
      --first;
    }
    if (internal::JoinsAVerbBefore(
            entries, german,
            std::vector<absl::string_view>(first, words.end() - 1),
            words.back())) {
      return false;
    }
  }
  // Ordinals read of other words than these are none.
  const std::vector<uint64_t> read_ordinals =
      ordinals.size() == words.size() ? ordinals
                                      : std::vector<uint64_t>(words.size(), 0);
  if (german) {
    for (size_t i = 0; i < words.size(); ++i) {
      if (internal::IsGermanPairWord(words[i])) {
        return internal::ComposePairFromGerman(entries, words, i, read_ordinals, out);
      }
    }
    return internal::ComposeFromGerman(entries, words, read_ordinals, out);
  }
  return internal::ComposeFromEnglish(entries, reading, words, read_ordinals, out);
}

}  // namespace translating::native_app::mergeddict
