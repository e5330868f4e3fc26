// One language's model for the compound splitter: the morphology (joint and
// end morphemes, stemming and substitution rules, separable affixes), the
// hashed vocabulary and the cost weights, built from one
// nlp.CompoundVocabulary and never changed afterwards.
#ifndef NLP_MORPHOLOGY_COMPOUND_SPLITTING_INTERNAL_COMPOUND_SPLITTER_SCORER_H_
#define NLP_MORPHOLOGY_COMPOUND_SPLITTING_INTERNAL_COMPOUND_SPLITTER_SCORER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "i18n/languages/languages.pb.h"
#include "nlp/morphology/compound_splitting/internal/hashed_vocabulary.h"

namespace nlp {
class CompoundMorphemes;
class CompoundVocabulary;
class WordMapper;
}  // namespace nlp

// The morpheme lists, ordered byte-wise (which fixes every iteration order
// of the scorer).
class CSMorphology {
 public:
  // A repeated entry is INVALID_ARGUMENT "duplicate value: <entry>" (for
  // substitutions, a repeated ending/replacement pair), a repeated affix
  // "duplicate key: <affix>".
  static absl::StatusOr<CSMorphology> Create(
      const nlp::CompoundMorphemes& morphemes);
  // As Create; a refused list is fatal.
  explicit CSMorphology(const nlp::CompoundMorphemes& morphemes);

  std::set<std::string> joint_morphemes;
  std::set<std::string> end_morphemes;
  // Ending -> its replacements.
  std::map<std::string, std::set<std::string>> morpheme_substitutions;
  std::set<std::string> stemmer_suffixes;
  std::set<std::string> generation_suffixes;
  // Affix -> replacement.
  std::map<std::string, std::string> separable_prefixes;
  std::map<std::string, std::string> separable_suffixes;

 private:
  CSMorphology() = default;
};

class CompoundSplitterScorer {
 public:
  // A text with its extra cost.
  using Variants = std::vector<std::pair<std::string, double>>;
  using Affix = std::pair<std::string, std::string>;

  // INVALID_ARGUMENT when the morphology is refused (see CSMorphology).
  // `word_mapper` must not be null and must outlive the scorer.
  static absl::StatusOr<std::unique_ptr<CompoundSplitterScorer>> Create(
      const nlp::CompoundVocabulary& vocabulary,
      const nlp::WordMapper* word_mapper, int32_t implicit_joint_length = 0);
  // As Create; a refused model or a null mapper is fatal.
  CompoundSplitterScorer(const nlp::CompoundVocabulary& vocabulary,
                         const nlp::WordMapper* word_mapper,
                         int32_t implicit_joint_length = 0);
  ~CompoundSplitterScorer();

  // The cost of the text as one part; the largest finite double when it
  // cannot be one.
  double Costs(absl::string_view text, bool middle, bool last) const;
  bool HasWord(absl::string_view text, uint32_t* count = nullptr) const {
    return vocabulary_->HasWord(text, count);
  }
  bool HasJointMorpheme(absl::string_view text) const;
  bool HasEndMorpheme(absl::string_view text) const;
  // The text or the stem left by one of its end morphemes that explains it
  // best; true when that form's count is not 0.
  bool HasWordUsingEndMorphemes(absl::string_view text, std::string* base_form,
                                uint32_t* count) const;
  // The text itself (extra cost 0), then its stemmed and generated forms,
  // then its substituted forms (extra cost: the substitution cost).
  void NormalizeWord(absl::string_view text, Variants* variants) const;
  Affix GetLongestSeparablePrefix(absl::string_view text) const;
  Affix GetLongestSeparableSuffix(absl::string_view text) const;
  static Affix GetLongestSeaprableAffix(
      const std::map<std::string, std::string>& affixes,
      absl::string_view text, bool suffix);

  i18n::languages::Language language() const { return language_; }
  const HashedVocabulary& vocabulary() const { return *vocabulary_; }
  int32_t minimal_word_length() const { return minimal_word_length_; }

 private:
  CompoundSplitterScorer(const nlp::CompoundVocabulary& vocabulary,
                         CSMorphology morphology,
                         const nlp::WordMapper* word_mapper,
                         int32_t implicit_joint_length);

  // base cost - ln(count) of a known word, else the largest finite double.
  double WordCost(absl::string_view text) const;
  // The text without the end morpheme when it ends with it (and the
  // morpheme is not empty), else the whole text.
  static absl::string_view EndMorphemeStem(absl::string_view text,
                                           const std::string& morpheme);

  i18n::languages::Language language_;
  CSMorphology morphology_;
  std::unique_ptr<HashedVocabulary> vocabulary_;
  double base_cost_;
  double joint_morpheme_cost_;
  double end_morpheme_penalty_;
  double substitution_cost_;
  int32_t implicit_joint_length_;
  int32_t minimal_word_length_;
};

#endif  // NLP_MORPHOLOGY_COMPOUND_SPLITTING_INTERNAL_COMPOUND_SPLITTER_SCORER_H_
