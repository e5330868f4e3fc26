// The transliteration front: picks the engine of a language from the
// language table and forwards every request to it. Its library registers
// the front as the provider behind TranslitModel at start-up.
#ifndef NLP_SWEET_TRANSLIT_API_TRANSLIT_MODEL_FRONT_H_
#define NLP_SWEET_TRANSLIT_API_TRANSLIT_MODEL_FRONT_H_

#include <memory>
#include <string>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "nlp/sweet/translit/api/translit_model.h"

namespace translit {
namespace api {

class TranslitModelInterface;

inline constexpr char kICUEngineName[] = "ICUTransliterateModel";

// The engine name of a language code, or null when it has none.
const std::string* FindTranslitEngineName(absl::string_view language);
// The ICU transliterator ID of an ICU language, or null.
const std::string* FindTranslitICUId(absl::string_view language);

class TranslitModelFront : public TranslitModel {
 public:
  // The front's steps of creation: null with a warning for a language
  // outside the table or an engine that is not linked; the engine's failure
  // (logged as an error) otherwise.
  static absl::StatusOr<std::unique_ptr<TranslitModel>> CreateFromDirectory(
      const std::string& language, const std::string& model_directory,
      const std::string& rules);
  static absl::StatusOr<std::unique_ptr<TranslitModel>> CreateFromFiles(
      const std::string& language, FileMap files, const std::string& rules);

  // Fatal when the language is outside the tables. The engine's failure
  // goes to `*engine_status`; the front then holds no engine.
  TranslitModelFront(const std::string& language,
                     const std::string& model_directory,
                     const std::string& rules, absl::Status* engine_status);
  TranslitModelFront(const std::string& language, const FileMap& files,
                     const std::string& rules, absl::Status* engine_status);
  ~TranslitModelFront() override;

  std::string GetTransliteration(const std::string& text) override;

 private:
  TranslitModelFront(const std::string& language, bool from_files,
                     absl::string_view model_directory, const FileMap& files,
                     absl::string_view rules, absl::Status* engine_status);

  std::unique_ptr<TranslitModelInterface> model_;
  const std::string lang_id_;
};

}  // namespace api
}  // namespace translit

#endif  // NLP_SWEET_TRANSLIT_API_TRANSLIT_MODEL_FRONT_H_
