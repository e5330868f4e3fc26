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

}  // namespace ui
}  // namespace platform
