#include "Shared/Async/Provider/qzn_provider.h"

#include "Shared/ServiceRegistry/Source/Entities/Metadata/srl_scope_tag_testing.h"
#include "Shared/ServiceRegistry/Source/Private/srl_report_testing.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

int qp_calls = 0;

std::shared_ptr<void> QpIdentifierOf(const SRLAccountIDPtr& accountID) {
  ++qp_calls;
  return std::make_shared<std::string>(accountID->identifier());
}
std::shared_ptr<void> QpApp() { return std::make_shared<std::string>("app"); }

std::string QpText(const std::shared_ptr<void>& object) {
  return object == nullptr ? "<none>" : *std::static_pointer_cast<std::string>(object);
}

TEST(ProviderTest, ProvidersDeferTheirFunctions) {
  SRLReportCapture reports;
  auto object = std::make_shared<int>(7);
  EXPECT_EQ(VANTRx_QZNProvider::providerWithObject(object)->get(), object);
  EXPECT_EQ(QpText(VANTRx_SRLAppScopedProvider(&QpApp)->get()), "app");

  qp_calls = 0;
  auto account = SRLTestAccountID::Make("a@x");
  auto scoped = VANTRx_SRLAccountScopedProvider(&QpIdentifierOf, account);
  EXPECT_EQ(qp_calls, 0);
  EXPECT_EQ(QpText(scoped->get()), "a@x");
  auto transitioning = VANTRx_SRLScopeTransitioningProvider(&QpIdentifierOf);
  EXPECT_EQ(QpText(transitioning->getWithAccountID(SRLTestAccountID::Make("b@x"))), "b@x");
  EXPECT_EQ(qp_calls, 2);
  EXPECT_THAT(reports.Take(), IsEmpty());

  EXPECT_EQ(transitioning->getWithAccountID(nullptr), nullptr);
  EXPECT_EQ(qp_calls, 2);
  EXPECT_EQ(VANTRx_QZNProvider::initWithBlock(nullptr), nullptr);
  EXPECT_EQ(VANTRx_QZNAccountScopedProvider::providerWithBlock(nullptr), nullptr);
  EXPECT_EQ(VANTRx_SRLAppScopedProvider(nullptr), nullptr);
  EXPECT_THAT(reports.Take(),
              ElementsAre("accountID must not be nil.", "QZNProvider expects a block.",
                          "QZNAccountScopedProvider expects a block.",
                          "QZNProvider expects a block."));
}

}  // namespace
