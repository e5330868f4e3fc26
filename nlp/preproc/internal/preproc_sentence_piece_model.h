// PreprocSentencePieceModel: cuts tokens into the pieces of a SentencePiece
// model carried inside the component's own specification, as the
// sub-sentence splitter's tokenizer that the translator writes:
//
//   PreprocSentencePieceModel/<name>:mode=annotate
//       :serialized_model=#BINDATA#<n>:<base32 of the model file>
//
// A token's pieces are SentencePiece's piece strings (word-start mark
// U+2581 included) of its words. Modes and passes are those of
// PreprocWordPieceModelMobile; a text that is not Base32, bytes that
// SentencePiece does not load (its message), an unknown mode or key are
// configuration errors.
#ifndef NLP_PREPROC_INTERNAL_PREPROC_SENTENCE_PIECE_MODEL_H_
#define NLP_PREPROC_INTERNAL_PREPROC_SENTENCE_PIECE_MODEL_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/preproc/internal/preproc_subword_component.h"

namespace platform {
namespace sentencepiece {
class SentencePieceModel;
}  // namespace sentencepiece
}  // namespace platform

namespace nlp {

class PreprocSentencePieceModel : public PreprocSubwordComponent {
 public:
  PreprocSentencePieceModel();
  ~PreprocSentencePieceModel() override;

  void Initialize(const std::string& options) override;

 protected:
  bool HasModel() const override { return spm_ != nullptr; }
  bool EncodeWord(absl::string_view word,
                  std::vector<std::string>* pieces) const override;

 private:
  // Null until a model is loaded.
  std::unique_ptr<platform::sentencepiece::SentencePieceModel> spm_;
};

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_PREPROC_SENTENCE_PIECE_MODEL_H_
