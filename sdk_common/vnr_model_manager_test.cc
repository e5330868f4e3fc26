#include "sdk_common/vnr_model_manager.h"

#include <atomic>

#include "gtest/gtest.h"
#include "platform/dispatch/dispatch.h"
#include "sdk_common/vnr_component_interop.h"
#include "sdk_common/vnr_context.h"
#include "sdk_common/vnr_errors.h"
#include "sdk_common/vnr_exception.h"
#include "sdk_common/vnr_remote_model.h"

namespace {

std::atomic<int> delete_calls{0};

class FakeCustomManager : public VNRCustomModelManagerInterop {
 public:
  bool isModelDownloaded(const std::shared_ptr<VNRRemoteModel>& model) override {
    return model->name() == "present";
  }
  std::shared_ptr<platform::Progress> downloadModel(
      const std::shared_ptr<VNRRemoteModel>&,
      const std::shared_ptr<VNRModelDownloadConditions>&) override {
    return std::make_shared<platform::Progress>(10);
  }
  void deleteDownloadedModel(const std::shared_ptr<VNRRemoteModel>&,
                             std::function<void(platform::ErrorPtr)> completion) override {
    ++delete_calls;
    completion(nullptr);
  }
};

std::vector<platform::Component> FakeRegistrant() {
  platform::Component component;
  component.protocol = &VNRCustomModelManagerInteropProtocol;
  component.creation_block = [](platform::ComponentContainer*, bool* cacheable) {
    *cacheable = true;
    return std::static_pointer_cast<void>(std::shared_ptr<VNRCustomModelManagerInterop>(
        std::make_shared<FakeCustomManager>()));
  };
  return {component};
}
platform::ComponentRegistration fake_registration("FakeCustomManager", &FakeRegistrant);

// A manager keeps the context it was made with: each test starts from an
// empty table, so that its manager serves the current default context.
class VNRModelManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { VNRModelManager::clearModelManagerInstances(); }
  void TearDown() override { VNRModelManager::clearModelManagerInstances(); }
};

TEST_F(VNRModelManagerTest, OneManagerPerContextName) {
  auto first = VNRModelManager::modelManager();
  EXPECT_EQ(first, VNRModelManager::modelManager());
  EXPECT_EQ(first, VNRModelManager::modelManagerForContext(VNRContext::init()));
  try {
    VNRModelManager::modelManagerForContext(nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const VNRException& e) {
    EXPECT_EQ(e.name(), "VNRContextInvalid");
    EXPECT_EQ(e.reason(), "Context must not be nil.");
  }
}

TEST_F(VNRModelManagerTest, ForwardsToTheProtocolsComponent) {
  delete_calls = 0;
  auto manager = VNRModelManager::modelManager();
  auto present = std::make_shared<VNRRemoteModel>(
      "present", &VNRCustomModelManagerInteropProtocol);
  auto absent = std::make_shared<VNRRemoteModel>(
      "absent", &VNRCustomModelManagerInteropProtocol);
  EXPECT_TRUE(manager->isModelDownloaded(present));
  EXPECT_FALSE(manager->isModelDownloaded(absent));
  auto progress = manager->downloadModel(present, nullptr);
  ASSERT_NE(progress, nullptr);
  bool called = false;
  manager->deleteDownloadedModel(present, [&](platform::ErrorPtr error) {
    called = true;
    EXPECT_EQ(error, nullptr);
  });
  EXPECT_TRUE(called);
  EXPECT_EQ(delete_calls.load(), 1);
}

TEST_F(VNRModelManagerTest, UnservedProtocolGivesFalseNothingAndAnError) {
  static constexpr platform::ComponentProtocol kUnserved{"VNRUnservedInterop"};
  auto manager = VNRModelManager::modelManager();
  auto model = std::make_shared<VNRRemoteModel>("x", &kUnserved);
  EXPECT_FALSE(manager->isModelDownloaded(model));
  EXPECT_EQ(manager->downloadModel(model, nullptr), nullptr);
  platform::ErrorPtr got;
  bool called = false;
  manager->deleteDownloadedModel(model, [&](platform::ErrorPtr error) {
    EXPECT_TRUE(platform::dispatch::IsMainThread());
    called = true;
    got = error;
  });
  platform::dispatch::RunMainQueueUntil([&] { return called; }, absl::Seconds(1));
  ASSERT_TRUE(called);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->domain(), VNRErrorDomain);
  EXPECT_EQ(got->code(), 3);
  EXPECT_EQ(got->localized_description(),
            "No model manager is registered for this kind of model.");
}

}  // namespace
