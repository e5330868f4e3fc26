// The language picker as headless view models: a list of every supported
// language by English name, each row with a button that downloads, stops
// waiting for, or deletes the language's model, and a tap that localises
// the current interface into a language whose model is on the device. Two
// hosts for view-based applications: a view that embeds the list and a
// controller that shows it and closes on the first choice. Main thread
// only.
#ifndef INTERFACE_LANGUAGE_PICKER_H_
#define INTERFACE_LANGUAGE_PICKER_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "interface/localization_options.h"
#include "interface/localization_types.h"
#include "platform/ui/observable.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"
#include "translate/vnr_translate_language.h"

namespace platform {
class Progress;
}  // namespace platform

inline constexpr char LanguageCellDownloadImage[] = "arrow.down.circle";
inline constexpr char LanguageCellDeleteImage[] = "trash";

// Follows one row's download. Made with std::make_shared (its progress
// observation refers back to it weakly).
class DownloadProgressObservable
    : public std::enable_shared_from_this<DownloadProgressObservable> {
 public:
  // The model counts as completed when it is on the device now.
  explicit DownloadProgressObservable(VNRTranslateLanguage language);
  ~DownloadProgressObservable();
  DownloadProgressObservable(const DownloadProgressObservable&) = delete;
  DownloadProgressObservable& operator=(const DownloadProgressObservable&) = delete;

  const std::shared_ptr<platform::Progress>& progress() const { return progress_; }
  // Stores the progress and observes its "finished" in place of the
  // earlier one.
  void setProgress(std::shared_ptr<platform::Progress> progress);
  bool hasCompletionObservation() const { return observed_progress_.lock() != nullptr; }
  platform::ui::Published<bool>& isCompleted() { return is_completed_; }
  bool toDelete() const { return to_delete_; }
  void setToDelete(bool value) { to_delete_ = value; }
  const VNRTranslateLanguage& language() const { return language_; }
  bool isDownloadCompleted() const { return is_download_completed_; }
  void setIsDownloadCompleted(bool value) { is_download_completed_ = value; }
  platform::ui::ObservableObjectPublisher& objectWillChange() { return object_will_change_; }

 private:
  void StopObserving();
  // Main queue: one change of the observed progress's "finished".
  void CompletionHandler(bool finished);

  std::shared_ptr<platform::Progress> progress_;
  std::weak_ptr<platform::Progress> observed_progress_;
  int64_t observation_token_ = 0;
  platform::ui::Published<bool> is_completed_;
  bool to_delete_ = false;
  const VNRTranslateLanguage language_;
  bool is_download_completed_ = false;
  platform::ui::ObservableObjectPublisher object_will_change_;
};

// The list's state that its rows write.
class LanguageListState {
 public:
  using Action = std::function<void(const VNRTranslateLanguage& language)>;

  explicit LanguageListState(Action onLanguageChosenAction)
      : on_language_chosen_action_(std::move(onLanguageChosenAction)) {}

  const VNRTranslateLanguage& chosenLanguage() const { return chosen_language_; }
  void setChosenLanguage(VNRTranslateLanguage language) { chosen_language_ = std::move(language); }
  bool hasChosenLanguage() const { return has_chosen_language_; }
  // Turning true runs the action once with the chosen language.
  void setHasChosenLanguage(bool value);

 private:
  VNRTranslateLanguage chosen_language_ = VNRTranslateLanguageEnglish;
  bool has_chosen_language_ = false;
  Action on_language_chosen_action_;
};

// One row: the language's English name, a tap on the row, and a button.
class LanguageCellView : public std::enable_shared_from_this<LanguageCellView> {
 public:
  struct Body {
    std::string nameText;
    // "arrow.down.circle" or "trash"; empty while the button shows a
    // progress spinner.
    std::string buttonImage;
    bool showsProgressView = false;
  };

  // Made by the list only.
  static std::shared_ptr<LanguageCellView> make(
      VNRTranslateLanguage language, std::shared_ptr<DownloadProgressObservable> downloadProgress,
      std::shared_ptr<LanguageListState> list, LocalizationOptions localizationOptions);
  ~LanguageCellView();
  LanguageCellView(const LanguageCellView&) = delete;
  LanguageCellView& operator=(const LanguageCellView&) = delete;

  const VNRTranslateLanguage& language() const { return language_; }
  DownloadStatus downloadStatus() const { return download_status_; }
  const std::shared_ptr<DownloadProgressObservable>& downloadProgress() const {
    return download_progress_;
  }
  LocalizationOptions localizationOptions() const { return localization_options_; }

  Body body() const;
  // A tap on the row outside the button.
  void tap();
  void tapButton();

 private:
  LanguageCellView(VNRTranslateLanguage language,
                   std::shared_ptr<DownloadProgressObservable> downloadProgress,
                   std::shared_ptr<LanguageListState> list, LocalizationOptions options);

  const VNRTranslateLanguage language_;
  DownloadStatus download_status_ = DownloadStatus::none;
  const std::shared_ptr<DownloadProgressObservable> download_progress_;
  const std::shared_ptr<LanguageListState> list_;
  const LocalizationOptions localization_options_;
  int64_t completed_subscription_ = 0;
};

class LanguageListView {
 public:
  using Action = LanguageListState::Action;

  LanguageListView(LocalizationOptions options, Action onLanguageChosenAction);

  LocalizationOptions localizationOptions() const { return localization_options_; }
  const VNRTranslateLanguage& chosenLanguage() const { return state_->chosenLanguage(); }
  bool hasChosenLanguage() const { return state_->hasChosenLanguage(); }

  // The rows in the order of the English names. A row, with its state and
  // its download's progress, lives as long as the list.
  std::vector<std::shared_ptr<LanguageCellView>> body();

 private:
  const LocalizationOptions localization_options_;
  const std::shared_ptr<LanguageListState> state_;
  std::map<VNRTranslateLanguage, std::shared_ptr<LanguageCellView>> cells_;
};

// A view that embeds the list, filling its bounds.
class UILanguageListView : public platform::ui::UIView {
 public:
  using HostingController = platform::ui::UIHostingController<LanguageListView>;

  // Set up with setUpList once held by a shared pointer.
  UILanguageListView(platform::ui::CGRect frame,
                     const std::shared_ptr<platform::ui::UIViewController>& viewController);
  // As from an interface archive: no hosting controller, options `all`, no
  // action, set up.
  static std::shared_ptr<UILanguageListView> fromCoder();

  std::shared_ptr<platform::ui::UIViewController> viewController() const {
    return view_controller_.lock();
  }
  // Kept for as long as this view shows its list.
  const std::shared_ptr<HostingController>& hostingController() const {
    return hosting_controller_;
  }
  // Embeds a new list, in place of an earlier one.
  void setUpList(LocalizationOptions options, LanguageListView::Action onLanguageChosenAction);

 private:
  // Weak: the controller's view holds this view.
  std::weak_ptr<platform::ui::UIViewController> view_controller_;
  std::shared_ptr<HostingController> hosting_controller_;
};

// Shows the list over its view and closes itself on the first choice.
class UILanguagePickViewController : public platform::ui::UIViewController {
 protected:
  void viewDidLoad() override;
};

#endif  // INTERFACE_LANGUAGE_PICKER_H_
