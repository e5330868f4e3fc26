#include "translate/vnr_translator.h"

#include <algorithm>
#include <map>
#include <utility>

#include "absl/base/call_once.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/synchronization/mutex.h"
#include "platform/bundle_info/bundle_info.h"
#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"
#include "sdk_common/telemetry/vnr_logging_transport.h"
#include "sdk_common/telemetry/vnr_nl_analytics_logger.h"
#include "sdk_common/vnr_common.h"
#include "sdk_common/vnr_context.h"
#include "sdk_common/vnr_errors.h"
#include "sdk_common/vnr_exception.h"
#include "sdk_common/vnr_log.h"
#include "sdk_common/vnr_remote_model.h"
#include "service_messages/dict_spec.pb.h"
#include "service_messages/translate.pb.h"
#include "translate/vnr_translate_model_info_retriever.h"
#include "translate/vnr_translate_model_loader.h"
#include "translate/vnr_translate_rapid_response.h"
#include "translate/vnr_translation_engine.h"
#include "translating/native_app/dictionary/reportwords.h"
#include "unicode/putil.h"
#include "util/utf8/internal/unilib.h"

namespace {

namespace ml_sdk = ::logs::proto::emberly::ml_sdk;
namespace service = ::translating::offline::service;

constexpr char kSdkVersion[] = "2.2.0";
constexpr int64_t kLoggerType = 2;
constexpr int32_t kErrorCodeUnknown = 9999;
constexpr char kTranslateOperation[] = "translateText:completion:";
constexpr char kLookUpOperation[] = "lookUpWord:completion:";
constexpr char kDownloadOperation[] = "downloadModelIfNeededWithConditions:completion:";

constexpr char kNotSupportedOn32Bit[] = "Translate is not supported on 32-bit";
constexpr char kUnsupportedTranslate[] = "Asked to translate an unsupported language.";
constexpr char kUnsupportedDownload[] = "Asked to download an unsupported language.";
constexpr char kTranslatorGone[] =
    "Failed to get translations. Translator was deallocated because it was not held by any "
    "strong references.";
constexpr char kDownloadTranslatorGone[] =
    "Failed to download model. Translator was deallocated because it was not held by any "
    "strong references.";
constexpr char kNoText[] = "Input text must not be nil.";
constexpr char kModelFilesNotFound[] =
    "Translation model files not found. Make sure to call downloadModelIfNeeded and if that "
    "fails, delete the models and retry.";
constexpr char kInternalModelError[] = "Translator internal model error.";
constexpr char kNoConditions[] = "Downloading conditions was nil";

struct InstanceTable {
  absl::Mutex mutex;
  std::map<std::string, std::weak_ptr<VNRTranslator>> translators ABSL_GUARDED_BY(mutex);
};

absl::once_flag class_once;
InstanceTable* instance_table = nullptr;

InstanceTable& Instances() {
  VNRTranslator::initialize();
  return *instance_table;
}

// Serialises, across translators, the override-rule refresh and the engine
// load: translators sharing a language write the same rule files.
absl::Mutex load_lock(absl::kConstInit);

void LogCompletionNil(const char* operation) {
  VNRLog(VNRLogLevelWarning, 21000, absl::StrFormat("Completion handler was nil: %s.", operation));
}

std::string EngineCode(const absl::optional<VNRTranslateLanguage>& language) {
  return VNRTranslateInternalLanguageCodeForLanguage(language).value_or("");
}

service::DictSpec MakeDictSpec(const std::string& source, const std::string& target,
                               const std::string& path) {
  service::DictSpec spec;
  spec.set_source_language(source);
  spec.set_target_language(target);
  spec.set_dictionary_path(path);
  spec.set_variant(VNRTranslatePackageVersion);
  return spec;
}

}  // namespace

VNRPendingModelLoadCallback::VNRPendingModelLoadCallback(size_t expectedModelLoadersCount,
                                                         Completion completion)
    : expected_model_loaders_count_(expectedModelLoadersCount),
      completion_(std::move(completion)) {}

bool VNRPendingModelLoadCallback::haveAllModelLoadersCompleted() const {
  return completed_model_loaders_.size() == expected_model_loaders_count_;
}

void VNRPendingModelLoadCallback::loadDidCompleteForModelLoader(
    const VNRTranslateModelLoader* modelLoader) {
  completed_model_loaders_.insert(modelLoader);
}

void VNRTranslator::initialize() {
  absl::call_once(class_once, [] {
    setIcuDataDirectory();
    instance_table = new InstanceTable;
  });
}

void VNRTranslator::setIcuDataDirectory() {
  static absl::once_flag once;
  absl::call_once(once, [] {
    const std::string directory = absl::StrCat(platform::BundleInfo::FrameworkResourceDirectory(),
                                               "/", VNRTranslateModelProfileBundleName);
    u_setDataDirectory(directory.c_str());
  });
}

std::shared_ptr<VNRTranslator> VNRTranslator::translatorWithOptions(
    const std::shared_ptr<VNRTranslatorOptions>& options) {
  auto context = VNRContext::defaultContext();
  auto logger = VNRNLAnalyticsLogger::statsLoggerForContext(
      context, kSdkVersion, VNRTallyhubTransport::tallyhubTransportForContext(context),
      kLoggerType);
  return translatorForContext(context, options, logger);
}

std::shared_ptr<VNRTranslator> VNRTranslator::translatorForContext(
    const std::shared_ptr<VNRContext>& context,
    const std::shared_ptr<VNRTranslatorOptions>& options,
    const std::shared_ptr<VNRNLAnalyticsLogger>& logger) {
  if (options == nullptr) throw VNRException("VNRInvalidOptions", "Options must not be nil.");
  InstanceTable& table = Instances();
  const std::string key = keyForContext(context, *options);
  absl::MutexLock lock(&table.mutex);
  std::weak_ptr<VNRTranslator>& slot = table.translators[key];
  std::shared_ptr<VNRTranslator> translator = slot.lock();
  if (translator == nullptr) {
    translator = initWithContext(context, options, logger);
    slot = translator;
  }
  return translator;
}

std::string VNRTranslator::keyForContext(const std::shared_ptr<VNRContext>& context,
                                         const VNRTranslatorOptions& options) {
  const std::string name = context != nullptr ? context->name() : VNRTranslateAbsentLanguageText;
  return absl::StrCat(name, "|", options.description());
}

std::vector<std::shared_ptr<VNRTranslateModelLoader>> VNRTranslator::modelLoadersFromOptions(
    const VNRTranslatorOptions& options, const std::shared_ptr<VNRContext>& context,
    const std::shared_ptr<VNRNLAnalyticsLogger>& logger) {
  std::vector<std::shared_ptr<VNRTranslateModelLoader>> loaders;
  const auto& source = options.sourceLanguage();
  const auto& target = options.targetLanguage();
  if (source == target) return loaders;
  for (const auto* language : {&source, &target}) {
    // No loader for an absent code: such a translator refuses every request
    // before a loader is used.
    if (!language->has_value() || **language == VNRTranslateLanguageEnglish) continue;
    auto loader = VNRTranslateModelLoader::translateModelLoaderForTranslateModel(
        VNRTranslateRemoteModel::translateRemoteModelWithLanguage(**language), context, logger);
    if (loader != nullptr) loaders.push_back(std::move(loader));
  }
  return loaders;
}

std::vector<std::string> VNRTranslator::dictionaryPathsFromModelLoaders(
    const std::vector<std::shared_ptr<VNRTranslateModelLoader>>& modelLoaders) {
  std::vector<std::string> paths;
  paths.reserve(modelLoaders.size());
  for (const auto& loader : modelLoaders) paths.push_back(loader->modelDictionaryURL());
  return paths;
}

std::string VNRTranslator::translateRootDirectoryURL() {
  return VNRTranslateModelLoader::translateRootDirectoryURL();
}

VNRTranslator::VNRTranslator(const std::shared_ptr<VNRContext>& context,
                             std::shared_ptr<VNRTranslatorOptions> options,
                             const std::shared_ptr<VNRNLAnalyticsLogger>& logger)
    : context_(context), options_(std::move(options)), logger_(logger) {
  dictionary_manager_ = VNRCreateTranslationEngine();
  translator_serial_queue_ = platform::dispatch::CreateSerialQueue(VNRTranslatorSerialQueueLabel);
  is_dictionary_loaded_ = IsSameLanguagePair();
  model_loaders_ = modelLoadersFromOptions(*options_, context, logger);
  dictionary_paths_ = dictionaryPathsFromModelLoaders(model_loaders_);
}

std::shared_ptr<VNRTranslator> VNRTranslator::initWithContext(
    const std::shared_ptr<VNRContext>& context,
    const std::shared_ptr<VNRTranslatorOptions>& options,
    const std::shared_ptr<VNRNLAnalyticsLogger>& logger) {
  initialize();
  if (options == nullptr) throw VNRException("VNRInvalidOptions", "Options must not be nil.");
  std::shared_ptr<VNRTranslator> translator(new VNRTranslator(context, options, logger));
  std::weak_ptr<VNRTranslator> weak = translator;
  for (const auto& loader : translator->model_loaders_) {
    translator->observer_tokens_.push_back(
        platform::NotificationCenter::DefaultCenter().AddObserver(
            VNRTranslateModelLoadingDidCompleteNotification, loader.get(),
            [weak](const platform::Notification& notification) {
              if (auto self = weak.lock()) {
                self->receiveModelLoadingDidCompleteNotification(notification);
              }
            }));
  }
  translator->logger_.logEventWithName(ml_sdk::ON_DEVICE_TRANSLATOR_CREATE);
  return translator;
}

VNRTranslator::~VNRTranslator() {
  for (int64_t token : observer_tokens_) {
    platform::NotificationCenter::DefaultCenter().RemoveObserver(token);
  }
}

bool VNRTranslator::IsSameLanguagePair() const {
  return options_->sourceLanguage().has_value() &&
         options_->sourceLanguage() == options_->targetLanguage();
}

void VNRTranslator::translateText(const absl::optional<std::string>& text,
                                  TranslateCompletion completion) {
  translateText(text, VNRTranslateTextOptions{}, std::move(completion));
}

void VNRTranslator::translateText(const absl::optional<std::string>& text,
                                  const VNRTranslateTextOptions& textOptions,
                                  TranslateCompletion completion) {
  if (!completion) {
    LogCompletionNil(kTranslateOperation);
    return;
  }
  translateText(text, textOptions,
                NotedTranslateCompletion(
                    [completion = std::move(completion)](absl::optional<std::string> translation,
                                                         Notes, platform::ErrorPtr error) {
                      completion(std::move(translation), std::move(error));
                    }));
}

void VNRTranslator::translateText(const absl::optional<std::string>& text,
                                  const VNRTranslateTextOptions& textOptions,
                                  NotedTranslateCompletion completion) {
  const double beginTime = VNRSystemUptimeSeconds();
  if (!completion) {
    LogCompletionNil(kTranslateOperation);
    return;
  }
  if (VNRIs32BitApp()) {
    VNRSafeDispatchOnMain([completion] {
      completion(absl::nullopt, {}, vnr_unknownMLErrorWithDescription(kNotSupportedOn32Bit));
    });
    return;
  }
  if (!options_->sourceLanguage().has_value() || !options_->targetLanguage().has_value()) {
    VNRLog(VNRLogLevelWarning, 21001, kUnsupportedTranslate);
    VNRSafeDispatchOnMain([completion] {
      completion(absl::nullopt, {}, vnr_invalidArgumentMLErrorWithDescription(kUnsupportedTranslate));
    });
    return;
  }
  if (IsSameLanguagePair()) {
    // An absent text is the same error as on the engine path, not silence.
    VNRSafeDispatchOnMain([completion, text] {
      if (text.has_value()) {
        completion(text, {}, nullptr);
      } else {
        completion(absl::nullopt, {}, vnr_invalidArgumentMLErrorWithDescription(kNoText));
      }
    });
    return;
  }
  std::weak_ptr<VNRTranslator> weak = shared_from_this();
  translator_serial_queue_->Async([weak, text, textOptions, completion, beginTime] {
    auto self = weak.lock();
    if (self == nullptr) {
      VNRSafeDispatchOnMain([completion] {
        completion(absl::nullopt, {}, vnr_unknownMLErrorWithDescription(kTranslatorGone));
      });
      return;
    }
    const bool wasLoaded = self->is_dictionary_loaded_;
    platform::ErrorPtr error;
    int statusCode = 0;
    Notes notes;
    absl::optional<std::string> translation =
        self->translationForText(text, &error, &statusCode, textOptions, &notes);
    self->logger_.logThrottledTranslateEventWithOptions(
        *self->options_, error != nullptr ? kErrorCodeUnknown : 0, beginTime, !wasLoaded, text,
        translation, statusCode);
    VNRSafeDispatchOnMain([completion, translation = std::move(translation),
                           notes = std::move(notes), error] {
      completion(translation, notes, error);
    });
  });
}

void VNRTranslator::lookUpWord(const std::string& word, LookUpCompletion completion) {
  if (!completion) {
    LogCompletionNil(kLookUpOperation);
    return;
  }
  if (VNRIs32BitApp()) {
    VNRSafeDispatchOnMain([completion] {
      completion({}, vnr_unknownMLErrorWithDescription(kNotSupportedOn32Bit));
    });
    return;
  }
  if (!options_->sourceLanguage().has_value() || !options_->targetLanguage().has_value()) {
    VNRLog(VNRLogLevelWarning, 21001, kUnsupportedTranslate);
    VNRSafeDispatchOnMain([completion] {
      completion({}, vnr_invalidArgumentMLErrorWithDescription(kUnsupportedTranslate));
    });
    return;
  }
  if (IsSameLanguagePair()) {
    VNRSafeDispatchOnMain([completion] { completion({}, nullptr); });
    return;
  }
  std::weak_ptr<VNRTranslator> weak = shared_from_this();
  translator_serial_queue_->Async([weak, word, completion] {
    auto self = weak.lock();
    if (self == nullptr) {
      VNRSafeDispatchOnMain([completion] {
        completion({}, vnr_unknownMLErrorWithDescription(kTranslatorGone));
      });
      return;
    }
    platform::ErrorPtr error;
    absl::optional<std::vector<VNRWordSense>> senses = self->sensesForWord(word, &error);
    VNRSafeDispatchOnMain([completion, senses = std::move(senses), error] {
      completion(senses.value_or(std::vector<VNRWordSense>{}), error);
    });
  });
}

void VNRTranslator::downloadModelIfNeededWithCompletion(DownloadCompletion completion) {
  downloadModelIfNeededWithConditions(std::make_shared<VNRModelDownloadConditions>(),
                                      std::move(completion));
}

void VNRTranslator::downloadModelIfNeededWithConditions(
    const std::shared_ptr<VNRModelDownloadConditions>& conditions,
    DownloadCompletion completion) {
  if (!completion) {
    LogCompletionNil(kDownloadOperation);
    return;
  }
  if (conditions == nullptr) {
    VNRLog(VNRLogLevelWarning, 21003,
           absl::StrFormat("Downloading conditions was nil: %s.", kDownloadOperation));
    VNRSafeDispatchOnMain([completion] {
      completion(vnr_invalidArgumentMLErrorWithDescription(kNoConditions));
    });
    return;
  }
  if (VNRIs32BitApp()) {
    VNRSafeDispatchOnMain(
        [completion] { completion(vnr_unknownMLErrorWithDescription(kNotSupportedOn32Bit)); });
    return;
  }
  if (!options_->sourceLanguage().has_value() || !options_->targetLanguage().has_value()) {
    VNRLog(VNRLogLevelWarning, 21001, kUnsupportedDownload);
    VNRSafeDispatchOnMain([completion] {
      completion(vnr_invalidArgumentMLErrorWithDescription(kUnsupportedDownload));
    });
    return;
  }
  if (IsSameLanguagePair()) {
    VNRSafeDispatchOnMain([completion] { completion(nullptr); });
    return;
  }
  std::weak_ptr<VNRTranslator> weak = shared_from_this();
  auto conditionsCopy = std::make_shared<VNRModelDownloadConditions>(*conditions);
  translator_serial_queue_->Async([weak, conditionsCopy, completion] {
    auto self = weak.lock();
    if (self == nullptr) {
      VNRSafeDispatchOnMain([completion] {
        platform::ErrorPtr error;
        vnr_saveDownloadErrorWithCode(0, kDownloadTranslatorGone, &error);
        completion(error);
      });
      return;
    }
    self->pending_model_load_callbacks_.push_back(std::make_shared<VNRPendingModelLoadCallback>(
        self->model_loaders_.size(), completion));
    for (const auto& loader : self->model_loaders_) loader->loadWithConditions(*conditionsCopy);
  });
}

std::vector<std::unique_ptr<VNRTranslateRapidResponse>> VNRTranslator::rapidResponses() const {
  std::vector<std::unique_ptr<VNRTranslateRapidResponse>> keepers;
  const auto& source = options_->sourceLanguage();
  const auto& target = options_->targetLanguage();
  auto context = context_.lock();
  if (source.has_value() && *source != VNRTranslateLanguageEnglish) {
    keepers.push_back(std::make_unique<VNRTranslateRapidResponse>(*source, true, context));
  }
  if (target.has_value() && *target != VNRTranslateLanguageEnglish) {
    keepers.push_back(std::make_unique<VNRTranslateRapidResponse>(*target, false, context));
  }
  return keepers;
}

bool VNRTranslator::loadDictionaryWithError(platform::ErrorPtr* error, int* dictionaryErrorCode) {
  const std::string source = EngineCode(options_->sourceLanguage());
  const std::string target = EngineCode(options_->targetLanguage());
  const auto keepers = rapidResponses();
  int result;
  const bool bridged = source != VNRTranslateLanguageEnglish && target != VNRTranslateLanguageEnglish;
  const size_t needed = bridged ? 2 : 1;
  if (source.empty() || target.empty() || source == target || dictionary_paths_.size() < needed ||
      keepers.size() < needed) {
    // Only a pair that needs packages is ever loaded.
    result = VNRTranslationEngineUnavailableResult;
  } else if (bridged) {
    service::DictSpec intoEnglish =
        MakeDictSpec(source, VNRTranslateLanguageEnglish, dictionary_paths_[0]);
    service::DictSpec outOfEnglish =
        MakeDictSpec(VNRTranslateLanguageEnglish, target, dictionary_paths_[1]);
    absl::MutexLock lock(&load_lock);
    const bool firstUpdated = keepers[0]->updateRapidResponseFiles();
    if (firstUpdated) keepers[0]->updateDictSpec(&intoEnglish);
    const bool secondUpdated = keepers[1]->updateRapidResponseFiles();
    if (secondUpdated) keepers[1]->updateDictSpec(&outOfEnglish);
    if (!firstUpdated || !secondUpdated) {
      logger_.logThrottledLoadEventWithStatus(
          ml_sdk::OnDeviceTranslationLogEvent::RAPID_RESPONSE_COULD_NOT_BE_WRITTEN);
    }
    result = dictionary_manager_->LoadDictionaryBridged(intoEnglish, outOfEnglish);
  } else {
    service::DictSpec spec = MakeDictSpec(source, target, dictionary_paths_[0]);
    absl::MutexLock lock(&load_lock);
    if (keepers[0]->updateRapidResponseFiles()) {
      keepers[0]->updateDictSpec(&spec);
    } else {
      logger_.logThrottledLoadEventWithStatus(
          ml_sdk::OnDeviceTranslationLogEvent::RAPID_RESPONSE_COULD_NOT_BE_WRITTEN);
    }
    result = dictionary_manager_->LoadDictionary(spec);
  }
  if (dictionaryErrorCode != nullptr) *dictionaryErrorCode = result;
  if (result == 0) return true;
  // Load results 1 and 8 both mean missing package files.
  if (result == 1 || result == 8) {
    vnr_saveInternalMLErrorWithDescription(kModelFilesNotFound, error);
  } else {
    vnr_saveInternalMLErrorWithDescription(kInternalModelError, error);
  }
  return false;
}

bool VNRTranslator::EngineResponse(const service::TranslateRequest& request,
                                   service::TranslateResponse* response, platform::ErrorPtr* error,
                                   int* translateResultStatusCode) {
  if (!is_dictionary_loaded_) {
    const double loadBeginTime = VNRSystemUptimeSeconds();
    const bool wasLoaded = false;
    platform::ErrorPtr loadError;
    int dictionaryErrorCode = 0;
    is_dictionary_loaded_ = loadDictionaryWithError(&loadError, &dictionaryErrorCode);
    logger_.logThrottledDictLoadEventWithOptions(*options_,
                                                 loadError != nullptr ? kErrorCodeUnknown : 0,
                                                 loadBeginTime, !wasLoaded, dictionaryErrorCode);
    if (!is_dictionary_loaded_) {
      if (error != nullptr) *error = loadError;
      return false;
    }
  }
  *response = dictionary_manager_->DoTranslate(request);
  const int result = response->result();
  if (result >= service::RESULT_ERROR_CORRUPTED) {
    vnr_saveInternalMLErrorWithDescription(kInternalModelError, error);
    if (translateResultStatusCode != nullptr) *translateResultStatusCode = result;
    return false;
  }
  // A text that is not UTF-8 must not pass as a silent non-answer.
  bool utf8 = UniLib::IsStructurallyValid(response->translation());
  for (const auto& item : response->lexicon_items().items()) {
    utf8 = utf8 && UniLib::IsStructurallyValid(item.part_of_speech());
    for (const std::string& translation : item.translations()) {
      utf8 = utf8 && UniLib::IsStructurallyValid(translation);
    }
  }
  if (!utf8) {
    vnr_saveInternalMLErrorWithDescription(kInternalModelError, error);
    return false;
  }
  return true;
}

absl::optional<std::string> VNRTranslator::translationForText(
    const absl::optional<std::string>& text, platform::ErrorPtr* error,
    int* translateResultStatusCode, const VNRTranslateTextOptions& textOptions,
    Notes* notes) {
  if (translateResultStatusCode != nullptr) *translateResultStatusCode = 0;
  if (!text.has_value()) {
    vnr_saveInvalidArgumentMLErrorWithDescription(kNoText, error);
    return absl::nullopt;
  }
  service::TranslateRequest request;
  request.set_text(*text);
  request.set_include_transliteration(false);
  request.set_include_lexicon_items(false);
  request.set_split_into_sentences(true);
  if (textOptions.interfaceString) request.set_interface_string(true);
  for (const std::string& flag : textOptions.formatFlags) request.add_format_flags(flag);
  for (const std::string& name : textOptions.keptNames) request.add_kept_names(name);
  service::TranslateResponse response;
  if (!EngineResponse(request, &response, error, translateResultStatusCode)) return absl::nullopt;
  if (notes != nullptr) {
    const auto& info = response.execution_info();
    *notes = Notes();
    if (!info.untranslated().empty()) {
      notes->notKept.push_back(translating::native_app::mergeddict::NoTranslationNote(
          std::vector<std::string>(info.untranslated().begin(), info.untranslated().end())));
    }
    notes->notKept.insert(notes->notKept.end(), info.unchecked().begin(), info.unchecked().end());
    notes->keptAsNames.assign(info.kept_undecided().begin(), info.kept_undecided().end());
  }
  return response.translation();
}

absl::optional<std::vector<VNRWordSense>> VNRTranslator::sensesForWord(const std::string& word,
                                                                      platform::ErrorPtr* error) {
  service::TranslateRequest request;
  request.set_text(word);
  request.set_include_transliteration(false);
  request.set_include_lexicon_items(true);
  request.set_split_into_sentences(false);
  service::TranslateResponse response;
  if (!EngineResponse(request, &response, error, nullptr)) return absl::nullopt;
  std::vector<VNRWordSense> senses;
  for (const auto& item : response.lexicon_items().items()) {
    senses.push_back(VNRWordSense{
        item.part_of_speech(),
        std::vector<std::string>(item.translations().begin(), item.translations().end())});
  }
  return senses;
}

void VNRTranslator::receiveModelLoadingDidCompleteNotification(
    const platform::Notification& notification) {
  if (notification.name != VNRTranslateModelLoadingDidCompleteNotification) return;
  if (notification.object == nullptr) {
    VNRLog(VNRLogLevelWarning, 21002,
           "Failed to receive model loading completion notification because model loader is "
           "nil.");
    return;
  }
  const auto* loader = static_cast<const VNRTranslateModelLoader*>(notification.object.get());
  platform::ErrorPtr error;
  auto it = notification.user_info.find(VNRTranslateModelLoadingErrorKey);
  if (it != notification.user_info.end()) {
    if (const auto* value = absl::any_cast<platform::ErrorPtr>(&it->second)) error = *value;
  }
  // Keeps the loader's identity alive while the work waits.
  std::shared_ptr<const void> keepLoader = notification.object;
  std::weak_ptr<VNRTranslator> weak = shared_from_this();
  translator_serial_queue_->Async([weak, loader, keepLoader, error] {
    auto self = weak.lock();
    if (self == nullptr) return;
    std::vector<std::shared_ptr<VNRPendingModelLoadCallback>> completed;
    for (const auto& callback : self->pending_model_load_callbacks_) {
      callback->loadDidCompleteForModelLoader(loader);
      if (error != nullptr || callback->haveAllModelLoadersCompleted()) {
        completed.push_back(callback);
        auto completion = callback->completion();
        VNRSafeDispatchOnMain([completion, error] { completion(error); });
      }
    }
    auto& pending = self->pending_model_load_callbacks_;
    for (const auto& callback : completed) {
      pending.erase(std::find(pending.begin(), pending.end(), callback));
    }
  });
}
