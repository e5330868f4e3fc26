#include "translating/offline/rapid_response/nmt_rapid_response.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/memory/memory.h"
#include "absl/strings/match.h"
#include "translating/offline/rapid_response/rule_parsing.h"
#include "translating/offline/translator/base/translate_instance.h"
#include "util/task/status_macros.h"
#include "util/utf8/internal/normalizeutf8.h"

namespace translating {
namespace offline {
namespace {

// The index after the run of whole tokens from `start_idx` whose texts spell
// `pattern` (with spaces of the pattern allowed between tokens when
// `ignore_spaces`), or -1. A match never ends inside a token.
int FindASpan(const std::vector<std::string>& tokens, int start_idx,
              absl::string_view pattern, bool ignore_spaces) {
  if (pattern.empty()) return -1;
  CHECK(start_idx >= 0);
  absl::string_view rest = pattern;
  for (int i = start_idx; i < static_cast<int>(tokens.size()); ++i) {
    const std::string& token = tokens[i];
    if (!absl::StartsWith(rest, token)) return -1;
    rest.remove_prefix(token.size());
    if (rest.empty()) return i + 1;
    if (ignore_spaces) {
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    }
  }
  return -1;
}

// Every span (start, end) of whole tokens that spells `pattern`.
std::set<std::pair<int, int>> FindSpans(const std::vector<std::string>& tokens,
                                        absl::string_view pattern,
                                        bool ignore_spaces) {
  std::set<std::pair<int, int>> spans;
  if (pattern.empty()) return spans;
  for (int start = 0; start < static_cast<int>(tokens.size()); ++start) {
    const int end = FindASpan(tokens, start, pattern, ignore_spaces);
    if (end != -1) spans.emplace(start, end);
  }
  return spans;
}

std::vector<std::string> NormalizeAll(absl::Span<const std::string> tokens) {
  std::vector<std::string> normalized;
  normalized.reserve(tokens.size());
  for (const std::string& token : tokens) {
    normalized.push_back(NormalizeUTF8::NormalizeForMatch(token));
  }
  return normalized;
}

}  // namespace

NMTRapidResponse::Rule::Rule(const NMTRapidResponseRule& rule,
                             bool ignore_spaces)
    : source_(rule.source()),
      bad_target_(rule.bad_target()),
      good_target_(rule.good_target()),
      normalized_good_target_(
          NormalizeUTF8::NormalizeForMatch(rule.good_target())),
      good_target_contains_bad_target_(
          absl::StrContains(normalized_good_target_, rule.bad_target())),
      ignore_spaces_(ignore_spaces),
      attention_threshold_(rule.attention_threshold()) {}

bool NMTRapidResponse::Rule::ApplyRule(
    const std::vector<std::string>& source_norm,
    std::vector<std::string>* target_norm, std::vector<std::string>* target,
    std::vector<std::vector<float>>* align_prob) const {
  const std::set<std::pair<int, int>> source_spans =
      FindSpans(source_norm, source_, ignore_spaces_);
  if (source_spans.empty() || target->empty()) return false;

  bool fired = false;
  for (int i = 0; i < static_cast<int>(target->size()); ++i) {
    const int end = FindASpan(*target_norm, i, bad_target_, ignore_spaces_);
    if (end == -1) continue;
    DCHECK(end > i) << "end_idx > start_idx";

    // A bad target inside a good target is an earlier correction: keep it.
    if (good_target_contains_bad_target_) {
      bool inside_good_target = false;
      for (const auto& [start, stop] :
           FindSpans(*target_norm, normalized_good_target_, ignore_spaces_)) {
        if (start <= i && stop >= end) {
          inside_good_target = true;
          break;
        }
      }
      if (inside_good_target) continue;
    }

    for (const auto& [source_start, source_end] : source_spans) {
      double sum = 0;
      for (int s = source_start; s < source_end; ++s) {
        for (int t = i; t < end; ++t) sum += (*align_prob)[s][t];
      }
      const double average = sum / (end - i);
      // A NaN average compares false and never fires.
      if (average >= attention_threshold_) {
        UpdateTarget({i, end}, target_norm, target, align_prob);
        fired = true;
        break;
      }
    }
  }
  return fired;
}

void NMTRapidResponse::Rule::UpdateTarget(
    const std::pair<int, int>& span, std::vector<std::string>* target_norm,
    std::vector<std::string>* target,
    std::vector<std::vector<float>>* align_prob) const {
  const auto [start, end] = span;
  const int span_len = end - start;
  CHECK(span_len > 0);
  for (std::vector<float>& row : *align_prob) {
    double sum = 0;
    for (int t = start; t < end; ++t) sum += row[t];
    row[start] = static_cast<float>(sum / span_len);
    row.erase(row.begin() + start + 1, row.begin() + end);
  }
  (*target)[start] = good_target_;
  target->erase(target->begin() + start + 1, target->begin() + end);
  (*target_norm)[start] = normalized_good_target_;
  target_norm->erase(target_norm->begin() + start + 1,
                     target_norm->begin() + end);
}

absl::StatusOr<std::unique_ptr<NMTRapidResponse>> NMTRapidResponse::Create(
    absl::string_view serialized_rules, bool ignore_spaces) {
  ASSIGN_OR_RETURN(NMTRapidResponseRules rules,
                   rapid_response_internal::ParseRules<NMTRapidResponseRules>(
                       serialized_rules));
  return absl::WrapUnique(new NMTRapidResponse(rules, ignore_spaces));
}

NMTRapidResponse::NMTRapidResponse(absl::string_view serialized_rules,
                                   bool ignore_spaces)
    : NMTRapidResponse(
          rapid_response_internal::ParseRulesOrLog<NMTRapidResponseRules>(
              serialized_rules),
          ignore_spaces) {}

NMTRapidResponse::NMTRapidResponse(const NMTRapidResponseRules& rules,
                                   bool ignore_spaces) {
  for (const NMTRapidResponseRule& rule : rules.rules()) {
    if (rule.source().empty()) {
      LOG(WARNING) << "Rule ignored: source is empty.";
    } else if (rule.bad_target().empty()) {
      LOG(WARNING) << "Rule ignored: bad target is empty.";
    } else if (rule.good_target().empty()) {
      LOG(WARNING) << "Rule ignored: good target is empty.";
    } else if (rule.attention_threshold() > 1.0f) {
      LOG(WARNING) << "Rule ignored: attent threshold is greater than 1.0.";
    } else {
      rules_.emplace_back(rule, ignore_spaces);
    }
  }
}

bool NMTRapidResponse::ApplyRules(
    absl::Span<const std::string> source, std::vector<std::string>* target,
    std::vector<std::vector<float>>* align_prob) const {
  if (rules_.empty()) return false;
  CHECK(align_prob->size() == source.size());
  for (const std::vector<float>& row : *align_prob) {
    CHECK(row.size() == target->size());
  }
  const std::vector<std::string> source_norm = NormalizeAll(source);
  std::vector<std::string> target_norm = NormalizeAll(*target);
  bool fired = false;
  for (const Rule& rule : rules_) {
    fired |= rule.ApplyRule(source_norm, &target_norm, target, align_prob);
  }
  return fired;
}

bool NMTRapidResponse::ApplyRules(absl::Span<const std::string> source,
                                  DecodeOut* out) const {
  return ApplyRules(source, &out->tokens, &out->align_prob);
}

bool NMTRapidResponse::ApplyRules(
    translator::base::TranslateInstance* instance) const {
  const std::vector<std::vector<float>>& alignment =
      instance->detokenizer_output_alignment_prob;
  if (alignment.empty()) return false;
  CHECK(instance->preprocessor_output_tokens.size() >= alignment.size())
      << "instance->preprocessor_output_tokens.size() >= "
         "instance->detokenizer_output_alignment_prob.size()";
  // The alignment is built over the detokenized target, so its first row
  // never has more entries than there are target tokens.
  const size_t target_size = std::min(alignment[0].size(),
                                      instance->detokenizer_output_tokens.size());
  std::vector<std::string> target(
      instance->detokenizer_output_tokens.begin(),
      instance->detokenizer_output_tokens.begin() + target_size);
  std::vector<std::vector<float>> align_prob = alignment;
  const absl::Span<const std::string> source(
      instance->preprocessor_output_tokens.data(), alignment.size());
  if (!ApplyRules(source, &target, &align_prob)) return false;
  instance->rapid_response_output_tokens = std::move(target);
  instance->rapid_response_output_alignment_prob = std::move(align_prob);
  return true;
}

}  // namespace offline
}  // namespace translating
