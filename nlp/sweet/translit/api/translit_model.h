// The transliteration front as the package engine sees it. The models'
// library registers its provider at start-up; until then no language has a
// transliteration model.
#ifndef NLP_SWEET_TRANSLIT_API_TRANSLIT_MODEL_H_
#define NLP_SWEET_TRANSLIT_API_TRANSLIT_MODEL_H_

#include <functional>
#include <memory>
#include <string>

#include "absl/container/flat_hash_map.h"
#include "absl/status/statusor.h"

namespace translating::offline::stashbox {
class FileHandle;
}  // namespace translating::offline::stashbox

namespace translit {
namespace api {

class TranslitModel {
 public:
  using FileHandle = translating::offline::stashbox::FileHandle;
  using FileMap =
      absl::flat_hash_map<std::string, std::shared_ptr<const FileHandle>>;

  virtual ~TranslitModel() = default;

  virtual std::string GetTransliteration(const std::string& text) = 0;

  // Null when the model cannot be created (also when no provider is
  // registered).
  static std::unique_ptr<TranslitModel> Create(
      const std::string& language, const std::string& model_directory,
      const std::string& rules);
  static std::unique_ptr<TranslitModel> Create(const std::string& language,
                                               FileMap files,
                                               const std::string& rules);
  // ICU languages only: the directory form with no directory and no rules.
  // Defined by the front's library (nlp_sweet_translit_api_front).
  static std::unique_ptr<TranslitModel> Create(const std::string& language);
  static bool IsLanguageSupported(const std::string& language);
  static bool IsModelFilesNeeded(const std::string& language);
};

// What the models' library supplies.
struct TranslitModelProvider {
  std::function<absl::StatusOr<std::unique_ptr<TranslitModel>>(
      const std::string& language, const std::string& model_directory,
      const std::string& rules)>
      create_from_directory;
  std::function<absl::StatusOr<std::unique_ptr<TranslitModel>>(
      const std::string& language, TranslitModel::FileMap files,
      const std::string& rules)>
      create_from_files;
  std::function<bool(const std::string& language)> is_language_supported;
  std::function<bool(const std::string& language)> is_model_files_needed;
};
void RegisterTranslitModelProvider(TranslitModelProvider provider);
// What is registered now (empty functions when nothing is), so that a test
// standing in a provider of its own can put it back.
TranslitModelProvider GetTranslitModelProvider();

// The creation with its reason: FailedPrecondition when no provider is
// registered.
absl::StatusOr<std::unique_ptr<TranslitModel>> CreateTranslitModel(
    const std::string& language, const std::string& model_directory,
    const std::string& rules);
absl::StatusOr<std::unique_ptr<TranslitModel>> CreateTranslitModel(
    const std::string& language, TranslitModel::FileMap files,
    const std::string& rules);

}  // namespace api
}  // namespace translit

#endif  // NLP_SWEET_TRANSLIT_API_TRANSLIT_MODEL_H_
