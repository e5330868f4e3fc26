#include "Shared/ServiceRegistry/Source/Private/srl_memoizing_scope.h"

#include <atomic>
#include <condition_variable>
#include <thread>

#include "Shared/ServiceRegistry/Source/Private/srl_report_testing.h"
#include "Shared/ServiceRegistry/Source/Private/srl_signpost_log.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

const platform::ClassDescriptor kMsThing{"MsThing"};
class MsThing : public platform::TypedObject {
 public:
  const platform::ClassDescriptor& objectClass() const override { return kMsThing; }
};

// Only the addresses serve as identifiers.
const _SRLImplementationRegistrationData* MsIdentifier(int i) {
  static char identifiers[4];
  return reinterpret_cast<const _SRLImplementationRegistrationData*>(&identifiers[i]);
}

TEST(MemoizingScopeTest, ConcurrentRequestsRunTheFactoryOnce) {
  VANTRx_SRLMemoizingScope scope;
  std::mutex mutex;
  std::condition_variable cv;
  bool release = false;
  std::atomic<int> calls{0};
  auto slow_factory = [&]() -> std::shared_ptr<platform::TypedObject> {
    ++calls;
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait(lock, [&] { return release; });
    return std::make_shared<MsThing>();
  };
  std::shared_ptr<platform::TypedObject> first, second;
  std::thread a([&] { first = scope.instanceForIdentifier(MsIdentifier(0), slow_factory); });
  while (calls.load() == 0) std::this_thread::yield();
  std::thread b([&] { second = scope.instanceForIdentifier(MsIdentifier(0), slow_factory); });
  // Another identifier is not held up by the one being made.
  EXPECT_NE(scope.instanceForIdentifier(MsIdentifier(1),
                                        [] { return std::make_shared<MsThing>(); }),
            nullptr);
  {
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
  }
  cv.notify_all();
  a.join();
  b.join();
  EXPECT_EQ(calls.load(), 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(scope.instanceForIdentifier(MsIdentifier(0), slow_factory), first);
}

TEST(MemoizingScopeTest, NothingIsRememberedAndLeftOutOfInstances) {
  SRLReportCapture reports;
  VANTRx_SRLMemoizingScope scope;
  int calls = 0;
  auto nothing = [&calls]() -> std::shared_ptr<platform::TypedObject> {
    ++calls;
    return nullptr;
  };
  EXPECT_EQ(scope.instanceForIdentifier(MsIdentifier(2), nothing), nullptr);
  EXPECT_EQ(scope.instanceForIdentifier(MsIdentifier(2), nothing), nullptr);
  EXPECT_EQ(calls, 1);
  auto thing = scope.instanceForIdentifier(MsIdentifier(3),
                                           [] { return std::make_shared<MsThing>(); });
  EXPECT_THAT(scope.instances(), testing::ElementsAre(thing));
  EXPECT_THAT(reports.Take(), testing::IsEmpty());
}

TEST(MemoizingScopeTest, SignpostLogIsOneObjectThatRecordsNothing) {
  EXPECT_EQ(&VANTRx_SRLSignpostLog(), &VANTRx_SRLSignpostLog());
  EXPECT_STREQ(VANTRx_SRLSignpostLog().subsystem, "com.quillon.srl");
  EXPECT_STREQ(VANTRx_SRLSignpostLog().category, "SRL-signpost");
  EXPECT_FALSE(VANTRx_SRLSignpostLog().signpostsEnabled());
}

}  // namespace
