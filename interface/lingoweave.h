// The object an application talks to: translates one string for a pair of
// languages, and localises the texts of a view controller's direct
// subviews in place, each as the translator writes it, fitted to the text
// it replaces only in its first letter's case and closing punctuation
// (interface/translation_form.h). Before a localisation it checks that
// both languages' models are on the device and otherwise asks, in an
// alert, to download the missing ones, localising again once the downloads
// have ended. Labels, buttons and text fields it translated are observed,
// and a text the application changes later is translated again. A
// translation that would lose, add or change a format placeholder or tag
// of its source is never written: the control keeps its source text, and
// `reasonLeftUntranslated` says why. Main thread only, except the download
// handlers.
#ifndef INTERFACE_LINGOWEAVE_H_
#define INTERFACE_LINGOWEAVE_H_

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/optional.h"
#include "interface/localization_options.h"
#include "interface/localization_types.h"
#include "platform/dispatch/dispatch.h"
#include "platform/errors/error.h"
#include "platform/ui/view.h"
#include "translate/vnr_translate_language.h"

namespace platform {
struct Notification;
namespace ui {
class UIViewController;
}  // namespace ui
}  // namespace platform

inline constexpr char LingoweaveDownloadAlertTitle[] = "Download needed";
inline constexpr char LingoweaveDownloadAlertMessage[] =
    "The missing language models need to be downloaded";
inline constexpr char LingoweaveDownloadFailedLine[] = "Couldn't download language";

// Made with std::make_shared (it observes controls and is reached weakly by
// its asynchronous blocks).
class Lingoweave : public platform::ui::KeyValueObserver,
                   public std::enable_shared_from_this<Lingoweave> {
 public:
  using TranslateCompletion =
      std::function<void(absl::optional<std::string> translatedText, platform::ErrorPtr error)>;

  // Made on first use.
  static std::shared_ptr<Lingoweave> shared();
  static void setShared(std::shared_ptr<Lingoweave> localiser);

  // Empty cache, pair "en" → "uk", no controller.
  Lingoweave();
  ~Lingoweave() override;
  Lingoweave(const Lingoweave&) = delete;
  Lingoweave& operator=(const Lingoweave&) = delete;

  // One record per ordered pair, in order of creation; never shrinks.
  const std::vector<std::shared_ptr<DetailedTranslator>>& translators() const {
    return translators_;
  }
  const VNRTranslateLanguage& currentSourceLanguage() const { return current_source_language_; }
  void setCurrentSourceLanguage(VNRTranslateLanguage language) {
    current_source_language_ = std::move(language);
  }
  const VNRTranslateLanguage& currentTargetLanguage() const { return current_target_language_; }
  void setCurrentTargetLanguage(VNRTranslateLanguage language) {
    current_target_language_ = std::move(language);
  }
  const std::shared_ptr<platform::ui::UIViewController>& currentViewControllerToLocalize() const {
    return current_view_controller_to_localize_;
  }
  void setCurrentViewControllerToLocalize(
      std::shared_ptr<platform::ui::UIViewController> controller) {
    current_view_controller_to_localize_ = std::move(controller);
  }
  // The gettext flags of the texts this object's next walks localise
  // ("c-format", "python-brace-format", "no-c-format"); empty: none. Every
  // control text it translates goes to the translator as an interface
  // string with these flags, and the write-back check reads its
  // placeholders by them.
  void setFormatFlags(std::vector<std::string> flags) { format_flags_ = std::move(flags); }
  const std::vector<std::string>& formatFlags() const { return format_flags_; }
  // Names the next walks keep as written wherever they stand as a word of
  // a control's text (a catalogue's project name); empty: none.
  void setKeptNames(std::vector<std::string> names) { kept_names_ = std::move(names); }
  const std::vector<std::string>& keptNames() const { return kept_names_; }
  // Counts the downloads that the download alert started.
  platform::dispatch::Group& dispatchGroup() { return dispatch_group_; }
  // Counts the control texts whose translation this object asked for and
  // has not yet written back (or given up, on an error): empty again once
  // a walk's texts are all in place.
  platform::dispatch::Group& writeBackGroup() { return write_back_group_; }

  // Translates with this object's translator for the pair. The completion
  // runs once, on the main queue, with (text, none) or (none, the error,
  // which may be absent).
  void translate(const VNRTranslateLanguage& from, const VNRTranslateLanguage& to,
                 const std::string& text, TranslateCompletion completion);
  // Stores the controller and returns this object, for chaining.
  std::shared_ptr<Lingoweave> setViewControllerToLocalize(
      std::shared_ptr<platform::ui::UIViewController> controller);
  // Does nothing without a controller; else the model check.
  void localizeInterface(const VNRTranslateLanguage& from, const VNRTranslateLanguage& to,
                         LocalizationOptions options);
  // The model check (also run by the language picker): the walk when both
  // models are on the device, else the download alert.
  void localizeInterfaceIfModelsDownloaded(
      const VNRTranslateLanguage& from, const VNRTranslateLanguage& to,
      LocalizationOptions options,
      const std::shared_ptr<platform::ui::UIViewController>& controller);

  // A download of the notification's translate model has ended: ends one
  // download that this object's alert started for that language, if any.
  void handleDownloadLanguageSuccess(const platform::Notification& notification);
  // Prints "Couldn't download language", then as the success handler.
  void handleDownloadLanguageFailed(const platform::Notification& notification);

  // Translates a label, button or text field again when its "text"
  // changes, unless the new text is the one this object wrote last.
  void observeValue(const absl::optional<std::string>& keyPath,
                    const std::shared_ptr<platform::ui::UIView>& object,
                    const platform::ui::KeyValueChange& change, void* context) override;

  // Why a walk over `controller` with `options` leaves `control` in the
  // source language, in a few words ("the user edits it"); none where it
  // translates the control's text. Beside what the walk skips, this names
  // the texts whose last translation by the shared localiser was held back
  // (a broken placeholder, a failed translation).
  static absl::optional<std::string> reasonLeftUntranslated(
      const platform::ui::UIView& control, platform::ui::UIViewController& controller,
      LocalizationOptions options);

  // Why this object's last translation of the control's text (or of some
  // of its items) was not written back, "segment 2: ..." for an item;
  // none when every one was.
  absl::optional<std::string> keptSourceReason(const platform::ui::UIView& control) const;
  // What this object's last translations of the control's texts that were
  // written back did not keep of their sources, as the engine noted it
  // ("the statement came out as a command"; "segment 2: ..." for an item);
  // none where they kept all.
  absl::optional<std::string> notKeptOfSource(const platform::ui::UIView& control) const;
  // The words those translations kept as written only because nothing
  // showed whether they are names ("Paper Moon"), each once, in the order
  // of the items; none where there were none.
  std::vector<std::string> keptAsNamesOfSource(const platform::ui::UIView& control) const;

  // The cached translator record for the pair, made on a miss.
  std::shared_ptr<DetailedTranslator> translatorFor(const VNRTranslateLanguage& from,
                                                    const VNRTranslateLanguage& to);

 private:
  using WriteBack = std::function<void(const std::string& translation)>;

  // Where a translated text is shown: a control's own text, or one of a
  // toolbar's items or a segmented control's segments (from 0).
  static constexpr int kOwnText = -1;
  struct TextPlace {
    std::weak_ptr<platform::ui::UIView> control;
    int item = kOwnText;
  };

  void PresentDownloadAlert(const DownloadError& error, const VNRTranslateLanguage& from,
                            const VNRTranslateLanguage& to, LocalizationOptions options);
  void DownloadAndRetry(const DownloadError& error, const VNRTranslateLanguage& from,
                        const VNRTranslateLanguage& to, LocalizationOptions options);
  void EndPendingDownload(const platform::Notification& notification);
  void Walk(const VNRTranslateLanguage& from, const VNRTranslateLanguage& to,
            LocalizationOptions options,
            const std::shared_ptr<platform::ui::UIViewController>& controller);
  // Translates with the shared object's translator; `writeBack` runs on the
  // main queue with the translation in the text's form when one came back
  // and keeps the text's placeholders and tags. Otherwise the reason is
  // recorded for `place`. Counted in the write-back group until then.
  void TranslateThenWriteBack(const VNRTranslateLanguage& from, const VNRTranslateLanguage& to,
                              const std::string& text, TextPlace place, WriteBack writeBack);
  // Every translated control text passes here: runs `writeBack` with the
  // translation in the source's form, after asking the package whether a
  // capital that the source's lower case would undo is a noun's where the
  // target language capitalises nouns. Main queue.
  static void WriteBackInSourceForm(const VNRTranslateLanguage& from,
                                    const VNRTranslateLanguage& to, const std::string& source,
                                    const std::string& translation,
                                    const std::vector<std::string>& keptNames,
                                    WriteBack writeBack);
  void TranslateObserved(const VNRTranslateLanguage& from, const VNRTranslateLanguage& to,
                         const std::shared_ptr<platform::ui::UIView>& control,
                         const std::string& text);
  void StartObserving(const std::shared_ptr<platform::ui::UIView>& control);
  void RememberWrittenText(const std::shared_ptr<platform::ui::UIView>& control,
                           const std::string& text);
  bool IsOwnWriteBack(const platform::ui::UIView* control, const std::string& text) const;
  // Records why the text at `place` keeps its source, or with none that it
  // was written, what its translation did not keep and the words it kept
  // as names undecided.
  void RecordKeptSource(const TextPlace& place, absl::optional<std::string> reason,
                        std::vector<std::string> notKept, std::vector<std::string> keptAsNames);

  std::vector<std::shared_ptr<DetailedTranslator>> translators_;
  VNRTranslateLanguage current_source_language_;
  VNRTranslateLanguage current_target_language_;
  std::shared_ptr<platform::ui::UIViewController> current_view_controller_to_localize_;
  std::vector<std::string> format_flags_;
  std::vector<std::string> kept_names_;
  platform::dispatch::Group dispatch_group_;
  platform::dispatch::Group write_back_group_;

  // The languages of the downloads the alert started and that have not
  // ended; one group count each.
  mutable absl::Mutex pending_mutex_;
  std::vector<absl::optional<VNRTranslateLanguage>> pending_downloads_ ABSL_GUARDED_BY(pending_mutex_);

  struct ControlRecord {
    std::weak_ptr<platform::ui::UIView> control;
    // The text this object wrote into an observed control last.
    absl::optional<std::string> writtenText;
    // By item (kOwnText for the control's own text), why its last
    // translation was held back.
    std::map<int, std::string> keptSourceReasons;
    // By item, what its last translation written back did not keep.
    std::map<int, std::string> notKept;
    // By item, the words that translation kept as names undecided.
    std::map<int, std::vector<std::string>> keptAsNames;
  };
  // The notes of a record's map by item, "item 2: " before an item's.
  absl::optional<std::string> NotesByItem(const platform::ui::UIView& control,
                                          std::map<int, std::string> ControlRecord::*notes) const;
  // The record of a live control, made on first use.
  ControlRecord& RecordOf(const std::shared_ptr<platform::ui::UIView>& control);
  // Per control this object translated.
  std::map<const platform::ui::UIView*, ControlRecord> control_records_;
  static constexpr size_t kFewRecords = 16;
  size_t records_after_sweep_ = kFewRecords;
};

#endif  // INTERFACE_LINGOWEAVE_H_
