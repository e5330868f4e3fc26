#include "nlp/preproc/internal/tamil_preprocessor.h"

#include <vector>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/match.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"

namespace nlp {
namespace {

// Ending:next-word beginning pairs: KA, CA, TA and PA with virama before
// the same letter.
constexpr char kTamilDropJoinSuffixes[] = "க்:க,ச்:ச,த்:த,ப்:ப";

}  // namespace

bool TamilPreProcessor::ApplyTamilNormalization(const std::string& text,
                                                std::string* result) {
  CHECK(result != nullptr);
  result->clear();
  std::vector<std::string> endings;
  std::vector<std::string> beginnings;
  for (const absl::string_view item :
       absl::StrSplit(kTamilDropJoinSuffixes, ',', absl::SkipEmpty())) {
    const std::vector<std::string> pairs =
        absl::StrSplit(item, ':', absl::SkipEmpty());
    CHECK(2 == pairs.size());
    endings.push_back(pairs[0]);
    beginnings.push_back(pairs[1]);
  }
  std::vector<std::string> words = absl::StrSplit(text, ' ', absl::SkipEmpty());
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    // words[i + 1] is still unchanged here.
    for (size_t k = 0; k < endings.size(); ++k) {
      if (absl::EndsWith(words[i], endings[k]) &&
          absl::StartsWith(words[i + 1], beginnings[k])) {
        VLOG(2) << "Stripping ending: " << endings[k];
        words[i].resize(words[i].size() - endings[k].size());
        VLOG(2) << "Final string: " << words[i];
        break;
      }
    }
  }
  *result = absl::StrJoin(words, " ");
  return true;
}

}  // namespace nlp
