#include "nlp/sweet/translit/api/yomira_transliterate_model.h"

#include <utility>

#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "file/path/path.h"
#include "i18n/cjk/ja/i18n_yomira/reverse_converter/japanese_reverse_converter.h"
#include "nlp/sweet/translit/api/hiragana_to_romaji_translit_model.h"
#include "translating/offline/stashbox/file_utils.h"
#include "wordferry/device/mt/embedded/file_handle.h"

namespace translit {
namespace api {

YomiraTransliterateModel::YomiraTransliterateModel(
    absl::string_view language, const TranslitModelConfig& config,
    absl::string_view rules)
    : TranslitModelInterface(language, config, rules) {
  // Bad override rules refuse the engine before anything is loaded.
  if (!init_status().ok()) return;
  model_status_ = config.model_spec.empty()
                      ? InitFromFileHandle(config.model_files)
                      : InitFromModelDir(config.model_spec);
}

YomiraTransliterateModel::~YomiraTransliterateModel() = default;

absl::Status YomiraTransliterateModel::InitFromModelDir(
    absl::string_view directory) {
  const std::string path = file::JoinPath(directory, kYomiraModelFileName);
  absl::StatusOr<std::vector<uint8_t>> contents =
      translating::offline::stashbox::FileUtils::GetInstance().Read(path);
  if (!contents.ok()) {
    return absl::Status(
        contents.status().code(),
        absl::StrCat(
            "Failed reading file contents for the yomira transliteration "
            "model in ",
            path));
  }
  model_data_ = *std::move(contents);
  return InitConverters(reinterpret_cast<const char*>(model_data_.data()),
                        model_data_.size());
}

absl::Status YomiraTransliterateModel::InitFromFileHandle(
    const TranslitModelConfig::FileMap& files) {
  auto it = files.find(kYomiraModelFileName);
  if (it == files.end() || it->second == nullptr) {
    return absl::NotFoundError(
        absl::StrCat("Map key not found: ", kYomiraModelFileName));
  }
  model_files_.emplace(kYomiraModelFileName, it->second);
  return InitConverters(static_cast<const char*>(it->second->data()),
                        static_cast<size_t>(it->second->length()));
}

absl::Status YomiraTransliterateModel::InitConverters(const char* data,
                                                      size_t size) {
  auto converter =
      i18n_yomira::JapaneseReverseConverterImpl::Create(data, size);
  if (!converter.ok()) return converter.status();
  reverse_converter_ = *std::move(converter);
  hiragana_converter_ = std::make_unique<HiraganaToRomajiTranslitModel>();
  return absl::OkStatus();
}

std::string YomiraTransliterateModel::ApplyModel(
    const std::string& piece) const {
  std::vector<std::string> results;
  if (reverse_converter_ == nullptr ||
      !reverse_converter_->ReverseConvert(piece, &results)) {
    VLOG(1) << piece << " doesn't have decoded results for yomira model.";
    return piece;
  }
  std::string romaji;
  hiragana_converter_->GetTransliteration(results[0], &romaji);
  return romaji;
}

absl::StatusOr<std::unique_ptr<TranslitModelInterface>>
CreateYomiraTransliterateModel(absl::string_view language,
                               const TranslitModelConfig& config,
                               absl::string_view rules) {
  auto engine =
      std::make_unique<YomiraTransliterateModel>(language, config, rules);
  if (!engine->init_status().ok()) return engine->init_status();
  if (!engine->model_status().ok()) return engine->model_status();
  return std::unique_ptr<TranslitModelInterface>(std::move(engine));
}

namespace {

const auto kYomiraRegistration =
    ::util_registration::internal::RegisterStatically<
        TranslitModelInterfaceRegisterer>(
        kYomiraEngineName,
        "nlp/sweet/translit/api/yomira_transliterate_model.h",
        NewPermanentCallback(&CreateYomiraTransliterateModel));

}  // namespace

}  // namespace api
}  // namespace translit
