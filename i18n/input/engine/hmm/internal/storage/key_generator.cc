#include "i18n/input/engine/hmm/internal/storage/key_generator.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/log/log.h"
#include "i18n/input/engine/hmm/internal/storage/combination_generator.h"
#include "i18n/input/engine/hmm/internal/storage/token_coding_utils.h"
#include "i18n/input/engine/hmm/proto/token_expander_metadata.pb.h"
#include "i18n/input/engine/lib/internal/fast_math.h"
#include "strings/util.h"

ABSL_FLAG(bool, returns_empty_set_on_error, false,
          "Typed tokens that do not align with their word give no keys "
          "instead of the keys of the typed tokens and their initials.");

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

// Leading positions the combination search may take from each table.
constexpr int kMaxExpandedPrefix = 2;
constexpr int kMaxNormalizedPrefix = 1;
// ln(0.1): shares of a position's total below it are dropped.
constexpr float kMinNormalizedShare = -2.3f;

bool SameTokenValue(const TokenValue& a, const TokenValue& b) {
  return a.language == b.language && a.token_id == b.token_id &&
         a.partial_match == b.partial_match;
}

}  // namespace

KeyGenerator::KeyGenerator(const TokenDictionaryInterface* dictionary,
                           const TokenExpanderManager* manager,
                           const std::string& negligible_target_chars)
    : negligible_target_chars_(negligible_target_chars) {
  RefreshData(dictionary, manager);
}

KeyGenerator::~KeyGenerator() = default;

void KeyGenerator::RefreshData(const TokenDictionaryInterface* dictionary,
                               const TokenExpanderManager* manager) {
  if (dictionary != nullptr) dictionary_ = dictionary;
  if (manager == nullptr) return;
  manager_ = manager;
  reconversion_iterator_.reset(manager->GetIterator({proto::RECONVERSION}));
  reverse_initial_iterator_.reset(
      manager->GetIterator({proto::REVERSE_INITIAL}));
}

void KeyGenerator::SetNegligibleTargetChars(absl::string_view chars) {
  negligible_target_chars_ = std::string(chars);
}

bool KeyGenerator::StripAndConvertToReversedTokens(
    const std::string& value, bool strip,
    std::vector<TokenValue>* tokens) const {
  std::string text = value;
  if (strip) VANTRx_strings::strrmm(&text, negligible_target_chars_);
  return token_coding_utils::GetReversedTokenValuesFromTargetString(
      dictionary_, text, tokens);
}

bool KeyGenerator::ExpandTokenValue(TokenExpanderInterface::Iterator* iterator,
                                    const TokenValue& token, float score_offset,
                                    bool full_token,
                                    std::vector<ExpandedValue>* out,
                                    bool keep_identity) const {
  if (iterator == nullptr) return false;
  iterator->Reset(token);
  for (; !iterator->Done(); iterator->Next()) {
    ExpandedValue candidate;
    if (!iterator->Get(&candidate.token, &candidate.score)) continue;
    if (dictionary_ != nullptr)
      dictionary_->UpdateEncodedString(&candidate.token);
    candidate.score += score_offset;
    candidate.full_token = full_token;
    out->push_back(std::move(candidate));
  }
  if (out->empty()) return false;
  return keep_identity || out->size() > 1 ||
         !SameTokenValue(out->front().token, token);
}

void KeyGenerator::DeduplicateExpandedIdList(std::vector<ExpandedValue>* list) {
  // The first candidate of each value with the log-sum of their scores.
  std::map<TokenValue, std::pair<TokenValue, float>, TokenValueComparator>
      merged;
  for (const ExpandedValue& candidate : *list) {
    const auto [it, inserted] = merged.emplace(
        candidate.token, std::make_pair(candidate.token, candidate.score));
    if (!inserted) {
      it->second.second = FastLogAdd(it->second.second, candidate.score);
    }
  }
  // Each slot keeps its full-token flag; only the token and score move.
  size_t slot = 0;
  for (auto& entry : merged) {
    (*list)[slot].token = std::move(entry.second.first);
    (*list)[slot].score = entry.second.second;
    ++slot;
  }
  list->resize(slot);
}

void KeyGenerator::NormalizeExpandedIdList(std::vector<ExpandedValue>* list) {
  if (list->empty()) return;
  float total = list->front().score;
  for (size_t i = 1; i < list->size(); ++i) {
    total = FastLogAdd(total, (*list)[i].score);
  }
  std::vector<ExpandedValue> kept;
  kept.reserve(list->size());
  for (ExpandedValue& candidate : *list) {
    candidate.score -= total;
    if (candidate.score >= kMinNormalizedShare) {
      kept.push_back(std::move(candidate));
    }
  }
  list->swap(kept);
}

KeyGenerator::CandidateTable KeyGenerator::ConvertToExpandedValueListVector(
    const std::vector<TokenValue>& tokens) {
  CandidateTable table(tokens.size());
  for (size_t p = 0; p < tokens.size(); ++p) {
    ExpandedValue candidate;
    candidate.token = tokens[p];
    candidate.score = 0.0f;
    candidate.full_token = true;
    table[p].push_back(std::move(candidate));
  }
  return table;
}

void KeyGenerator::MarkExpansionType(const std::vector<TokenValue>& typed,
                                     bool whole_value,
                                     std::vector<ScoredKey>* keys) {
  const size_t m = typed.size();
  for (ScoredKey& key : *keys) {
    const size_t n = key.tokens.size();
    // The key's last m tokens are the first m tokens of the word.
    bool typed_part_matches = n >= m;
    for (size_t k = 0; typed_part_matches && k < m; ++k) {
      typed_part_matches =
          SameTokenValue(key.tokens[n - 1 - k], typed[m - 1 - k]);
    }
    if (!typed_part_matches) {
      key.key_type = 2;
      continue;
    }
    if (whole_value) {
      key.key_type = 0;
      continue;
    }
    key.key_type = m == 0 ? 2 : 1;
    for (size_t p = 0; p + m < n; ++p) {
      if (p >= key.full_token_marks.size() || !key.full_token_marks[p]) {
        key.key_type = 2;
        break;
      }
    }
  }
}

void KeyGenerator::GenerateForNormalizedKey(
    const CandidateTable& normalized, std::vector<ScoredKey>* keys) const {
  if (normalized.empty()) return;
  CandidateTable expanded;
  if (!skip_reverse_initial_expansion_) {
    expanded.resize(normalized.size());
    bool failed = false;
    for (size_t p = 0; p < normalized.size(); ++p) {
      for (const ExpandedValue& candidate : normalized[p]) {
        if (!ExpandTokenValue(reverse_initial_iterator_.get(), candidate.token,
                              candidate.score, /*full_token=*/false,
                              &expanded[p], /*keep_identity=*/false)) {
          failed = true;
          break;
        }
      }
      DeduplicateExpandedIdList(&expanded[p]);
    }
    if (failed) expanded.clear();
  }
  CombinationGenerator generator(normalized, expanded, kMaxExpandedPrefix,
                                 kMaxNormalizedPrefix);
  generator.Generate(keys);
}

bool KeyGenerator::IsValid(const std::vector<std::string>& source_tokens,
                           const std::vector<int>& language_ids) const {
  if (source_tokens.size() != language_ids.size()) {
    LOG(ERROR) << "The size of language_ids and source tokens are not equal.("
               << language_ids.size() << " vs " << source_tokens.size() << ")";
    return false;
  }
  if (dictionary_ != nullptr && dictionary_->GetLanguage() == kAnyLanguage) {
    for (const int language : language_ids) {
      if (language == kAnyLanguage) {
        LOG(ERROR) << "Token dictionary manager contains multi dictionaries "
                   << "but the source token language id is: "
                      "UNKNOWN_LANGUAGE.";
        return false;
      }
    }
  }
  return true;
}

std::vector<KeyGenerator::ScoredKey> KeyGenerator::GenerateForValue(
    const std::string& value) {
  std::vector<TokenValue> tokens;
  if (!StripAndConvertToReversedTokens(value, /*strip=*/true, &tokens)) {
    return {};
  }
  CandidateTable normalized(tokens.size());
  for (size_t p = 0; p < tokens.size(); ++p) {
    if (!ExpandTokenValue(reconversion_iterator_.get(), tokens[p], 0.0f,
                          /*full_token=*/true, &normalized[p],
                          /*keep_identity=*/false)) {
      return {};
    }
  }
  std::vector<ScoredKey> keys;
  GenerateForNormalizedKey(normalized, &keys);
  for (ScoredKey& key : keys) key.key_type = key.all_full_tokens ? 0 : 2;
  return keys;
}

bool KeyGenerator::ConvertSourceTokens(
    const std::vector<std::string>& source_tokens,
    const std::vector<int>& language_ids,
    std::vector<TokenValue>* typed) const {
  return dictionary_ != nullptr &&
         token_coding_utils::GetReversedTokenValuesFromSourceTokens(
             dictionary_, dictionary_->IsTokenStringReversed(), source_tokens,
             language_ids, typed);
}

std::vector<KeyGenerator::ScoredKey> KeyGenerator::FallBack(
    const std::vector<TokenValue>& typed, bool whole_value) const {
  std::vector<ScoredKey> keys;
  if (!absl::GetFlag(FLAGS_returns_empty_set_on_error) && whole_value) {
    GenerateForNormalizedKey(ConvertToExpandedValueListVector(typed), &keys);
  }
  MarkExpansionType(typed, whole_value, &keys);
  return keys;
}

std::vector<KeyGenerator::ScoredKey> KeyGenerator::GenerateForInitialKey(
    const std::vector<std::string>& source_tokens,
    const std::vector<int>& language_ids, const std::string& value,
    bool whole_value) {
  if (!IsValid(source_tokens, language_ids)) return {};
  std::vector<TokenValue> typed;
  if (!ConvertSourceTokens(source_tokens, language_ids, &typed)) return {};
  const size_t m = typed.size();
  std::vector<TokenValue> word;
  if (!StripAndConvertToReversedTokens(value, /*strip=*/true, &word) ||
      (whole_value && word.size() != m)) {
    return FallBack(typed, whole_value);
  }
  const size_t n = word.size();
  if (!whole_value && n < m) return {};

  // Typed token k stands for the word's character k from its start.
  CandidateTable normalized(n);
  for (size_t k = 0; k < m; ++k) {
    const TokenValue& source = typed[m - 1 - k];
    const size_t position = n - 1 - k;
    std::vector<ExpandedValue> readings;
    if (!ExpandTokenValue(reconversion_iterator_.get(), word[position], 0.0f,
                          /*full_token=*/true, &readings,
                          /*keep_identity=*/false)) {
      return FallBack(typed, whole_value);
    }
    bool typed_reading = false;
    for (const ExpandedValue& reading : readings) {
      if (SameTokenValue(reading.token, source)) typed_reading = true;
    }
    if (typed_reading) {
      ExpandedValue exact;
      exact.token = source;
      exact.score = 0.0f;
      exact.full_token = true;
      normalized[position].push_back(std::move(exact));
      continue;
    }
    // The readings each initial stands for.
    std::map<TokenValue, std::vector<ExpandedValue>, TokenValueComparator>
        readings_of_initial;
    for (const ExpandedValue& reading : readings) {
      std::vector<ExpandedValue> initials;
      ExpandTokenValue(reverse_initial_iterator_.get(), reading.token,
                       reading.score, /*full_token=*/false, &initials,
                       /*keep_identity=*/true);
      for (const ExpandedValue& initial : initials) {
        readings_of_initial[initial.token].push_back(reading);
      }
    }
    const auto found = readings_of_initial.find(source);
    if (found == readings_of_initial.end()) {
      return FallBack(typed, whole_value);
    }
    NormalizeExpandedIdList(&found->second);
    normalized[position] = std::move(found->second);
  }
  // The rest of the word takes all its readings.
  for (size_t i = n - m; i-- > 0;) {
    if (!ExpandTokenValue(reconversion_iterator_.get(), word[i], 0.0f,
                          /*full_token=*/true, &normalized[i],
                          /*keep_identity=*/false)) {
      return FallBack(typed, whole_value);
    }
  }
  std::vector<ScoredKey> keys;
  GenerateForNormalizedKey(normalized, &keys);
  MarkExpansionType(typed, whole_value, &keys);
  return keys;
}

std::vector<KeyGenerator::ScoredKey> KeyGenerator::GenerateWithoutExpansion(
    const std::vector<std::string>& source_tokens,
    const std::vector<int>& language_ids) {
  if (!IsValid(source_tokens, language_ids)) return {};
  std::vector<TokenValue> typed;
  if (!ConvertSourceTokens(source_tokens, language_ids, &typed)) return {};
  const std::vector<bool> marks(typed.size(), true);
  return {ScoredKey(typed, marks, 1.0f, /*all_full_tokens=*/true,
                    /*key_type=*/0)};
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
