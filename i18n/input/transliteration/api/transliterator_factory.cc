#include "i18n/input/transliteration/api/transliterator_factory.h"

#include <set>
#include <tuple>

#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "file/base/helpers.h"
#include "file/base/operation.h"

namespace i18n_input {
namespace transliteration {
namespace {

std::string PairText(absl::string_view source, absl::string_view target) {
  return absl::StrCat("(", source, ",", target, ")");
}

// The fields that tell one configured model from another.
std::string ConfigRendering(const proto::TransliteratorConfig& config) {
  std::string text = absl::StrCat(
      "source_language: \"", config.source_language(), "\" target_language: \"",
      config.target_language(), "\" type: ", static_cast<int>(config.type()));
  if (config.has_hmm_decoder_options()) {
    const proto::HmmDecoderOptions& options = config.hmm_decoder_options();
    absl::StrAppend(&text, " hmm_decoder_options { data_dir: \"",
                    options.data_dir(), "\" data_scheme_file: \"",
                    options.data_scheme_file(), "\" setting_scheme_file: \"",
                    options.setting_scheme_file(), "\" }");
  }
  return text;
}

}  // namespace

TransliteratorFactory::~TransliteratorFactory() = default;

std::unique_ptr<TransliteratorFactory> TransliteratorFactory::Create(
    proto::TransliteratorFactoryConfig config,
    std::unique_ptr<ContentProviderInterface> provider) {
  std::unique_ptr<TransliteratorFactory> factory(new TransliteratorFactory);
  if (!factory->LoadModels(config, std::move(provider))) {
    LOG(ERROR) << "Fail to load the models in the config.";
    return nullptr;
  }
  return factory;
}

std::unique_ptr<TransliteratorFactory> TransliteratorFactory::Create(
    absl::string_view path) {
  proto::TransliteratorFactoryConfig config;
  const absl::Status status =
      file::GetBinaryProto(path, &config, file::Defaults());
  if (!status.ok()) {
    LOG(ERROR) << "Fail to load the models from the config file: " << path
               << ", because " << status.ToString();
    return nullptr;
  }
  return Create(std::move(config), nullptr);
}

bool TransliteratorFactory::LoadModels(
    const proto::TransliteratorFactoryConfig& config,
    std::unique_ptr<ContentProviderInterface> provider) {
  content_provider_ = std::move(provider);
  std::set<std::tuple<std::string, std::string, proto::TransliteratorType>>
      loaded;
  for (const proto::TransliteratorConfig& model :
       config.transliterator_config()) {
    const std::string& source = model.source_language();
    const std::string& target = model.target_language();
    const proto::TransliteratorType type = model.type();
    if (loaded.count({source, target, type}) > 0) {
      LOG(ERROR) << "We already have the transliterator for the language "
                    "pair: "
                 << PairText(source, target)
                 << ", so skip this model: " << ConfigRendering(model);
      continue;
    }
    std::unique_ptr<DecoderWrapperInterface>& wrapper = decoder_wrappers_[type];
    if (wrapper == nullptr) {
      wrapper = DecoderWrapperInterface::Create(model, content_provider_.get());
      if (wrapper == nullptr) {
        decoder_wrappers_.erase(type);
        LOG(ERROR) << "Create the decoder wrapper fail, transliterator type: "
                   << static_cast<int>(type);
        return false;
      }
    }
    if (!wrapper->AppendModel(model)) {
      LOG(INFO) << "Fail to load the model for the language pair: "
                << PairText(source, target)
                << " and type: " << static_cast<int>(type);
      continue;
    }
    models_[{source, target}].emplace_back(type, wrapper.get());
    loaded.insert({source, target, type});
  }
  return true;
}

std::unique_ptr<TransliteratorInterface>
TransliteratorFactory::CreateTransliterator(
    const proto::TransliteratorOptions& options) {
  const std::string& source = options.source_language();
  const std::string& target = options.target_language();
  auto pair = models_.find({source, target});
  if (pair == models_.end()) {
    LOG(ERROR) << "Fail to find the decoder wrappers for the language pair: "
               << PairText(source, target);
    return nullptr;
  }
  for (const auto& [type, wrapper] : pair->second) {
    if (options.type() == proto::UNKNOWN || type == options.type()) {
      return wrapper->CreateTransliterator(source, target);
    }
  }
  LOG(ERROR) << "Fail to find the decoder wrappers for the language pair: "
             << PairText(source, target) << " with the transliterator type: "
             << static_cast<int>(options.type());
  return nullptr;
}

}  // namespace transliteration
}  // namespace i18n_input
