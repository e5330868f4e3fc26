// The public translator: one (source, target) pair within one context. It
// loads the pair's packages into its own engine on first use (through
// English for two non-English languages), answers every call on the main
// queue, and turns its model loaders' completion notifications into the
// completion of download requests. Translators are cached per (context
// name, pair) while somebody holds them.
#ifndef TRANSLATE_VNR_TRANSLATOR_H_
#define TRANSLATE_VNR_TRANSLATOR_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "absl/types/optional.h"
#include "platform/dispatch/dispatch.h"
#include "platform/errors/error.h"
#include "platform/notifications/notification_center.h"
#include "translate/vnr_translator_logger.h"
#include "translate/vnr_translator_options.h"

class VNRContext;
class VNRModelDownloadConditions;
class VNRNLAnalyticsLogger;
class VNRTranslateModelLoader;
class VNRTranslateRapidResponse;
class VNRTranslationEngine;
namespace translating::offline::service {
class TranslateRequest;
class TranslateResponse;
}  // namespace translating::offline::service

inline constexpr char VNRTranslatorSerialQueueLabel[] =
    "com.quillon.emberlyml.naturalLanguage.translator.translation";

// One part of speech of a word the package knows, with the translations it
// gives for it.
struct VNRWordSense {
  std::string partOfSpeech;  // "noun", "verb", ...; empty where the package does not say
  std::vector<std::string> translations;

  friend bool operator==(const VNRWordSense& a, const VNRWordSense& b) {
    return a.partOfSpeech == b.partOfSpeech && a.translations == b.translations;
  }
};

// Where a text to translate comes from. Running text (the default) is read
// by the translator's own rules; an application's interface string (a
// control's text, a catalogue entry) has its accelerator mark read
// wherever it stands as one, and the gettext flags of its catalogue entry
// ("c-format", "python-brace-format", "no-c-format") decide which of its
// directives are placeholders that pass through as written.
struct VNRTranslateTextOptions {
  bool interfaceString = false;
  std::vector<std::string> formatFlags;
  // Names kept as written wherever they stand (a catalogue's project name).
  std::vector<std::string> keptNames;
};

// One download request waiting for its model loaders.
class VNRPendingModelLoadCallback {
 public:
  using Completion = std::function<void(platform::ErrorPtr error)>;

  VNRPendingModelLoadCallback(size_t expectedModelLoadersCount, Completion completion);

  size_t expectedModelLoadersCount() const { return expected_model_loaders_count_; }
  const Completion& completion() const { return completion_; }
  const std::set<const VNRTranslateModelLoader*>& completedModelLoaders() const {
    return completed_model_loaders_;
  }
  bool haveAllModelLoadersCompleted() const;
  // A loader that reports twice counts once.
  void loadDidCompleteForModelLoader(const VNRTranslateModelLoader* modelLoader);

 private:
  size_t expected_model_loaders_count_;
  Completion completion_;
  std::set<const VNRTranslateModelLoader*> completed_model_loaders_;
};

class VNRTranslator : public std::enable_shared_from_this<VNRTranslator> {
 public:
  using TranslateCompletion =
      std::function<void(absl::optional<std::string> translatedText, platform::ErrorPtr error)>;
  // What a translation did not keep of its source, in the words of
  // lingoweave-translate's report of the line.
  struct Notes {
    // One note each: the words copied through ("no translation for
    // \"flurbish\""), then the check's findings ("the statement came out
    // as a command"); none where it kept all.
    std::vector<std::string> notKept;
    // Words kept as written only because nothing showed whether they are a
    // name or words to translate ("Paper Moon"), in text order.
    std::vector<std::string> keptAsNames;
  };
  // As TranslateCompletion, with the translation's notes.
  using NotedTranslateCompletion = std::function<void(
      absl::optional<std::string> translatedText, Notes notes, platform::ErrorPtr error)>;
  using DownloadCompletion = std::function<void(platform::ErrorPtr error)>;
  using LookUpCompletion =
      std::function<void(std::vector<VNRWordSense> senses, platform::ErrorPtr error)>;

  // Once for the class (on first use of any class operation): the Unicode
  // data directory, then the instance table.
  static void initialize();
  // Once per process: ICU's data directory is the framework's resource
  // directory joined with "VantorTranslate_resource.bundle".
  static void setIcuDataDirectory();

  // The default context, its Tallyhub transport and a language-feature
  // logger (SDK version "2.2.0", logger type 2). Throws VNRException
  // "VNRInvalidOptions" for absent options.
  static std::shared_ptr<VNRTranslator> translatorWithOptions(
      const std::shared_ptr<VNRTranslatorOptions>& options);
  // The cached translator for (context name, options), else a new one.
  // Throws VNRException "VNRInvalidOptions" for absent options.
  static std::shared_ptr<VNRTranslator> translatorForContext(
      const std::shared_ptr<VNRContext>& context,
      const std::shared_ptr<VNRTranslatorOptions>& options,
      const std::shared_ptr<VNRNLAnalyticsLogger>& logger);
  // "<context name>|<options description>".
  static std::string keyForContext(const std::shared_ptr<VNRContext>& context,
                                   const VNRTranslatorOptions& options);
  // The source's loader, then the target's; none for "en", none for an
  // absent code, none at all for a same-language pair.
  static std::vector<std::shared_ptr<VNRTranslateModelLoader>> modelLoadersFromOptions(
      const VNRTranslatorOptions& options, const std::shared_ptr<VNRContext>& context,
      const std::shared_ptr<VNRNLAnalyticsLogger>& logger);
  static std::vector<std::string> dictionaryPathsFromModelLoaders(
      const std::vector<std::shared_ptr<VNRTranslateModelLoader>>& modelLoaders);
  static std::string translateRootDirectoryURL();

  // The constructor: logger, engine, serial queue, loaders, their
  // notifications, and the creation event.
  static std::shared_ptr<VNRTranslator> initWithContext(
      const std::shared_ptr<VNRContext>& context,
      const std::shared_ptr<VNRTranslatorOptions>& options,
      const std::shared_ptr<VNRNLAnalyticsLogger>& logger);
  ~VNRTranslator();
  VNRTranslator(const VNRTranslator&) = delete;
  VNRTranslator& operator=(const VNRTranslator&) = delete;

  // The completion runs once, on the main queue (at once for the answers
  // given on the calling main thread). The text is never logged.
  void translateText(const absl::optional<std::string>& text, TranslateCompletion completion);
  // As above, for a text read as `textOptions` say.
  void translateText(const absl::optional<std::string>& text,
                     const VNRTranslateTextOptions& textOptions, TranslateCompletion completion);
  // As above, the completion told what the translation did not keep.
  void translateText(const absl::optional<std::string>& text,
                     const VNRTranslateTextOptions& textOptions,
                     NotedTranslateCompletion completion);
  // The package's senses of one word as written, by part of speech: none
  // for a word it does not know, for a text of several words, for a pair
  // through English (the engine keeps no senses across the bridge) and for
  // a same-language pair. Errors and threading as translateText.
  void lookUpWord(const std::string& word, LookUpCompletion completion);
  void downloadModelIfNeededWithCompletion(DownloadCompletion completion);
  // Absent conditions are an invalid-argument error.
  void downloadModelIfNeededWithConditions(
      const std::shared_ptr<VNRModelDownloadConditions>& conditions,
      DownloadCompletion completion);

  // Serial queue only. Loads the pair's packages; false with an error
  // otherwise. The engine's load result goes to *dictionaryErrorCode.
  bool loadDictionaryWithError(platform::ErrorPtr* error, int* dictionaryErrorCode);
  // Serial queue only. Loads first when needed; *translateResultStatusCode
  // is the engine result of a failed translation, else 0. `notes`, if
  // given, get what the engine says the translation did not keep.
  absl::optional<std::string> translationForText(const absl::optional<std::string>& text,
                                                 platform::ErrorPtr* error,
                                                 int* translateResultStatusCode,
                                                 const VNRTranslateTextOptions& textOptions = {},
                                                 Notes* notes = nullptr);
  // Serial queue only. As translationForText, for lookUpWord.
  absl::optional<std::vector<VNRWordSense>> sensesForWord(const std::string& word,
                                                          platform::ErrorPtr* error);
  void receiveModelLoadingDidCompleteNotification(const platform::Notification& notification);
  // The override-rule keepers: into English for a non-English source, out
  // of English for a non-English target.
  std::vector<std::unique_ptr<VNRTranslateRapidResponse>> rapidResponses() const;

  bool isDictionaryLoaded() const { return is_dictionary_loaded_; }
  std::shared_ptr<VNRContext> context() const { return context_.lock(); }
  const VNRTranslatorOptions& options() const { return *options_; }
  VNRTranslatorLogger& logger() { return logger_; }
  const std::shared_ptr<platform::dispatch::Queue>& translatorSerialQueue() const {
    return translator_serial_queue_;
  }
  const std::vector<std::string>& dictionaryPaths() const { return dictionary_paths_; }
  const std::vector<std::shared_ptr<VNRTranslateModelLoader>>& modelLoaders() const {
    return model_loaders_;
  }
  // Serial queue only.
  const std::vector<std::shared_ptr<VNRPendingModelLoadCallback>>& pendingModelLoadCallbacks()
      const {
    return pending_model_load_callbacks_;
  }

 private:
  VNRTranslator(const std::shared_ptr<VNRContext>& context,
                std::shared_ptr<VNRTranslatorOptions> options,
                const std::shared_ptr<VNRNLAnalyticsLogger>& logger);
  bool IsSameLanguagePair() const;
  // Serial queue only: loads first when needed, then asks the engine; none,
  // with the error, when either failed or the engine's answer is not UTF-8.
  bool EngineResponse(const translating::offline::service::TranslateRequest& request,
                      translating::offline::service::TranslateResponse* response,
                      platform::ErrorPtr* error, int* translateResultStatusCode);

  std::unique_ptr<VNRTranslationEngine> dictionary_manager_;
  bool is_dictionary_loaded_;
  std::weak_ptr<VNRContext> context_;
  std::shared_ptr<VNRTranslatorOptions> options_;
  VNRTranslatorLogger logger_;
  std::shared_ptr<platform::dispatch::Queue> translator_serial_queue_;
  std::vector<std::string> dictionary_paths_;
  std::vector<std::shared_ptr<VNRTranslateModelLoader>> model_loaders_;
  std::vector<std::shared_ptr<VNRPendingModelLoadCallback>> pending_model_load_callbacks_;
  std::vector<int64_t> observer_tokens_;
};

#endif  // TRANSLATE_VNR_TRANSLATOR_H_
