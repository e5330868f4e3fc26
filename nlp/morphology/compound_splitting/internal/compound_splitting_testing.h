// Builders of small compound-splitter models for tests and fuzz corpora.
//
//   nlp::CompoundVocabularies model;
//   nlp::CompoundVocabulary* german = AddCompoundVocabulary(
//       i18n::languages::GERMAN, {{"haus", 100}, {"tür", 50}}, &model);
#ifndef NLP_MORPHOLOGY_COMPOUND_SPLITTING_INTERNAL_COMPOUND_SPLITTING_TESTING_H_
#define NLP_MORPHOLOGY_COMPOUND_SPLITTING_INTERNAL_COMPOUND_SPLITTING_TESTING_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "i18n/languages/languages.pb.h"
#include "nlp/kelp/decompounder/compound_vocabularies.pb.h"
#include "nlp/morphology/compound_splitting/internal/hashed_vocabulary.h"
#include "util/hash/hash.h"
#include "util/utf8/internal/unilib.h"

// Adds a vocabulary of (word, count) pairs (the words lower-cased as the
// splitter maps them) with the given word lengths.
inline nlp::CompoundVocabulary* AddCompoundVocabulary(
    i18n::languages::Language language,
    const std::vector<std::pair<std::string, uint32_t>>& words,
    nlp::CompoundVocabularies* model, int32_t minimal_word_length = 3,
    int32_t maximal_word_length = 30) {
  nlp::CompoundVocabulary* vocabulary = model->add_vocabulary();
  vocabulary->set_language(language);
  vocabulary->set_minimal_word_length(minimal_word_length);
  vocabulary->set_maximal_word_length(maximal_word_length);
  for (const auto& [word, count] : words) {
    vocabulary->add_hashed_words(
        HashedVocabulary::Pack(UniLib::ToLower(word), count));
  }
  return vocabulary;
}

// Puts the (lower-cased) word on the vocabulary's exception list.
inline void AddCompoundException(const std::string& word,
                                 nlp::CompoundVocabulary* vocabulary) {
  const std::string mapped = UniLib::ToLower(word);
  vocabulary->add_exception_fingerprints(static_cast<uint32_t>(
      FingerprintInterleavedImplementation(mapped.data(), mapped.size())));
}

// The German model of the examples: haus (100) and tür (50).
inline nlp::CompoundVocabularies HausTuerModel() {
  nlp::CompoundVocabularies model;
  AddCompoundVocabulary(i18n::languages::GERMAN,
                        {{"haus", 100}, {"t\u00fcr", 50}}, &model);
  return model;
}

#endif  // NLP_MORPHOLOGY_COMPOUND_SPLITTING_INTERNAL_COMPOUND_SPLITTING_TESTING_H_
