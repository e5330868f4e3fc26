// Word-level features over a sentence and a token position, for the
// toolkit's per-token models: "capitalization", "hashed-char-ngrams" and
// "word-byte", with the character n-gram extractor behind the second.
#ifndef NLP_KELP_COMPONENTS_POSTAGS_MOBILE_WORD_FEATURES_H_
#define NLP_KELP_COMPONENTS_POSTAGS_MOBILE_WORD_FEATURES_H_

#include <functional>
#include <memory>
#include <string>

#include "absl/strings/string_view.h"
#include "nlp/kelp/components/common/mobile/feature_types.h"
#include "nlp/kelp/components/common/mobile/sentence_features.h"

namespace nlp_kelp {

// The n-grams of `ngram_size` characters of a word, left to right.
// Character lengths come from lead bytes; a word ending inside a character
// counts that partial character as one, and nothing past the word is read.
class CharNgramExtractor {
 public:
  // A size of 0 or less is a failed check ("ngram_size > 0").
  explicit CharNgramExtractor(int ngram_size);

  // A word of c characters emits c - ngram_size + 1 n-grams (none when c is
  // smaller).
  void ProcessWord(absl::string_view word,
                   const std::function<void(absl::string_view)>& emit) const;

 private:
  const int ngram_size_;
};

namespace mobile {

// A feature with one category per token, computed for the whole sentence
// in a workspace of its own.
class CategorySentenceFeature : public SentenceFeature {
 public:
  explicit CategorySentenceFeature(int num_categories)
      : num_categories_(num_categories) {}

  bool Init(TaskContext* context) override;
  void RequestWorkspaces(WorkspaceRegistry* registry) override;
  void Preprocess(WorkspaceSet* workspaces,
                  const Sentence* sentence) const override;
  // num_categories outside the sentence.
  FeatureValue Compute(const WorkspaceSet& workspaces,
                       const Sentence& sentence, int position) const override;

  virtual int GetCategory(const Sentence& sentence, int position) const = 0;

 private:
  const int num_categories_;
  int workspace_ = -1;
};

// "capitalization": 0 lower case only, 1 upper case only, 2 mixed inside a
// sentence, 3 mixed at its start (first token or a sentence break), 4 no
// cased letter, 5 outside the sentence. Parameter "utf8": judge characters
// by their Unicode case instead of ASCII bytes.
class Capitalization : public CategorySentenceFeature {
 public:
  Capitalization() : CategorySentenceFeature(5) {}
  static void RegisterClass();

  bool Setup(TaskContext* context) override;
  int GetCategory(const Sentence& sentence, int position) const override;

 private:
  bool utf8_ = false;
};

// "hashed-char-ngrams": the hashes, modulo "id_dim", of the word's
// character n-grams of "size" characters (with "^" and "$" around the word
// when "include_terminators"); outside the sentence, "id_dim" when
// "use_outside", else nothing.
class HashedCharNgramsFunction : public SentenceFeature {
 public:
  HashedCharNgramsFunction();
  ~HashedCharNgramsFunction() override;
  static void RegisterClass();

  // False, after an error, for a size or id_dim below 1.
  bool Setup(TaskContext* context) override;
  bool Init(TaskContext* context) override;
  void Evaluate(const WorkspaceSet& workspaces, const Sentence& sentence,
                int position, FeatureVector* result) const override;

 private:
  bool include_terminators_ = false;
  int id_dim_ = 10000;
  bool use_outside_ = false;
  std::unique_ptr<CharNgramExtractor> extractor_;
};

// Byte values 0-255 and 256 for "none".
class ByteFeatureType : public NumericFeatureType {
 public:
  explicit ByteFeatureType(const std::string& name)
      : NumericFeatureType(name, 257) {}

  // "<NULL>" for 256, else the one-byte text of value modulo 256.
  std::string GetFeatureValueName(FeatureValue value) const override;
};

// "word-byte": the byte at the descriptor's argument in the word (negative:
// from the end, -1 the last); 256 when there is none.
class WordByte : public SentenceFeature {
 public:
  static void RegisterClass();

  bool Init(TaskContext* context) override;
  FeatureValue Compute(const WorkspaceSet& workspaces,
                       const Sentence& sentence, int position) const override;
};

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_POSTAGS_MOBILE_WORD_FEATURES_H_
