// Splits compound words into the known words they are made of, with one
// scorer (vocabulary and morphology) per language. The best split is the
// one of lowest total part cost, found by a dynamic program over the
// character boundaries of the word. Read-only once built: any number of
// threads may split with one splitter at once.
//
//   absl::StatusOr<std::unique_ptr<CompoundSplitter>> splitter =
//       CompoundSplitter::Create(model);
//   std::string text = "Haustür";
//   (*splitter)->SplitAndReplace(i18n::languages::GERMAN, &text);  // "Haus Tür"
#ifndef NLP_MORPHOLOGY_COMPOUND_SPLITTING_INTERNAL_COMPOUND_SPLITTER_H_
#define NLP_MORPHOLOGY_COMPOUND_SPLITTING_INTERNAL_COMPOUND_SPLITTER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "i18n/languages/languages.pb.h"

namespace nlp {
class CompoundVocabularies;
class WordMapper;
}  // namespace nlp

class CompoundSplitterScorer;

struct CompoundSplitterOptions {
  // A joint morpheme between two parts is appended to the part before it
  // instead of being dropped.
  bool attach_joint_morphemes = false;
};

class CompoundSplitter {
 public:
  // INVALID_ARGUMENT for a model the splitter cannot take: two vocabularies
  // for one language, or repeated morphemes, substitutions or affixes.
  static absl::StatusOr<std::unique_ptr<CompoundSplitter>> Create(
      const nlp::CompoundVocabularies& model);
  // As Create; a refused model is fatal.
  explicit CompoundSplitter(const nlp::CompoundVocabularies& model);
  // Not supported here: fatal.
  CompoundSplitter();
  ~CompoundSplitter();
  CompoundSplitter(const CompoundSplitter&) = delete;
  CompoundSplitter& operator=(const CompoundSplitter&) = delete;

  // The parts of `word`, in its letter case, in `parts`, and in lower case
  // with the last part in its base form in `normalized_parts`. False (and
  // no parts) for a language without a model, a word on the exception list,
  // one too short or one that cannot be explained; true with no parts for a
  // known word. `joint_morphemes` may be null.
  bool Split(absl::string_view word, i18n::languages::Language language,
             const CompoundSplitterOptions& options,
             std::vector<std::string>* parts,
             std::vector<std::string>* normalized_parts,
             std::vector<std::string>* joint_morphemes) const;
  bool Split(absl::string_view word, i18n::languages::Language language,
             std::vector<std::string>* parts) const;
  // An unknown code is fatal.
  bool Split(absl::string_view word, absl::string_view language_code,
             std::vector<std::string>* parts) const;

  // Replaces every space-separated word of every tab-separated field of
  // `text` by its parts; runs of spaces become one space, tabs and empty
  // fields stay. True when a word was split. A language without a model
  // leaves the text as it is.
  bool SplitAndReplace(i18n::languages::Language language,
                       const CompoundSplitterOptions& options,
                       std::string* text) const;
  bool SplitAndReplace(i18n::languages::Language language,
                       std::string* text) const;
  // An unknown code is fatal.
  bool SplitAndReplace(absl::string_view language_code,
                       std::string* text) const;

  bool IsSupportedLanguage(i18n::languages::Language language) const;
  // An unknown code is fatal.
  bool IsSupportedLanguage(absl::string_view language_code) const;
  // Fatal for a language without a model.
  const CompoundSplitterScorer& GetScorer(
      i18n::languages::Language language) const;

 private:
  struct Uninitialized {};
  explicit CompoundSplitter(Uninitialized);

  absl::flat_hash_map<i18n::languages::Language,
                      std::unique_ptr<CompoundSplitterScorer>>
      scorers_;
  absl::flat_hash_set<std::pair<i18n::languages::Language, uint32_t>>
      exception_hashes_;
  std::unique_ptr<nlp::WordMapper> word_mapper_;
};

// The process-wide splitter, built by the constructor without a model: not
// supported here, so its first use is fatal.
const CompoundSplitter& GetSingletonCompoundSplitter();

#endif  // NLP_MORPHOLOGY_COMPOUND_SPLITTING_INTERNAL_COMPOUND_SPLITTER_H_
