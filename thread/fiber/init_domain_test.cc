#include "thread/fiber/init_domain.h"

#include <string>

#include "absl/log/capture_sink.h"
#include "base/scheduling/domain.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "thread/fiber/ordered_scheduler.h"

namespace thread {
namespace {

TEST(InitDomainTest, NegativeConcurrencyComesFromTheCpuCount) {
  struct Case {
    int (*cpus)();
    int concurrency;
  };
  for (const Case& c : {Case{[] { return 8; }, 8}, Case{[] { return 20; }, 22},
                        Case{[] { return 1; }, 1}}) {
    internal::SetCpuCountForTesting(c.cpus);
    absl::CaptureLogSink capture;
    base::scheduling::Domain* domain =
        CreateCustomDomain(CreateCustomDomainOptions());
    EXPECT_EQ(domain->num_slots(), c.concurrency);
    EXPECT_EQ(domain->name(), "pthread-default");
    EXPECT_THAT(capture.Messages(),
                ::testing::Contains(
                    "Fiber init: default domain = pthread, concurrency = " +
                    std::to_string(c.concurrency) +
                    ", prefix = pthread-default"));
    delete domain;
  }
  internal::SetCpuCountForTesting(nullptr);

  CreateCustomDomainOptions options;
  options.name = "mine";
  options.concurrency = 3;
  base::scheduling::Domain* domain = CreateCustomDomain(options);
  EXPECT_EQ(domain->name(), "pthread-mine");
  EXPECT_EQ(domain->num_slots(), 3);
  delete domain;
}

TEST(InitDomainTest, DefaultDomainIsOnePthreadDomainWithARootFifoScheduler) {
  base::scheduling::Domain* domain = DefaultDomain();
  ASSERT_NE(domain, nullptr);
  EXPECT_EQ(DefaultDomain(), domain);
  EXPECT_EQ(domain->name(), "pthread-default");
  EXPECT_GE(domain->num_slots(), 1);
  auto* root = dynamic_cast<OrderedScheduler*>(domain->root_scheduler());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root, DefaultDomainRootScheduler());
  EXPECT_EQ(root->ordering(), FIFO);
  EXPECT_EQ(root->domain(), domain);
  EXPECT_NE(domain->Counters(), nullptr);
}

TEST(InitDomainTest, OtherKindsAreUnavailable) {
  EXPECT_FALSE(FutexDomainAvailable());
  EXPECT_FALSE(SwgDomainAvailable());
  EXPECT_FALSE(SwitchToDomainAvailable());
  EXPECT_EQ(NewFutexDomain("x", 1), nullptr);
  EXPECT_EQ(NewSwgDomain("x", 1), nullptr);
  EXPECT_EQ(NewSwitchToDomain("x", 1), nullptr);
}

}  // namespace
}  // namespace thread
