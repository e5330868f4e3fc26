#include "nlp/sweet/translit/api/hmm_transliterate_model.h"

#include <utility>

#include "absl/log/log.h"
#include "file/path/path.h"
#include "nlp/sweet/translit/api/content_provider_by_file_handle.h"
#include "translating/offline/stashbox/file_utils.h"

namespace translit {
namespace api {
namespace {

namespace proto = ::i18n_input::transliteration::proto;

// With this input type the engine takes the piece as one string.
constexpr int kHMMInputType = 4;

}  // namespace

proto::TransliteratorFactoryConfig HMMTransliterateModel::FactoryConfig(
    absl::string_view language, const TranslitModelConfig& config) {
  proto::TransliteratorFactoryConfig factory_config;
  proto::TransliteratorConfig* model =
      factory_config.add_transliterator_config();
  model->set_source_language(std::string(language));
  model->set_target_language(kHMMTargetLanguage);
  model->set_type(proto::HMM_DECODER);
  proto::HmmDecoderOptions* options = model->mutable_hmm_decoder_options();
  bool has_data_scheme = false;
  if (!config.model_spec.empty()) {
    options->set_data_dir(std::string(config.model_spec));
    has_data_scheme =
        translating::offline::stashbox::FileUtils::GetInstance()
            .Exists(file::JoinPath(config.model_spec, kHMMDataSchemeFileName))
            .ok();
  } else {
    has_data_scheme = config.model_files.contains(kHMMDataSchemeFileName);
  }
  if (has_data_scheme) {
    options->set_data_scheme_file(kHMMDataSchemeFileName);
    options->set_data_scheme_file_format("binary");
  }
  options->set_setting_scheme_file(kHMMSettingSchemeFileName);
  options->set_setting_scheme_file_format("binary");
  options->set_input_type(kHMMInputType);
  return factory_config;
}

HMMTransliterateModel::HMMTransliterateModel(absl::string_view language,
                                             const TranslitModelConfig& config,
                                             absl::string_view rules)
    : TranslitModelInterface(language, config, rules) {
  // Bad override rules refuse the engine before anything is loaded.
  if (!init_status().ok()) return;
  std::unique_ptr<i18n_input::transliteration::ContentProviderInterface>
      provider;
  if (config.model_spec.empty()) {
    provider =
        std::make_unique<ContentProviderByFileHandle>(config.model_files);
  }
  factory_ = i18n_input::transliteration::TransliteratorFactory::Create(
      FactoryConfig(language, config), std::move(provider));
  // Without a factory there is no transliterator: pieces come back as they
  // are, as for a model that did not load.
  if (factory_ == nullptr) return;
  proto::TransliteratorOptions options;
  options.set_source_language(std::string(language));
  options.set_target_language(kHMMTargetLanguage);
  options.set_type(proto::HMM_DECODER);
  transliterator_ = factory_->CreateTransliterator(options);
}

HMMTransliterateModel::~HMMTransliterateModel() {
  transliterator_.reset();
  factory_.reset();
}

std::string HMMTransliterateModel::ApplyModel(const std::string& piece) const {
  std::string result;
  if (transliterator_ != nullptr)
    result = transliterator_->Transliterate(piece);
  if (!result.empty()) return result;
  VLOG(1) << piece << " doesn't have decoded results for hmm model.";
  return piece;
}

REGISTER_TRANSLIT_MODEL(HMMTransliterateModel, kHMMEngineName);

}  // namespace api
}  // namespace translit
