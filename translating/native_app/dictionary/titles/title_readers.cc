// Titles: a German title before a name keeps only the senses English
// writes with a capital ("Frau": "Mrs").
#include "translating/native_app/dictionary/titles/title_readers.h"

#include <algorithm>
#include <iterator>

#include "absl/strings/ascii.h"
#include "translating/native_app/dictionary/mergeddictnames.h"

namespace translating::native_app::mergeddict::readers {

// A German title before a name ("Frau Klein", "Herrn Dr. Klein") keeps the
// senses that English writes with a capital, the title's: "Mrs", not
// "woman" or "wife".
void KeepTitleSenses(const SentenceReading& s) {
  if (s.state.src_lang != "de") return;
  for (size_t i = 0; i + 1 < s.tokens.size() && i + 1 < s.names.size(); ++i) {
    if (!s.names[i + 1] || !IsGermanTitleBeforeName(s.tokens[i])) continue;
    const auto found = s.table->find(s.tokens[i]);
    if (found == s.table->end()) continue;
    auto& candidates = found->second;
    const auto untitled = [](const DecoderTargetAndCost& candidate) {
      return candidate.cost != kWholeInputCost &&
             (candidate.target.empty() ||
              !absl::ascii_isupper(static_cast<unsigned char>(candidate.target[0])));
    };
    if (std::all_of(candidates.begin(), candidates.end(), untitled)) continue;
    for (auto it = candidates.begin(); it != candidates.end();) {
      it = untitled(*it) ? candidates.erase(it) : std::next(it);
    }
  }
}

}  // namespace translating::native_app::mergeddict::readers
