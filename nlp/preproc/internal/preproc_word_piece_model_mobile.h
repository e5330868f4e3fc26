// PreprocWordPieceModelMobile: cuts tokens into the word pieces of a
// word-piece model carried inside the component's own specification.
//
//   PreprocWordPieceModelMobile/wpm:model_pb_base32_str=#BINDATA#<n>:<base32>
//       [:mode=annotate|tokenize]
//
// The model is the serialised word-piece model message, Base32-encoded.
// Annotate (the default) records each token's pieces joined by blanks as
// its surface; tokenize replaces each token by its pieces. A text that is
// not Base32, a model that does not load, an unknown mode or key are
// configuration errors (PreprocComponent::GetConfigurationStatus).
#ifndef NLP_PREPROC_INTERNAL_PREPROC_WORD_PIECE_MODEL_MOBILE_H_
#define NLP_PREPROC_INTERNAL_PREPROC_WORD_PIECE_MODEL_MOBILE_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/preproc/internal/preproc_subword_component.h"

namespace nlp {

class WordPiecePreprocessor;

class PreprocWordPieceModelMobile : public PreprocSubwordComponent {
 public:
  PreprocWordPieceModelMobile();
  ~PreprocWordPieceModelMobile() override;

  void Initialize(const std::string& options) override;

 protected:
  bool HasModel() const override { return wpm_ != nullptr; }
  bool EncodeWord(absl::string_view word,
                  std::vector<std::string>* pieces) const override;
  void JoinPieces(std::vector<std::string>* pieces) const override;

 private:
  // Null until a model is loaded.
  std::unique_ptr<WordPiecePreprocessor> wpm_;
};

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_PREPROC_WORD_PIECE_MODEL_MOBILE_H_
