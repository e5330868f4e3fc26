#include "nlp/kelp/components/segmentation/mobile/model_provider.h"

#include <string>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/fresh_process.h"
#include "nlp/kelp/components/common/mobile/task_context.h"

namespace nlp_kelp {
namespace mobile {
namespace segmenter {
namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;

// Counts the live instances, so that deletions show.
class TestProvider : public ModelProvider {
 public:
  static int live;
  TestProvider() { ++live; }
  ~TestProvider() override { --live; }
  const TaskContext* GetTaskContext() const override { return nullptr; }
  const EmbeddingNetworkParams* GetNnParams() const override { return nullptr; }
  const CJKTCharacterMap* GetCharMap() const override { return nullptr; }
  const CJKTCharBigramMap* GetCharBigramMap() const override {
    return nullptr;
  }
};
int TestProvider::live = 0;

TEST(ModelProviderTest, RegistersOnceByName) {
  // Names stay taken for the life of the process.
  lw_testing::ExpectInFreshProcess([] {
    auto* first = new TestProvider;
    const int live = TestProvider::live;
    EXPECT_TRUE(RegisterModelProvider("p", first));
    EXPECT_FALSE(RegisterModelProvider("p", new TestProvider));
    EXPECT_EQ(TestProvider::live, live);
    EXPECT_EQ(GetModelProvider("p"), first);
    EXPECT_EQ(GetModelProvider("unknown"), nullptr);
    EXPECT_FALSE(first->Init("spec"));
  });
}

TEST(ModelProviderTest, FindsProviderThroughTaskContext) {
  lw_testing::ExpectInFreshProcess([] {
    EXPECT_EQ(ModelProvider::GetTaskContextParameterName(),
              "segmentation-model-provider-#%12");
    TaskContext context;
    EXPECT_EQ(GetModelProvider(&context), nullptr);
    auto* provider = new TestProvider;
    ASSERT_TRUE(RegisterModelProvider("by-context", provider));
    context.SetParameter("segmentation-model-provider-#%12", "by-context");
    EXPECT_EQ(GetModelProvider(&context), provider);

    absl::CaptureLogSink capture;
    EXPECT_EQ(GetModelProvider(static_cast<TaskContext*>(nullptr)), nullptr);
    EXPECT_THAT(capture.Messages(), ElementsAre("context is nullptr"));
  });
}

TEST(ModelProviderTest, CachedRegistrationCallsFactoryOnce) {
  lw_testing::ExpectInFreshProcess([] {
    int calls = 0;
    const auto succeed = [&calls](std::unique_ptr<ModelProvider>* slot) {
      ++calls;
      *slot = std::make_unique<TestProvider>();
      return true;
    };
    EXPECT_EQ(RegisterModelProviderCached("m", succeed), "m");
    EXPECT_EQ(RegisterModelProviderCached("m", succeed), "m");
    EXPECT_EQ(calls, 1);
    EXPECT_NE(GetModelProvider("m"), nullptr);

    calls = 0;
    const int live = TestProvider::live;
    const auto fail = [&calls](std::unique_ptr<ModelProvider>* slot) {
      ++calls;
      *slot = std::make_unique<TestProvider>();
      return false;
    };
    EXPECT_EQ(RegisterModelProviderCached("failing", fail), "");
    EXPECT_EQ(RegisterModelProviderCached("failing", fail), "");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(TestProvider::live, live);
    EXPECT_EQ(GetModelProvider("failing"), nullptr);

    // A taken name is a failed registration too.
    ASSERT_TRUE(RegisterModelProvider("taken", new TestProvider));
    EXPECT_EQ(RegisterModelProviderCached("taken", succeed), "");
  });
}

TEST(ModelProviderDeathTest, CachedRegistrationNeedsAFactory) {
  EXPECT_DEATH(RegisterModelProviderCached("empty", nullptr),
               "empty factory");
}

TEST(ModelProviderTest, ScopedRegistrarUsesFreshNames) {
  const int live = TestProvider::live;
  std::string name;
  {
    ScopedModelProviderRegistrar registrar(std::make_unique<TestProvider>());
    name = registrar.name();
    EXPECT_THAT(name, MatchesRegex("scoped-provider[0-9a-f]{16,32}"));
    EXPECT_NE(GetModelProvider(name), nullptr);
    ScopedModelProviderRegistrar other(std::make_unique<TestProvider>());
    EXPECT_NE(other.name(), name);
  }
  EXPECT_EQ(GetModelProvider(name), nullptr);
  EXPECT_EQ(TestProvider::live, live);
}

TEST(ModelProviderTest, ClassRegistryIsNamed) {
  EXPECT_STREQ(ModelProvider::registry()->description(), "model provider");
}

}  // namespace
}  // namespace segmenter
}  // namespace mobile
}  // namespace nlp_kelp
