// Character-level feature functions of the word segmenter, over a sentence
// of one-character tokens and a position:
//   "hashed-char"  a hash bucket of the character;
//   "char"         its id in the model's character vocabulary;
//   "char-bigram"  the id of (this character, the next) in the bigram
//                  vocabulary;
// plus parser-state forms of "char" and "char-bigram". Each computes one
// value per token once per sentence, in a workspace shared by every
// function of its kind, and answers positions from it. The vocabularies
// come from the model provider named in the task context.
#ifndef NLP_KELP_COMPONENTS_SEGMENTATION_MOBILE_SEGMENTATION_FEATURES_H_
#define NLP_KELP_COMPONENTS_SEGMENTATION_MOBILE_SEGMENTATION_FEATURES_H_

#include <string>

#include "nlp/kelp/components/common/mobile/sentence_features.h"
#include "nlp/kelp/components/dependencies/mobile/parser_features.h"
#include "nlp/kelp/components/segmentation/mobile/model_provider.h"

namespace nlp_kelp {
namespace mobile {

// Values 0 .. D - 2 inside the sentence, D - 1 outside, where D is the
// parameter "char_id_dimension" (default 1000; at least 2).
class HashedCharFeatureFunction : public SentenceFeature {
 public:
  static void RegisterClass();

  // False, after an error, for a dimension below 2.
  bool Setup(TaskContext* context) override;
  bool Init(TaskContext* context) override;
  void RequestWorkspaces(WorkspaceRegistry* registry) override;
  void Preprocess(WorkspaceSet* workspaces,
                  const Sentence* sentence) const override;
  FeatureValue Compute(const WorkspaceSet& workspaces, const Sentence& sentence,
                       int focus) const override;

 private:
  int workspace_ = -1;
  int char_id_dimension_ = 1000;
};

// With N vocabulary entries: ids 0 .. N - 1, N for a break character,
// N + 1 for an unknown one, N + 2 outside the sentence.
class CharFeatureFunction : public SentenceFeature {
 public:
  static void RegisterClass();

  // False, after an error, when the context names no provider with a
  // character vocabulary.
  bool Init(TaskContext* context) override;
  void RequestWorkspaces(WorkspaceRegistry* registry) override;
  void Preprocess(WorkspaceSet* workspaces,
                  const Sentence* sentence) const override;
  FeatureValue Compute(const WorkspaceSet& workspaces, const Sentence& sentence,
                       int focus) const override;

  int GetFeatureID(const std::string& ch) const;

 private:
  int workspace_ = -1;
  int unknown_id_ = 0;
  int break_id_ = 0;
  int outside_id_ = 0;
  const CJKTCharacterMap* vocabulary_ = nullptr;
};

// With M vocabulary entries: ids 0 .. M - 1, M for an unknown pair, M + 1
// at the last token and outside the sentence.
class CharBigramFeatureFunction : public SentenceFeature {
 public:
  static void RegisterClass();

  // False, after an error, when the context names no provider with a
  // bigram vocabulary.
  bool Init(TaskContext* context) override;
  void RequestWorkspaces(WorkspaceRegistry* registry) override;
  void Preprocess(WorkspaceSet* workspaces,
                  const Sentence* sentence) const override;
  FeatureValue Compute(const WorkspaceSet& workspaces, const Sentence& sentence,
                       int focus) const override;

 private:
  int workspace_ = -1;
  int unknown_id_ = 0;
  int outside_id_ = 0;
  const CJKTCharBigramMap* vocabulary_ = nullptr;
};

// A sentence function F over a parser state's sentence, with one more
// value (F's domain size) for the root position -1.
template <class F>
class ParserSentenceFeatureFunction : public ParserIndexFeatureFunction {
 public:
  bool Setup(TaskContext* context) override {
    inner_.set_descriptor(descriptor());
    inner_.set_prefix(prefix());
    inner_.set_extractor(extractor());
    return true;
  }

  bool Init(TaskContext* context) override {
    if (!inner_.Init(context)) return false;
    root_value_ = inner_.feature_type()->GetDomainSize();
    set_feature_type(
        new RootFeatureType(name(), *inner_.feature_type(), root_value_));
    return true;
  }

  void RequestWorkspaces(WorkspaceRegistry* registry) override {
    inner_.RequestWorkspaces(registry);
  }

  void Preprocess(WorkspaceSet* workspaces,
                  const ParserState* state) const override {
    inner_.Preprocess(workspaces, state->sentence());
  }

 protected:
  int root_value_ = 0;
  F inner_;
};

template <class F>
class BasicParserSentenceFeatureFunction
    : public ParserSentenceFeatureFunction<F> {
 public:
  FeatureValue Compute(const WorkspaceSet& workspaces, const ParserState& state,
                       int focus) const override {
    if (focus == -1) return this->root_value_;
    return this->inner_.Compute(workspaces, *state.sentence(), focus);
  }
};

class ParserCharFeatureFunction
    : public BasicParserSentenceFeatureFunction<CharFeatureFunction> {
 public:
  static void RegisterClass();
};

class ParserCharBigramFeatureFunction
    : public BasicParserSentenceFeatureFunction<CharBigramFeatureFunction> {
 public:
  static void RegisterClass();
};

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_SEGMENTATION_MOBILE_SEGMENTATION_FEATURES_H_
