#include "platform/ui/view_controller.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace platform {
namespace ui {
namespace {

class CountingController : public UIViewController {
 public:
  int loads = 0;

 protected:
  void viewDidLoad() override { ++loads; }
};

TEST(ViewControllerTest, ViewLoadsOnceOnFirstUse) {
  auto controller = std::make_shared<CountingController>();
  EXPECT_FALSE(controller->isViewLoaded());
  auto view = controller->view();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(controller->view(), view);
  EXPECT_EQ(controller->loads, 1);
}

TEST(ViewControllerTest, PresentAndDismissFromEitherSide) {
  auto root = std::make_shared<UIViewController>();
  auto first = std::make_shared<UIViewController>();
  auto second = std::make_shared<UIViewController>();
  int completions = 0;
  root->present(first, true, [&] { ++completions; });
  EXPECT_EQ(root->presentedViewController(), first);
  EXPECT_EQ(first->presentingViewController(), root);
  root->present(second, true, [&] { ++completions; });  // already presenting: ignored
  EXPECT_EQ(root->presentedViewController(), first);
  EXPECT_EQ(completions, 1);

  first->dismiss(true, [&] { ++completions; });  // the presented one closes itself
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_EQ(first->presentingViewController(), nullptr);
  root->present(second, false, nullptr);
  root->dismiss(false, nullptr);  // the presenter closes what it shows
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_EQ(completions, 2);
}

TEST(ViewControllerTest, AlertActionClosesTheAlertThenRunsItsHandler) {
  auto root = std::make_shared<UIViewController>();
  auto alert = std::make_shared<UIAlertController>(std::string("T"), std::string("M"),
                                                   UIAlertControllerStyle::alert);
  std::vector<std::string> ran;
  alert->addAction(std::make_shared<UIAlertAction>(std::string("Cancel"),
                                                   UIAlertActionStyle::cancel, nullptr));
  alert->addAction(std::make_shared<UIAlertAction>(
      std::string("OK"), UIAlertActionStyle::defaultStyle, [&](const UIAlertAction& action) {
        ran.push_back(action.title().value_or(""));
        EXPECT_EQ(root->presentedViewController(), nullptr);
      }));
  root->present(alert, true, nullptr);
  EXPECT_FALSE(alert->triggerAction(2));
  EXPECT_FALSE(alert->triggerAction("Missing"));
  EXPECT_TRUE(alert->triggerAction("OK"));
  EXPECT_EQ(ran, std::vector<std::string>{"OK"});
  root->present(alert, true, nullptr);
  EXPECT_TRUE(alert->triggerAction(0));  // no handler: only closes
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST(ViewControllerTest, SceneChainLinks) {
  auto& application = UIApplication::shared();
  auto scene = std::make_shared<UIWindowScene>();
  auto delegate = std::make_shared<UIWindowSceneDelegate>();
  auto window = std::make_shared<UIWindow>();
  auto root = std::make_shared<UIViewController>();
  window->setRootViewController(root);
  delegate->setWindow(window);
  scene->setDelegate(delegate);
  application.setConnectedScenes({scene});
  auto first = application.connectedScenes().front();
  auto windowScene = std::dynamic_pointer_cast<UIWindowScene>(first);
  ASSERT_NE(windowScene, nullptr);
  auto sceneDelegate = std::dynamic_pointer_cast<UIWindowSceneDelegate>(windowScene->delegate());
  ASSERT_NE(sceneDelegate, nullptr);
  EXPECT_EQ(sceneDelegate->window()->rootViewController(), root);
  application.setConnectedScenes({});
}

// Scenes are read while another thread connects them (the thread
// sanitizer reports the race otherwise).
TEST(UIApplicationTest, ScenesConnectedWhileAnotherThreadReadsThem) {
  UIApplication& application = UIApplication::shared();
  const std::vector<std::shared_ptr<UIScene>> saved = application.connectedScenes();
  auto scene = std::make_shared<UIWindowScene>();
  std::thread reader([&application] {
    for (int i = 0; i < 500; ++i) {
      const std::vector<std::shared_ptr<UIScene>> scenes = application.connectedScenes();
      ASSERT_LE(scenes.size(), 2u);
    }
  });
  for (int i = 0; i < 500; ++i) {
    application.setConnectedScenes(std::vector<std::shared_ptr<UIScene>>(i % 3, scene));
  }
  reader.join();
  application.setConnectedScenes(saved);
  EXPECT_EQ(application.connectedScenes(), saved);
}

TEST(UIApplicationTest, StateIsActiveUntilSet) {
  UIApplication& application = UIApplication::shared();
  EXPECT_EQ(application.applicationState(), UIApplicationState::active);
  application.setApplicationState(UIApplicationState::background);
  EXPECT_EQ(application.applicationState(), UIApplicationState::background);
  application.setApplicationState(UIApplicationState::active);
}

TEST(UIApplicationTest, BackgroundTasksEndByIdentifierAndExpireThroughTheHook) {
  UIApplication& application = UIApplication::shared();
  int64_t begun = application.backgroundTasksBegunCount();
  int expirations = 0;
  UIBackgroundTaskIdentifier first = application.beginBackgroundTask("first", nullptr);
  UIBackgroundTaskIdentifier second =
      application.beginBackgroundTask("second", [&] {
        ++expirations;
        application.endBackgroundTask(second);
      });
  EXPECT_NE(first, UIBackgroundTaskInvalid);
  EXPECT_NE(first, second);
  EXPECT_EQ(application.backgroundTasksBegunCount(), begun + 2);
  EXPECT_EQ(application.openBackgroundTaskNames(),
            (std::vector<std::string>{"first", "second"}));

  // The handler may end its own task.
  EXPECT_TRUE(application.expireBackgroundTaskForTesting(second));
  EXPECT_EQ(expirations, 1);
  EXPECT_FALSE(application.expireBackgroundTaskForTesting(second));
  EXPECT_TRUE(application.expireBackgroundTaskForTesting(first));  // no handler

  application.endBackgroundTask(UIBackgroundTaskInvalid);
  application.endBackgroundTask(first);
  application.endBackgroundTask(first);
  EXPECT_TRUE(application.openBackgroundTaskNames().empty());
}

}  // namespace
}  // namespace ui
}  // namespace platform
