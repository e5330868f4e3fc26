#include "nlp/components/component_client.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace nlp {
namespace {

// Answers in BatchLookup, records that Wait ran.
class EchoClient : public ComponentClient {
 public:
  void BatchLookup(const std::string& key, std::vector<std::string>* results,
                   bool* done) const override {
    results->push_back(key);
    *done = true;
  }
  void Wait() const override { ++waits; }

  mutable int waits = 0;
};

TEST(ComponentClientTest, LookupRunsBatchLookupThenWait) {
  EchoClient client;
  std::vector<std::string> results;
  client.Lookup("k", &results);
  EXPECT_THAT(results, ::testing::ElementsAre("k"));
  EXPECT_EQ(client.waits, 1);
  EXPECT_TRUE(client.GetServiceIds().empty());

  client.spec_ = std::make_unique<ComponentClientSpec>(
      "EchoClient/echo:is_sequential:iteration=0");
  EXPECT_EQ(client.GetName(), "EchoClient");
  EXPECT_EQ(client.GetShortName(), "echo");
  EXPECT_TRUE(client.IsSequentialClient());
  EXPECT_TRUE(client.IsStartCondition());
}

TEST(ComponentClientDeathTest, BaseClassNeedsImplementationAndSpec) {
  ComponentClient client;
  EXPECT_DEATH(client.GetName(), "spec_ != nullptr");
  client.spec_ = std::make_unique<ComponentClientSpec>("Base/b");
  std::vector<std::string> results;
  EXPECT_DEATH(client.Lookup("k", &results), "MUST BE IMPLEMENTED:Base");
}

}  // namespace
}  // namespace nlp
