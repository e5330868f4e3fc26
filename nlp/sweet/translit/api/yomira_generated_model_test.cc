// The engine over the model generated at build time from mecab-ipadic.
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/sweet/translit/api/translit_model.h"
#include "nlp/sweet/translit/api/yomira_transliterate_model.h"
#include "translating/offline/stashbox/file_handle.h"
#include "wordferry/device/mt/embedded/file_handle.h"

namespace translit {
namespace api {
namespace {

// Bytes the test owns, as a model handle.
class BlockHandle : public wordferry::device::mt::embedded::FileHandle {
 public:
  BlockHandle(const char* data, size_t size) : data_(data), size_(size) {}
  const void* data() const override { return data_; }
  uint64_t length() const override { return size_; }

 private:
  const char* data_;
  size_t size_;
};

class YomiraGeneratedModelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TranslitModelConfig config;
    config.model_spec = LW_TRANSLIT_JA_MODEL_DIR;
    auto engine = CreateYomiraTransliterateModel("ja", config, "");
    ASSERT_TRUE(engine.ok()) << engine.status();
    engine_ = engine->release();
  }
  static void TearDownTestSuite() {
    delete engine_;
    engine_ = nullptr;
  }

  static TranslitModelInterface* engine_;
};

TranslitModelInterface* YomiraGeneratedModelTest::engine_ = nullptr;

TEST_F(YomiraGeneratedModelTest, RealWords) {
  const std::pair<const char*, const char*> cases[] = {
      {"日本語", "nihongo"},
      {"東京", "toukyou"},
      {"学校", "gakkou"},
      {"今日", "kyou"},
  };
  for (const auto& [text, latin] : cases) {
    EXPECT_EQ(engine_->ApplyModel(text), latin) << text;
  }
  const std::string too_long(2049, 'a');
  EXPECT_EQ(engine_->ApplyModel(too_long), too_long);
}

TEST_F(YomiraGeneratedModelTest, HandlesGiveTheSameResults) {
  auto handle = translating::offline::stashbox::FileHandle::Create(
      std::string(LW_TRANSLIT_JA_MODEL_DIR) + "/model.data");
  ASSERT_TRUE(handle.ok()) << handle.status();
  TranslitModelConfig config;
  config.model_files = {{"model.data", *handle}};
  auto from_handle = CreateYomiraTransliterateModel("ja", config, "");
  ASSERT_TRUE(from_handle.ok()) << from_handle.status();
  for (const std::string text :
       {"日本語 東京", "学校の今日", "カタカナ 123 ABC", "三百八十円"}) {
    EXPECT_EQ((*from_handle)->GetTransliteration(text, false),
              engine_->GetTransliteration(text, false));
  }
}

TEST_F(YomiraGeneratedModelTest, ThreadsShareOneEngine) {
  const std::vector<std::string> texts = {"日本語", "東京", "学校", "今日",
                                          "三百八十円", "カタカナ"};
  std::vector<std::string> expected;
  for (const std::string& text : texts) {
    expected.push_back(engine_->ApplyModel(text));
  }
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        const size_t k = (t + i) % texts.size();
        if (engine_->ApplyModel(texts[k]) != expected[k]) ++mismatches;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

// Truncated and bit-flipped copies, each in a heap block of exactly its
// size (an address-sanitizer build sees reads past it): the engine is
// refused or romanises.
TEST_F(YomiraGeneratedModelTest, DamagedModelsAreRefusedOrRead) {
  std::ifstream in(std::string(LW_TRANSLIT_JA_MODEL_DIR) + "/model.data",
                   std::ios::binary);
  const std::string model((std::istreambuf_iterator<char>(in)),
                          std::istreambuf_iterator<char>());
  ASSERT_GT(model.size(), 1000u);
  std::mt19937 random(5);
  for (int i = 0; i < 40; ++i) {
    std::string damaged = model;
    if (i % 2 == 0) {
      damaged.resize(random() % model.size());
    } else {
      damaged[random() % model.size()] ^= static_cast<char>(1 + random() % 255);
    }
    std::unique_ptr<char[]> block(new char[damaged.size()]);
    std::memcpy(block.get(), damaged.data(), damaged.size());
    auto handle = std::make_shared<BlockHandle>(block.get(), damaged.size());
    TranslitModelConfig config;
    config.model_files = {{"model.data", handle}};
    auto engine = CreateYomiraTransliterateModel("ja", config, "");
    if (engine.ok()) {
      (*engine)->GetTransliteration("日本語 東京 学校 今日 三百八十円", false);
    }
  }
}

TEST_F(YomiraGeneratedModelTest, ThroughTheFront) {
  std::unique_ptr<TranslitModel> front =
      TranslitModel::Create("ja", LW_TRANSLIT_JA_MODEL_DIR, "");
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(front->GetTransliteration("日本語 東京"), "nihongo toukyou");
}

}  // namespace
}  // namespace api
}  // namespace translit
