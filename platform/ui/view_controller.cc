#include "platform/ui/view_controller.h"

#include "absl/log/log.h"

namespace platform {
namespace ui {

const std::shared_ptr<UIView>& UIViewController::view() {
  if (view_ == nullptr) {
    loadView();
    if (view_ == nullptr) view_ = std::make_shared<UIView>();
    viewDidLoad();
  }
  return view_;
}

void UIViewController::loadView() { view_ = std::make_shared<UIView>(); }

void UIViewController::present(const std::shared_ptr<UIViewController>& controller,
                               bool /*animated*/, std::function<void()> completion) {
  if (controller == nullptr) return;
  if (presented_ != nullptr || controller->presentingViewController() != nullptr ||
      controller.get() == this) {
    LOG(WARNING) << "Attempt to present a view controller while a presentation is in progress";
    return;
  }
  presented_ = controller;
  controller->presenting_ = weak_from_this();
  controller->view();
  if (completion) completion();
}

void UIViewController::dismiss(bool /*animated*/, std::function<void()> completion) {
  std::shared_ptr<UIViewController> presenter;
  if (presented_ != nullptr) {
    presenter = shared_from_this();
  } else {
    presenter = presenting_.lock();
  }
  if (presenter != nullptr && presenter->presented_ != nullptr) {
    presenter->presented_->presenting_.reset();
    presenter->presented_.reset();
  }
  if (completion) completion();
}

void UIAlertController::addAction(std::shared_ptr<UIAlertAction> action) {
  if (action != nullptr) actions_.push_back(std::move(action));
}

bool UIAlertController::triggerAction(size_t index) {
  if (index >= actions_.size()) return false;
  const std::shared_ptr<UIAlertAction> action = actions_[index];
  // Closing may release the last holder of this alert.
  const auto self = shared_from_this();
  if (presentingViewController() != nullptr) dismiss(true, nullptr);
  if (action->handler()) action->handler()(*action);
  return true;
}

bool UIAlertController::triggerAction(const std::string& title) {
  for (size_t i = 0; i < actions_.size(); ++i) {
    if (actions_[i]->title() == title) return triggerAction(i);
  }
  return false;
}

UIApplication& UIApplication::shared() {
  static UIApplication* const application = new UIApplication();
  return *application;
}

std::vector<std::shared_ptr<UIScene>> UIApplication::connectedScenes() const {
  absl::MutexLock lock(&mutex_);
  return scenes_;
}

void UIApplication::setConnectedScenes(std::vector<std::shared_ptr<UIScene>> scenes) {
  {
    absl::MutexLock lock(&mutex_);
    scenes_.swap(scenes);
  }
  // The scenes let go of are released outside the lock.
}

UIApplicationState UIApplication::applicationState() const {
  absl::MutexLock lock(&mutex_);
  return state_;
}

void UIApplication::setApplicationState(UIApplicationState state) {
  absl::MutexLock lock(&mutex_);
  state_ = state;
}

UIBackgroundTaskIdentifier UIApplication::beginBackgroundTask(
    std::string name, std::function<void()> expirationHandler) {
  absl::MutexLock lock(&mutex_);
  UIBackgroundTaskIdentifier identifier = ++last_task_;
  tasks_[identifier] = BackgroundTask{
      std::move(name),
      std::make_shared<std::function<void()>>(std::move(expirationHandler))};
  return identifier;
}

void UIApplication::endBackgroundTask(UIBackgroundTaskIdentifier identifier) {
  absl::MutexLock lock(&mutex_);
  tasks_.erase(identifier);
}

bool UIApplication::expireBackgroundTaskForTesting(UIBackgroundTaskIdentifier identifier) {
  std::shared_ptr<std::function<void()>> handler;
  {
    absl::MutexLock lock(&mutex_);
    auto it = tasks_.find(identifier);
    if (it == tasks_.end()) return false;
    handler = it->second.expiration_handler;
  }
  // The handler usually ends the task, which takes the lock.
  if (handler != nullptr && *handler) (*handler)();
  return true;
}

std::vector<std::string> UIApplication::openBackgroundTaskNames() const {
  absl::MutexLock lock(&mutex_);
  std::vector<std::string> names;
  for (const auto& entry : tasks_) names.push_back(entry.second.name);
  return names;
}

int64_t UIApplication::backgroundTasksBegunCount() const {
  absl::MutexLock lock(&mutex_);
  return last_task_;
}

}  // namespace ui
}  // namespace platform
