#include "translating/native_app/dictionary/answerretry.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/str_split.h"
#include "translating/native_app/dictionary/textreading.h"

namespace translating::native_app::mergeddict {
namespace {

bool Refuses(const RefusedReading& refusal, absl::string_view target) {
  for (const std::string& word : refusal.refused) {
    if (HoldsWordOf(target, word)) return true;
  }
  if (refusal.needed.empty()) return false;
  return std::none_of(refusal.needed.begin(), refusal.needed.end(),
                      [&](const std::string& word) { return HoldsWordOf(target, word); });
}

// Findings of what must be kept: kept tokens, numbers, states.
size_t KeepFindings(const std::vector<AnswerFinding>& findings) {
  return std::count_if(findings.begin(), findings.end(), [](const AnswerFinding& finding) {
    return finding.fault == AnswerFault::kKeptTokenChanged ||
           finding.fault == AnswerFault::kNumberChanged ||
           finding.fault == AnswerFault::kNumberAdded ||
           finding.fault == AnswerFault::kStateSideCopied;
  });
}

}  // namespace

RefusedReadings RefusedBy(const TextReading& reading, const std::vector<AnswerFinding>& findings) {
  RefusedReadings refused;
  for (const AnswerFinding& finding : findings) {
    if (finding.end_token <= finding.first_token) continue;
    if (finding.refuses_a_reading()) {
      refused.readings.push_back(
          {finding.first_token, finding.end_token, finding.refused, finding.needed});
    }
    for (size_t i = finding.first_token; i < finding.end_token && i < reading.size(); ++i) {
      if (reading.tokens()[i].emphasis) refused.emphasis_kept_apart.push_back(i);
    }
  }
  return refused;
}

namespace {

// The refusals about each token of the decoder's input; empty where none
// is about any.
std::vector<std::vector<const RefusedReading*>> RefusalsAbout(
    const RefusedReadings& refused, const std::vector<int>& in_record,
    const std::vector<std::pair<int, std::string>>& input) {
  std::vector<std::vector<const RefusedReading*>> about(input.size());
  bool any = false;
  for (size_t k = 0; k < input.size(); ++k) {
    const int token = input[k].first;
    if (token < 0 || static_cast<size_t>(token) >= in_record.size() || in_record[token] < 0) {
      continue;
    }
    const size_t place = static_cast<size_t>(in_record[token]);
    for (const RefusedReading& refusal : refused.readings) {
      if (refusal.first_token <= place && place < refusal.end_token) {
        about[k].push_back(&refusal);
        any = true;
      }
    }
  }
  if (!any) about.clear();
  return about;
}

// The refusals about any token a run of the key's words stands over in
// the input.
std::vector<const RefusedReading*> RefusalsOfKey(
    absl::string_view key, const std::vector<std::pair<int, std::string>>& input,
    const std::vector<std::vector<const RefusedReading*>>& about) {
  const std::vector<absl::string_view> words = absl::StrSplit(key, ' ');
  std::vector<const RefusedReading*> refusals;
  for (size_t start = 0; start + words.size() <= input.size(); ++start) {
    bool matches = true;
    for (size_t w = 0; w < words.size() && matches; ++w) {
      matches = input[start + w].second == words[w];
    }
    if (!matches) continue;
    for (size_t k = start; k < start + words.size(); ++k) {
      refusals.insert(refusals.end(), about[k].begin(), about[k].end());
    }
  }
  return refusals;
}

}  // namespace

PhraseTable CandidatesOverRefused(const RefusedReadings& refused,
                                  const std::vector<int>& in_record,
                                  const std::vector<std::pair<int, std::string>>& input,
                                  const PhraseTable& table) {
  PhraseTable kept;
  const auto about = RefusalsAbout(refused, in_record, input);
  if (about.empty()) return kept;
  for (const auto& [key, candidates] : table) {
    if (!RefusalsOfKey(key, input, about).empty()) kept.emplace(key, candidates);
  }
  return kept;
}

void BarRefusedReadings(const RefusedReadings& refused, const std::vector<int>& in_record,
                        const std::vector<std::string>& tokens, const PhraseTable& before_readers,
                        std::vector<std::pair<int, std::string>>* respelt_input,
                        PhraseTable* table) {
  std::vector<std::pair<int, std::string>>& input = *respelt_input;
  const auto about = RefusalsAbout(refused, in_record, input);
  if (about.empty()) return;
  // The readers' decisions there reversed: each token's own spelling and
  // its keys' candidates as the package gives them.
  for (size_t k = 0; k < input.size(); ++k) {
    const size_t token = static_cast<size_t>(input[k].first);
    if (!about[k].empty() && token < tokens.size()) input[k].second = tokens[token];
  }
  for (const auto& [key, candidates] : before_readers) (*table)[key] = candidates;
  for (auto it = table->begin(); it != table->end();) {
    const std::vector<const RefusedReading*> refusals = RefusalsOfKey(it->first, input, about);
    auto& candidates = it->second;
    for (auto candidate = candidates.begin(); !refusals.empty() && candidate != candidates.end();) {
      const bool barred = std::any_of(refusals.begin(), refusals.end(), [&](const RefusedReading* r) {
        return Refuses(*r, candidate->target);
      });
      candidate = barred ? candidates.erase(candidate) : std::next(candidate);
    }
    it = candidates.empty() ? table->erase(it) : std::next(it);
  }
}

bool IsBetterAnswer(const std::vector<AnswerFinding>& second, size_t second_copied,
                    const std::vector<AnswerFinding>& first, size_t first_copied) {
  const size_t second_keep = KeepFindings(second);
  const size_t first_keep = KeepFindings(first);
  if (second_keep != first_keep) return second_keep < first_keep;
  return second.size() + second_copied < first.size() + first_copied;
}

}  // namespace translating::native_app::mergeddict
