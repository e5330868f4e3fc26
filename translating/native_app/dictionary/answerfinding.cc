#include "translating/native_app/dictionary/answerfinding.h"

#include <algorithm>
#include <utility>

#include "absl/strings/match.h"
#include "absl/strings/str_split.h"
#include "translating/native_app/dictionary/keptwords.h"
#include "translating/native_app/dictionary/textreading.h"

namespace translating::native_app::mergeddict {

bool IsSameWord(absl::string_view a, absl::string_view b) {
  if (absl::EqualsIgnoreCase(a, b)) return true;
  const bool ascii =
      std::all_of(a.begin(), a.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return !ascii && InSmallLetters(a) == InSmallLetters(b);
}

bool HoldsWordOf(absl::string_view text, absl::string_view word) {
  for (absl::string_view piece : absl::StrSplit(text, absl::ByAnyChar(" -/"), absl::SkipEmpty())) {
    const auto [begin, end] = WordCore(piece);
    if (IsSameWord(piece.substr(begin, end - begin), word)) return true;
  }
  return false;
}

bool IsIn(absl::string_view word, const std::vector<std::string>& words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

void AddNew(std::string word, std::vector<std::string>* words) {
  if (!word.empty() && !IsIn(word, *words)) words->push_back(std::move(word));
}

AnswerFinding& AddFinding(AnswerFault fault, std::string note,
                          std::vector<AnswerFinding>* findings) {
  for (AnswerFinding& finding : *findings) {
    if (finding.note == note) return finding;
  }
  AnswerFinding& added = findings->emplace_back();
  added.fault = fault;
  added.note = std::move(note);
  return added;
}

AnswerFinding& AddFindingAbout(AnswerFault fault, std::string note, size_t first, size_t end,
                               std::vector<std::string> refused,
                               std::vector<AnswerFinding>* findings) {
  AnswerFinding& finding = AddFinding(fault, std::move(note), findings);
  if (finding.end_token <= finding.first_token) {
    finding.first_token = first;
    finding.end_token = end;
    finding.refused = std::move(refused);
  }
  return finding;
}

}  // namespace translating::native_app::mergeddict
