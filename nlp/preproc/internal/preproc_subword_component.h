// The passes shared by the sub-word components (word pieces, SentencePiece):
// every token's text is cut at blanks and each word encoded into pieces.
//
//  - tokenize: each token is replaced by one token per piece of its raw
//    text; the pieces carry the token's byte range and annotations;
//  - annotate: each token keeps its place and its surface is recorded as
//    its pieces joined by single blanks.
//
// Meta and context tokens, and tokens whose text holds no word, pass
// through unchanged. A word whose encoding fails stays one piece of its
// own, so no text is lost. Without a model the component changes nothing.
#ifndef NLP_PREPROC_INTERNAL_PREPROC_SUBWORD_COMPONENT_H_
#define NLP_PREPROC_INTERNAL_PREPROC_SUBWORD_COMPONENT_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/preproc/internal/preproc_component.h"

namespace nlp {

class PreprocSubwordComponent : public PreprocComponent {
 public:
  void Tokenize(const ExtendedPreprocOptions& options,
                const std::vector<TokenizableSegment*>& segments)
      const override;
  void Annotate(const ExtendedPreprocOptions& options,
                const std::vector<AnnotatableSegment*>& segments)
      const override;

  // The pieces of a text: the pieces of each blank-separated word, in
  // order, then JoinPieces. Empty for a text without words.
  std::vector<std::string> GetPieces(absl::string_view text) const;

 protected:
  virtual bool HasModel() const = 0;
  // Appends the pieces of one word; false when the encoding failed.
  virtual bool EncodeWord(absl::string_view word,
                          std::vector<std::string>* pieces) const = 0;
  // Runs over all pieces of one text once its words are encoded.
  virtual void JoinPieces(std::vector<std::string>* pieces) const {}

  // The "mode" option: "ANNOTATE" or "TOKENIZE" in any case. Any other
  // value is a configuration error "Unsupported mode: <value>".
  void SetModeOption(absl::string_view value);
};

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_PREPROC_SUBWORD_COMPONENT_H_
