#include "interface/language_picker.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "interface/language_manager.h"
#include "interface/lingoweave.h"
#include "platform/dispatch/dispatch.h"
#include "platform/progress/progress.h"
#include "sdk_common/vnr_common.h"
#include "sdk_common/vnr_model_manager.h"
#include "translate/vnr_translator_options.h"

namespace {

void DeleteModel(const VNRTranslateLanguage& language) {
  const auto& modelManager = LanguageManager::shared().modelManager();
  if (modelManager == nullptr) return;
  modelManager->deleteDownloadedModel(
      VNRTranslateRemoteModel::translateRemoteModelWithLanguage(language),
      [](platform::ErrorPtr) {});
}

}  // namespace

DownloadProgressObservable::DownloadProgressObservable(VNRTranslateLanguage language)
    : progress_(std::make_shared<platform::Progress>()),
      is_completed_(LanguageManager::shared().isDownloaded(language)),
      language_(std::move(language)) {}

DownloadProgressObservable::~DownloadProgressObservable() { StopObserving(); }

void DownloadProgressObservable::StopObserving() {
  if (auto observed = observed_progress_.lock()) observed->RemoveFinishedObserver(observation_token_);
  observed_progress_.reset();
  observation_token_ = 0;
}

void DownloadProgressObservable::setProgress(std::shared_ptr<platform::Progress> progress) {
  StopObserving();
  progress_ = std::move(progress);
  if (progress_ == nullptr) return;
  std::weak_ptr<DownloadProgressObservable> weak = weak_from_this();
  observed_progress_ = progress_;
  // The end is handled once, whether the observer or the check below sees
  // it first.
  auto endSeen = std::make_shared<std::atomic<bool>>(false);
  // Reported on the thread that finished the progress; the published
  // changes are made on the main queue.
  observation_token_ = progress_->AddFinishedObserver([weak, endSeen](bool finished) {
    if (finished) {
      if (endSeen->exchange(true)) return;
    } else {
      endSeen->store(false);
    }
    VNRSafeDispatchOnMain([weak, finished] {
      if (auto self = weak.lock()) self->CompletionHandler(finished);
    });
  });
  // A download that needs nothing (English) has ended before its progress
  // arrives here; no later change would ever leave the spinner.
  if (progress_->is_finished() && !endSeen->exchange(true)) {
    std::weak_ptr<platform::Progress> ended = progress_;
    platform::dispatch::MainQueue()->Async([weak, ended] {
      auto self = weak.lock();
      auto progress = ended.lock();
      if (self != nullptr && progress != nullptr && self->progress_ == progress) {
        self->CompletionHandler(true);
      }
    });
  }
}

void DownloadProgressObservable::CompletionHandler(bool finished) {
  object_will_change_.send();
  if (to_delete_) {
    is_completed_.set(false);
    DeleteModel(language_);
    to_delete_ = false;
    return;
  }
  // A finished download whose model is not on the device has failed.
  is_completed_.set(finished && LanguageManager::shared().isDownloaded(language_));
  is_download_completed_ = finished;
}

void LanguageListState::setHasChosenLanguage(bool value) {
  const bool changed = value != has_chosen_language_;
  has_chosen_language_ = value;
  if (changed && value && on_language_chosen_action_) on_language_chosen_action_(chosen_language_);
}

std::shared_ptr<LanguageCellView> LanguageCellView::make(
    VNRTranslateLanguage language, std::shared_ptr<DownloadProgressObservable> downloadProgress,
    std::shared_ptr<LanguageListState> list, LocalizationOptions localizationOptions) {
  std::shared_ptr<LanguageCellView> cell(new LanguageCellView(
      std::move(language), std::move(downloadProgress), std::move(list), localizationOptions));
  std::weak_ptr<LanguageCellView> weak = cell;
  cell->completed_subscription_ = cell->download_progress_->isCompleted().sink([weak](bool done) {
    auto self = weak.lock();
    if (self == nullptr) return;
    if (done) {
      self->download_status_ = DownloadStatus::downloaded;
    } else if (self->download_status_ == DownloadStatus::inProgress) {
      self->download_status_ = DownloadStatus::none;  // the download failed
    }
  });
  return cell;
}

LanguageCellView::LanguageCellView(VNRTranslateLanguage language,
                                   std::shared_ptr<DownloadProgressObservable> downloadProgress,
                                   std::shared_ptr<LanguageListState> list,
                                   LocalizationOptions options)
    : language_(std::move(language)),
      download_progress_(std::move(downloadProgress)),
      list_(std::move(list)),
      localization_options_(options) {}

LanguageCellView::~LanguageCellView() {
  download_progress_->isCompleted().cancel(completed_subscription_);
}

LanguageCellView::Body LanguageCellView::body() const {
  Body body;
  body.nameText = LanguageManager::name(language_);
  switch (download_status_) {
    case DownloadStatus::none:
      body.buttonImage = LanguageCellDownloadImage;
      break;
    case DownloadStatus::inProgress:
      body.showsProgressView = true;
      break;
    case DownloadStatus::downloaded:
      body.buttonImage = LanguageCellDeleteImage;
      break;
  }
  return body;
}

void LanguageCellView::tap() {
  if (!LanguageManager::shared().isDownloaded(language_)) return;
  const auto localiser = Lingoweave::shared();
  if (language_ == localiser->currentTargetLanguage()) return;
  if (const auto controller = localiser->currentViewControllerToLocalize()) {
    // From the language the interface shows now into the chosen one.
    const VNRTranslateLanguage shown = localiser->currentTargetLanguage();
    localiser->localizeInterfaceIfModelsDownloaded(shown, language_, localization_options_,
                                                   controller);
  }
  list_->setChosenLanguage(language_);
  list_->setHasChosenLanguage(true);
}

void LanguageCellView::tapButton() {
  switch (download_status_) {
    case DownloadStatus::none:
      download_progress_->setProgress(LanguageManager::shared().download(language_));
      download_status_ = DownloadStatus::inProgress;
      break;
    case DownloadStatus::inProgress:
      // The download goes on; its model is deleted when it finishes.
      download_progress_->setToDelete(true);
      download_status_ = DownloadStatus::none;
      break;
    case DownloadStatus::downloaded:
      DeleteModel(language_);
      download_status_ = DownloadStatus::none;
      break;
  }
}

LanguageListView::LanguageListView(LocalizationOptions options, Action onLanguageChosenAction)
    : localization_options_(options),
      state_(std::make_shared<LanguageListState>(std::move(onLanguageChosenAction))) {}

std::vector<std::shared_ptr<LanguageCellView>> LanguageListView::body() {
  std::vector<VNRTranslateLanguage> languages;
  for (const VNRTranslateLanguage& language : VNRTranslateAllLanguages()) {
    languages.push_back(language);
  }
  std::sort(languages.begin(), languages.end(),
            [](const VNRTranslateLanguage& a, const VNRTranslateLanguage& b) {
              return LanguageManager::name(a) < LanguageManager::name(b);
            });
  std::vector<std::shared_ptr<LanguageCellView>> rows;
  for (const VNRTranslateLanguage& language : languages) {
    auto& cell = cells_[language];
    if (cell == nullptr) {
      cell = LanguageCellView::make(language,
                                    std::make_shared<DownloadProgressObservable>(language),
                                    state_, localization_options_);
    }
    rows.push_back(cell);
  }
  return rows;
}

UILanguageListView::UILanguageListView(
    platform::ui::CGRect frame,
    const std::shared_ptr<platform::ui::UIViewController>& viewController)
    : UIView(frame), view_controller_(viewController) {}

std::shared_ptr<UILanguageListView> UILanguageListView::fromCoder() {
  auto view = std::make_shared<UILanguageListView>(platform::ui::CGRect{}, nullptr);
  view->setUpList(LocalizationOptions::all, nullptr);
  return view;
}

void UILanguageListView::setUpList(LocalizationOptions options,
                                   LanguageListView::Action onLanguageChosenAction) {
  using platform::ui::LayoutAttribute;
  using platform::ui::NSLayoutConstraint;
  if (hosting_controller_ != nullptr) hosting_controller_->view()->removeFromSuperview();
  auto list = std::make_shared<LanguageListView>(options, std::move(onLanguageChosenAction));
  auto hosting = std::make_shared<HostingController>(std::move(list));
  const auto hostingView = hosting->view();
  hostingView->setTranslatesAutoresizingMaskIntoConstraints(false);
  addSubview(hostingView);
  const auto self = shared_from_this();
  NSLayoutConstraint::activate({
      NSLayoutConstraint::equal(hostingView, LayoutAttribute::leading, self,
                                LayoutAttribute::leading),
      NSLayoutConstraint::equal(hostingView, LayoutAttribute::top, self, LayoutAttribute::top),
      NSLayoutConstraint::equal(hostingView, LayoutAttribute::trailing, self,
                                LayoutAttribute::trailing),
      NSLayoutConstraint::equal(hostingView, LayoutAttribute::bottom, self,
                                LayoutAttribute::bottom),
  });
  if (auto controller = viewController()) hosting->didMoveToParent(controller);
  hosting_controller_ = std::move(hosting);
  layoutIfNeeded();
}

void UILanguagePickViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  const auto& ownView = view();
  auto listView = std::make_shared<UILanguageListView>(ownView->bounds(), shared_from_this());
  std::weak_ptr<UIViewController> weak = weak_from_this();
  listView->setUpList(LocalizationOptions::all, [weak](const VNRTranslateLanguage&) {
    if (auto self = weak.lock()) self->dismiss(true, nullptr);
  });
  ownView->addSubview(listView);
}
