// The finite-state engine, "FSTTransliterateModel", for the languages whose
// package carries a weighted transducer "model.fst" (romanisation on its
// input side, the script on its output side): each piece is answered with
// the transducer's best path, word by word.
#ifndef NLP_SWEET_TRANSLIT_API_FST_TRANSLIT_MODEL_H_
#define NLP_SWEET_TRANSLIT_API_FST_TRANSLIT_MODEL_H_

#include <memory>
#include <string>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "nlp/sweet/translit/api/translit_model_interface.h"

namespace nlp_fst_grammar {
class FstTransliterator;
}  // namespace nlp_fst_grammar

namespace translit {
namespace api {

inline constexpr char kFSTEngineName[] = "FSTTransliterateModel";
inline constexpr char kFSTModelFileName[] = "model.fst";

class FSTTransliterateModel : public TranslitModelInterface {
 public:
  // Loads "model.fst" from the directory `config.model_spec`, or, when that
  // is empty, from the handle of that name in `config.model_files`.
  FSTTransliterateModel(absl::string_view language,
                        const TranslitModelConfig& config,
                        absl::string_view rules);
  ~FSTTransliterateModel() override;

  // The registered creator: the engine, or why it could not be built.
  static absl::StatusOr<std::unique_ptr<TranslitModelInterface>> Create(
      absl::string_view language, const TranslitModelConfig& config,
      absl::string_view rules);

  // The piece's best transliteration, or the piece itself when the model has
  // none.
  std::string ApplyModel(const std::string& piece) const override;

  // OK once the model is loaded.
  const absl::Status& model_status() const { return model_status_; }

 private:
  absl::Status InitFromModelDir(absl::string_view directory);
  absl::Status InitFromFileHandle(const TranslitModelConfig::FileMap& files);

  std::unique_ptr<nlp_fst_grammar::FstTransliterator> fst_transliterator_;
  // Keeps the file-handle form's "model.fst" alive with the engine.
  TranslitModelConfig::FileMap model_files_;
  absl::Status model_status_;
};

}  // namespace api
}  // namespace translit

#endif  // NLP_SWEET_TRANSLIT_API_FST_TRANSLIT_MODEL_H_
