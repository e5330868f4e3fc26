// The keys a learned word is stored under in the user dictionary: token
// sequences (readings, syllables, initials) that lead to the word, each
// with a weight and a type telling how closely it matches what was typed.
// Candidates per position come from the reconversion expanders (character
// to readings) and the reverse-initial expanders (reading to initials); the
// combination generator picks the best complete keys.
//
// Token vectors are in reversed order: element 0 is the last token of the
// text. Not thread-safe: the owner calls it under its lock.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_KEY_GENERATOR_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_KEY_GENERATOR_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/flags/declare.h"
#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/token_expander_interface.h"
#include "i18n/input/engine/hmm/internal/storage/token_expander_manager.h"
#include "i18n/input/engine/hmm/internal/storage/token_value.h"

// When set, typed tokens that do not align with their word give no keys
// instead of the keys of the typed tokens and their initials.
ABSL_DECLARE_FLAG(bool, returns_empty_set_on_error);

namespace i18n_input {
namespace engine {
namespace hmm {

class KeyGenerator {
 public:
  // One candidate at one position.
  struct ExpandedValue {
    TokenValue token;
    float score = 0;  // natural log; 0 for a token taken as it is
    // A typed token taken as it is or a reconversion result; false for an
    // initial.
    bool full_token = false;
  };
  // One list of candidates per position.
  using CandidateTable = std::vector<std::vector<ExpandedValue>>;

  struct ScoredKey {
    ScoredKey() = default;
    ScoredKey(const std::vector<TokenValue>& tokens,
              const std::vector<bool>& full_token_marks, float score,
              bool all_full_tokens, int key_type)
        : tokens(tokens),
          full_token_marks(full_token_marks),
          score(score),
          all_full_tokens(all_full_tokens),
          key_type(key_type) {}

    std::vector<TokenValue> tokens;
    std::vector<bool> full_token_marks;
    float score = 0;  // a probability-like weight
    bool all_full_tokens = true;
    // 0, 1 or 2; lower is a closer match of what was typed.
    int key_type = 0;
  };

  // Neither the dictionary nor the manager is owned; both must outlive the
  // generator or be replaced through RefreshData.
  KeyGenerator(const TokenDictionaryInterface* dictionary,
               const TokenExpanderManager* manager,
               const std::string& negligible_target_chars);
  KeyGenerator(const KeyGenerator&) = delete;
  KeyGenerator& operator=(const KeyGenerator&) = delete;
  ~KeyGenerator();

  // A non-null argument replaces the stored one; a new manager also gives
  // new expander iterators, since a manager's refresh may drop expanders.
  void RefreshData(const TokenDictionaryInterface* dictionary,
                   const TokenExpanderManager* manager);
  void SetNegligibleTargetChars(absl::string_view chars);
  const std::string& negligible_target_chars() const {
    return negligible_target_chars_;
  }
  bool skip_reverse_initial_expansion() const {
    return skip_reverse_initial_expansion_;
  }
  void set_skip_reverse_initial_expansion(bool skip) {
    skip_reverse_initial_expansion_ = skip;
  }

  // The keys of a word from its characters' readings and their initials;
  // key type 0 for full tokens only, else 2. None when some character has
  // no reading but itself.
  std::vector<ScoredKey> GenerateForValue(const std::string& value);
  // The keys of a word typed as `source_tokens` (one language each), which
  // stand for the whole word or, without `whole_value`, its beginning.
  std::vector<ScoredKey> GenerateForInitialKey(
      const std::vector<std::string>& source_tokens,
      const std::vector<int>& language_ids, const std::string& value,
      bool whole_value);
  // The typed tokens as the only key (score 1, type 0).
  std::vector<ScoredKey> GenerateWithoutExpansion(
      const std::vector<std::string>& source_tokens,
      const std::vector<int>& language_ids);
  // The value's characters as reversed target tokens, after removing the
  // negligible characters when `strip`. False when a character is no token
  // of the dictionary.
  bool StripAndConvertToReversedTokens(const std::string& value, bool strip,
                                       std::vector<TokenValue>* tokens) const;

  // Merges candidates of equal token values (language, id, partial match)
  // by adding their probabilities; the list comes out in token-value order.
  static void DeduplicateExpandedIdList(std::vector<ExpandedValue>* list);
  // Makes the scores shares of their total and drops shares below about
  // 0.1 (-2.3).
  static void NormalizeExpandedIdList(std::vector<ExpandedValue>* list);
  // One position per token holding the token as a full token of score 0.
  static CandidateTable ConvertToExpandedValueListVector(
      const std::vector<TokenValue>& tokens);
  // Sets each key's type from how its first |typed| tokens match the typed
  // ones and, without `whole_value`, whether the rest are full tokens.
  static void MarkExpansionType(const std::vector<TokenValue>& typed,
                                bool whole_value, std::vector<ScoredKey>* keys);

 private:
  struct IteratorDestroyer {
    void operator()(TokenExpanderInterface::Iterator* iterator) const {
      if (iterator != nullptr) iterator->Destroy();
    }
  };
  using IteratorPtr =
      std::unique_ptr<TokenExpanderInterface::Iterator, IteratorDestroyer>;

  // Appends the expansions of `token`, scores offset by `score_offset`.
  // False when nothing results or, unless `keep_identity`, when the only
  // result is the token itself.
  bool ExpandTokenValue(TokenExpanderInterface::Iterator* iterator,
                        const TokenValue& token, float score_offset,
                        bool full_token, std::vector<ExpandedValue>* out,
                        bool keep_identity) const;
  // Adds the initials of the candidates and replaces `keys` by the best
  // combinations.
  void GenerateForNormalizedKey(const CandidateTable& normalized,
                                std::vector<ScoredKey>* keys) const;
  // Logs and refuses unequal counts, and tokens of any language when the
  // dictionary spans several languages.
  bool IsValid(const std::vector<std::string>& source_tokens,
               const std::vector<int>& language_ids) const;
  // The typed tokens as reversed source tokens of the dictionary.
  bool ConvertSourceTokens(const std::vector<std::string>& source_tokens,
                           const std::vector<int>& language_ids,
                           std::vector<TokenValue>* typed) const;
  // What to answer when the typed tokens do not align with the word.
  std::vector<ScoredKey> FallBack(const std::vector<TokenValue>& typed,
                                  bool whole_value) const;

  const TokenDictionaryInterface* dictionary_ = nullptr;
  const TokenExpanderManager* manager_ = nullptr;
  IteratorPtr reconversion_iterator_;
  IteratorPtr reverse_initial_iterator_;
  std::string negligible_target_chars_;
  bool skip_reverse_initial_expansion_ = false;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_KEY_GENERATOR_H_
