// Headless view controllers: a controller with a lazily loaded view that
// presents and dismisses others; alerts whose action handlers tests can
// trigger; the application with its state, background tasks and
// notification names, its connected scenes, their delegates and windows; and
// a controller that hosts a content object.
#ifndef PLATFORM_UI_VIEW_CONTROLLER_H_
#define PLATFORM_UI_VIEW_CONTROLLER_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/optional.h"
#include "platform/ui/view.h"

namespace platform {
namespace ui {

// Controllers are made with std::make_shared: presenting refers back to
// them.
class UIViewController : public std::enable_shared_from_this<UIViewController> {
 public:
  UIViewController() = default;
  UIViewController(const UIViewController&) = delete;
  UIViewController& operator=(const UIViewController&) = delete;
  virtual ~UIViewController() = default;

  // Loads the view on first use (loadView, then viewDidLoad).
  const std::shared_ptr<UIView>& view();
  bool isViewLoaded() const { return view_ != nullptr; }
  // Replaces the view without loading.
  void setView(std::shared_ptr<UIView> view) { view_ = std::move(view); }

  // Shows `controller` over this one. Ignored (with a warning) when this
  // controller already presents one or `controller` is already presented.
  void present(const std::shared_ptr<UIViewController>& controller, bool animated,
               std::function<void()> completion);
  // Closes what this controller presents, else closes this controller if it
  // is presented. The completion runs once it has closed.
  void dismiss(bool animated, std::function<void()> completion);
  std::shared_ptr<UIViewController> presentedViewController() const { return presented_; }
  std::shared_ptr<UIViewController> presentingViewController() const {
    return presenting_.lock();
  }

  // Called after the controller has been added to (or removed from) a
  // parent.
  virtual void didMoveToParent(const std::shared_ptr<UIViewController>& parent) {
    parent_ = parent;
  }
  std::shared_ptr<UIViewController> parent() const { return parent_.lock(); }

 protected:
  // Makes a plain view with an empty frame.
  virtual void loadView();
  virtual void viewDidLoad() {}

 private:
  std::shared_ptr<UIView> view_;
  std::shared_ptr<UIViewController> presented_;
  std::weak_ptr<UIViewController> presenting_;
  std::weak_ptr<UIViewController> parent_;
};

enum class UIAlertActionStyle { defaultStyle, cancel, destructive };
enum class UIAlertControllerStyle { actionSheet, alert };

class UIAlertAction {
 public:
  using Handler = std::function<void(const UIAlertAction& action)>;

  UIAlertAction(OptionalText title, UIAlertActionStyle style, Handler handler)
      : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

  const OptionalText& title() const { return title_; }
  UIAlertActionStyle style() const { return style_; }
  const Handler& handler() const { return handler_; }

 private:
  OptionalText title_;
  UIAlertActionStyle style_;
  Handler handler_;
};

class UIAlertController : public UIViewController {
 public:
  UIAlertController(OptionalText title, OptionalText message, UIAlertControllerStyle style)
      : title_(std::move(title)), message_(std::move(message)), style_(style) {}

  const OptionalText& title() const { return title_; }
  const OptionalText& message() const { return message_; }
  UIAlertControllerStyle preferredStyle() const { return style_; }
  const std::vector<std::shared_ptr<UIAlertAction>>& actions() const { return actions_; }
  void addAction(std::shared_ptr<UIAlertAction> action);

  // What a tap on the action does: the alert closes, then the action's
  // handler runs. False when there is no such action.
  bool triggerAction(size_t index);
  // The first action with this title.
  bool triggerAction(const std::string& title);

 private:
  OptionalText title_;
  OptionalText message_;
  UIAlertControllerStyle style_;
  std::vector<std::shared_ptr<UIAlertAction>> actions_;
};

class UIWindow : public UIView {
 public:
  using UIView::UIView;
  const std::shared_ptr<UIViewController>& rootViewController() const { return root_; }
  void setRootViewController(std::shared_ptr<UIViewController> controller) {
    root_ = std::move(controller);
  }

 private:
  std::shared_ptr<UIViewController> root_;
};

class UISceneDelegate {
 public:
  virtual ~UISceneDelegate() = default;
};

class UIWindowSceneDelegate : public UISceneDelegate {
 public:
  const std::shared_ptr<UIWindow>& window() const { return window_; }
  void setWindow(std::shared_ptr<UIWindow> window) { window_ = std::move(window); }

 private:
  std::shared_ptr<UIWindow> window_;
};

class UIScene {
 public:
  virtual ~UIScene() = default;
  const std::shared_ptr<UISceneDelegate>& delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<UISceneDelegate> delegate) { delegate_ = std::move(delegate); }

 private:
  std::shared_ptr<UISceneDelegate> delegate_;
};

class UIWindowScene : public UIScene {};

enum class UIApplicationState { active, inactive, background };

using UIBackgroundTaskIdentifier = int64_t;
inline constexpr UIBackgroundTaskIdentifier UIBackgroundTaskInvalid = 0;

// Application notifications, posted on the default notification centre by
// a host or a test (never by the project itself).
inline constexpr char UIApplicationDidEnterBackgroundNotification[] =
    "UIApplicationDidEnterBackgroundNotification";
inline constexpr char UIApplicationWillEnterForegroundNotification[] =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr char UIApplicationDidReceiveMemoryWarningNotification[] =
    "UIApplicationDidReceiveMemoryWarningNotification";
inline constexpr char UIApplicationWillTerminateNotification[] =
    "UIApplicationWillTerminateNotification";

class UIApplication {
 public:
  static UIApplication& shared();

  // In the order they were connected; a copy, since another thread may
  // connect scenes meanwhile.
  std::vector<std::shared_ptr<UIScene>> connectedScenes() const;
  void setConnectedScenes(std::vector<std::shared_ptr<UIScene>> scenes);

  // Active until a host or a test says otherwise.
  UIApplicationState applicationState() const;
  void setApplicationState(UIApplicationState state);

  // A new task identifier (never UIBackgroundTaskInvalid). A headless
  // process is never suspended, so a task only expires through
  // expireBackgroundTaskForTesting().
  UIBackgroundTaskIdentifier beginBackgroundTask(std::string name,
                                                 std::function<void()> expirationHandler);
  // Ending an unknown or invalid identifier does nothing.
  void endBackgroundTask(UIBackgroundTaskIdentifier identifier);

  // Runs the task's expiration handler (outside the lock); false when the
  // task is not open.
  bool expireBackgroundTaskForTesting(UIBackgroundTaskIdentifier identifier);
  // Names of the open tasks, in the order they were begun.
  std::vector<std::string> openBackgroundTaskNames() const;
  // Every task begun in the process so far.
  int64_t backgroundTasksBegunCount() const;

 private:
  struct BackgroundTask {
    std::string name;
    std::shared_ptr<std::function<void()>> expiration_handler;
  };

  mutable absl::Mutex mutex_;
  std::vector<std::shared_ptr<UIScene>> scenes_ ABSL_GUARDED_BY(mutex_);
  UIApplicationState state_ ABSL_GUARDED_BY(mutex_) = UIApplicationState::active;
  UIBackgroundTaskIdentifier last_task_ ABSL_GUARDED_BY(mutex_) = UIBackgroundTaskInvalid;
  std::map<UIBackgroundTaskIdentifier, BackgroundTask> tasks_ ABSL_GUARDED_BY(mutex_);
};

// A controller whose view shows `rootView`, a content object of the
// interface layer.
template <typename Content>
class UIHostingController : public UIViewController {
 public:
  explicit UIHostingController(std::shared_ptr<Content> rootView)
      : root_view_(std::move(rootView)) {}
  const std::shared_ptr<Content>& rootView() const { return root_view_; }

 private:
  std::shared_ptr<Content> root_view_;
};

}  // namespace ui
}  // namespace platform

#endif  // PLATFORM_UI_VIEW_CONTROLLER_H_
