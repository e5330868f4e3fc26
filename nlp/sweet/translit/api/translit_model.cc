#include "nlp/sweet/translit/api/translit_model.h"

#include <utility>

#include "absl/base/const_init.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/synchronization/mutex.h"

namespace translit {
namespace api {
namespace {

absl::Mutex seam_mutex(absl::kConstInit);
TranslitModelProvider* registered ABSL_GUARDED_BY(seam_mutex) = nullptr;

TranslitModelProvider GetProvider() {
  absl::MutexLock lock(&seam_mutex);
  return registered != nullptr ? *registered : TranslitModelProvider();
}

}  // namespace

TranslitModelProvider GetTranslitModelProvider() { return GetProvider(); }

namespace {

absl::Status NotRegistered() {
  return absl::FailedPreconditionError(
      "no transliteration model provider is registered");
}

}  // namespace

void RegisterTranslitModelProvider(TranslitModelProvider provider) {
  absl::MutexLock lock(&seam_mutex);
  delete registered;
  registered = new TranslitModelProvider(std::move(provider));
}

absl::StatusOr<std::unique_ptr<TranslitModel>> CreateTranslitModel(
    const std::string& language, const std::string& model_directory,
    const std::string& rules) {
  TranslitModelProvider provider = GetProvider();
  if (!provider.create_from_directory) return NotRegistered();
  return provider.create_from_directory(language, model_directory, rules);
}

absl::StatusOr<std::unique_ptr<TranslitModel>> CreateTranslitModel(
    const std::string& language, TranslitModel::FileMap files,
    const std::string& rules) {
  TranslitModelProvider provider = GetProvider();
  if (!provider.create_from_files) return NotRegistered();
  return provider.create_from_files(language, std::move(files), rules);
}

std::unique_ptr<TranslitModel> TranslitModel::Create(
    const std::string& language, const std::string& model_directory,
    const std::string& rules) {
  auto model = CreateTranslitModel(language, model_directory, rules);
  return model.ok() ? std::move(model).value() : nullptr;
}

std::unique_ptr<TranslitModel> TranslitModel::Create(
    const std::string& language, FileMap files, const std::string& rules) {
  auto model = CreateTranslitModel(language, std::move(files), rules);
  return model.ok() ? std::move(model).value() : nullptr;
}

bool TranslitModel::IsLanguageSupported(const std::string& language) {
  TranslitModelProvider provider = GetProvider();
  if (!provider.is_language_supported) {
    LOG_FIRST_N(WARNING, 1) << "No transliteration model provider is "
                               "registered: no language has a model.";
    return false;
  }
  return provider.is_language_supported(language);
}

bool TranslitModel::IsModelFilesNeeded(const std::string& language) {
  TranslitModelProvider provider = GetProvider();
  return provider.is_model_files_needed &&
         provider.is_model_files_needed(language);
}

}  // namespace api
}  // namespace translit
