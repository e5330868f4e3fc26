#include "translate/vnr_translate_rapid_response.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "absl/flags/flag.h"
#include "absl/strings/escaping.h"
#include "absl/synchronization/mutex.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/bundle_info/bundle_info.h"
#include "platform/file_manager/file_manager.h"
#include "sdk_common/remote_config/vnr_remote_config.h"
#include "sdk_common/vnr_context.h"
#include "service_messages/dict_spec.pb.h"
#include "translate/vnr_translate_model_info_retriever.h"
#include "translate/vnr_translate_model_loader.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Remote configuration held in memory: defaults only, records reads and
// fetches.
class MemoryRemoteConfig : public VNRRapidResponseRemoteConfig {
 public:
  void setDefaults(const std::map<std::string, std::string>& defaults) override {
    absl::MutexLock lock(&mutex_);
    for (const auto& [key, value] : defaults) defaults_[key] = value;
    ++set_defaults_calls_;
  }
  void fetchAndActivate() override {
    absl::MutexLock lock(&mutex_);
    ++fetches_;
  }
  std::string configValueForKey(const std::string& key) override {
    absl::MutexLock lock(&mutex_);
    reads_.push_back(key);
    auto it = defaults_.find(key);
    return it != defaults_.end() ? it->second : "";
  }
  int fetches() {
    absl::MutexLock lock(&mutex_);
    return fetches_;
  }
  int setDefaultsCalls() {
    absl::MutexLock lock(&mutex_);
    return set_defaults_calls_;
  }
  std::vector<std::string> TakeReads() {
    absl::MutexLock lock(&mutex_);
    std::vector<std::string> reads;
    reads.swap(reads_);
    return reads;
  }

 private:
  absl::Mutex mutex_;
  std::map<std::string, std::string> defaults_;
  std::vector<std::string> reads_;
  int fetches_ = 0;
  int set_defaults_calls_ = 0;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

class TranslateRapidResponseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lw_rapid_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    absl::SetFlag(&FLAGS_data_root, root_ + "/data");
    saved_resources_ = absl::GetFlag(FLAGS_framework_resource_dir);
    absl::SetFlag(&FLAGS_framework_resource_dir, root_ + "/res");
    config_ = std::make_shared<MemoryRemoteConfig>();
    VNRTranslateRapidResponse::setRemoteConfig(config_);
    VNRTranslateRapidResponse::setRapidResponseFetchingEnabled(false);
    context_ = VNRContext::defaultContext();
    package_ = VNRTranslateModelLoader::modelDictionaryURLForLanguage("de", context_);
  }
  void TearDown() override {
    VNRTranslateRapidResponse::setRemoteConfig(nullptr);
    VNRTranslateRapidResponse::setRapidResponseFetchingEnabled(true);
    absl::SetFlag(&FLAGS_framework_resource_dir, saved_resources_);
    platform::FileManager::RemoveItem(root_, nullptr);
    absl::SetFlag(&FLAGS_data_root, "");
  }

  std::string root_;
  std::string saved_resources_;
  std::shared_ptr<MemoryRemoteConfig> config_;
  std::shared_ptr<VNRContext> context_;
  std::string package_;
};

TEST_F(TranslateRapidResponseTest, NamesAndKeys) {
  VNRTranslateRapidResponse into(VNRTranslateLanguageGerman, true, context_);
  VNRTranslateRapidResponse hebrew(VNRTranslateLanguageHebrew, false, context_);
  EXPECT_EQ(into.languagePair(), "de_en");
  EXPECT_EQ(hebrew.languagePair(), "en_iw");
  EXPECT_EQ(into.modelDictionaryURL(), package_);
  EXPECT_EQ(into.fileNameForKind(VNRTranslateRapidResponseKindNMT), "nmt_rapid_response_de_en.pb.bin");
  EXPECT_EQ(into.fileNameForKind(VNRTranslateRapidResponseKindFallbackToPB),
            "fallback_to_pb_de_en.pb.bin");
  EXPECT_EQ(into.fileNameForKind(VNRTranslateRapidResponseKindSTT), "stt_rapid_response_de_en.pb.bin");
  EXPECT_EQ(hebrew.remoteConfigKeyForKind(VNRTranslateRapidResponseKindFallbackToPB),
            "nl_translate_rapid_response_pbmt_en_iw");
  EXPECT_EQ(into.pathURLForKind(VNRTranslateRapidResponseKindSTT),
            package_ + "/stt_rapid_response_de_en.pb.bin");
}

TEST_F(TranslateRapidResponseTest, WritesDecodedValuesAndNamesThemInTheDictSpec) {
  fs::create_directories(package_);
  VNRTranslateRapidResponse into("de", true, context_);
  VNRTranslateRapidResponse from("de", false, context_);
  into.setConfigDefaultBase64ValuesWithNmt(absl::Base64Escape("nmt"), absl::Base64Escape("pb"),
                                           absl::Base64Escape(std::string("s\0t", 3)));
  from.setConfigDefaultBase64ValuesWithNmt(absl::Base64Escape("other"), "", "");
  ASSERT_TRUE(into.updateRapidResponseFiles());
  ASSERT_TRUE(from.updateRapidResponseFiles());
  EXPECT_EQ(ReadFile(package_ + "/nmt_rapid_response_de_en.pb.bin"), "nmt");
  EXPECT_EQ(ReadFile(package_ + "/fallback_to_pb_de_en.pb.bin"), "pb");
  EXPECT_EQ(ReadFile(package_ + "/stt_rapid_response_de_en.pb.bin"), std::string("s\0t", 3));
  EXPECT_EQ(ReadFile(package_ + "/nmt_rapid_response_en_de.pb.bin"), "other");

  translating::offline::service::DictSpec spec;
  into.updateDictSpec(&spec);
  EXPECT_EQ(spec.nmt_rapid_response_path(), package_ + "/nmt_rapid_response_de_en.pb.bin");
  EXPECT_EQ(spec.fallback_to_pb_path(), package_ + "/fallback_to_pb_de_en.pb.bin");
  EXPECT_EQ(spec.stt_rapid_response_path(), package_ + "/stt_rapid_response_de_en.pb.bin");
  translating::offline::service::DictSpec other;
  from.updateDictSpec(&other);
  EXPECT_TRUE(other.has_nmt_rapid_response_path());
  EXPECT_FALSE(other.has_fallback_to_pb_path());
  EXPECT_FALSE(other.has_stt_rapid_response_path());

  // All three values empty: the files go and no field is set.
  into.setConfigDefaultBase64ValuesWithNmt("", "", "");
  ASSERT_TRUE(into.updateRapidResponseFiles());
  translating::offline::service::DictSpec cleared;
  into.updateDictSpec(&cleared);
  EXPECT_FALSE(cleared.has_nmt_rapid_response_path());
  EXPECT_FALSE(cleared.has_fallback_to_pb_path());
  EXPECT_FALSE(cleared.has_stt_rapid_response_path());
  EXPECT_FALSE(fs::exists(package_ + "/nmt_rapid_response_de_en.pb.bin"));
  EXPECT_TRUE(fs::exists(package_ + "/nmt_rapid_response_en_de.pb.bin"));
}

TEST_F(TranslateRapidResponseTest, InvalidBase64KeepsTheEarlierFile) {
  fs::create_directories(package_);
  VNRTranslateRapidResponse keeper("de", true, context_);
  keeper.setConfigDefaultBase64ValuesWithNmt(absl::Base64Escape("first"), "", "");
  ASSERT_TRUE(keeper.updateRapidResponseFiles());
  for (const char* bad : {"not base64!", "a-b_", "abcde"}) {
    keeper.setConfigDefaultBase64ValuesWithNmt(bad, "", "");
    EXPECT_TRUE(keeper.updateRapidResponseFileForKind(VNRTranslateRapidResponseKindNMT)) << bad;
    EXPECT_EQ(ReadFile(package_ + "/nmt_rapid_response_de_en.pb.bin"), "first");
  }
}

TEST_F(TranslateRapidResponseTest, MissingPackageDirectoryIsNeverCreated) {
  VNRTranslateRapidResponse keeper("de", true, context_);
  keeper.setConfigDefaultBase64ValuesWithNmt(absl::Base64Escape("nmt"), "", "");
  EXPECT_FALSE(keeper.updateRapidResponseFiles());
  EXPECT_FALSE(fs::exists(package_));
  EXPECT_FALSE(VNRTranslateModelLoader::isLanguageModelAvailableForLanguage("de", context_));
  // Removing files that are not there is no error.
  keeper.setConfigDefaultBase64ValuesWithNmt("", "", "");
  EXPECT_TRUE(keeper.updateRapidResponseFiles());
  EXPECT_FALSE(fs::exists(package_));
}

TEST_F(TranslateRapidResponseTest, FailedWriteStopsBeforeTheOtherKinds) {
  // A non-empty directory where the NMT file should go cannot be replaced.
  fs::create_directories(package_ + "/nmt_rapid_response_de_en.pb.bin/inside");
  VNRTranslateRapidResponse keeper("de", true, context_);
  keeper.setConfigDefaultBase64ValuesWithNmt(absl::Base64Escape("nmt"), absl::Base64Escape("pb"),
                                             absl::Base64Escape("stt"));
  config_->TakeReads();
  EXPECT_FALSE(keeper.updateRapidResponseFiles());
  EXPECT_THAT(config_->TakeReads(), ElementsAre("nl_translate_rapid_response_nmt_de_en"));
  EXPECT_FALSE(fs::exists(package_ + "/fallback_to_pb_de_en.pb.bin"));
}

TEST_F(TranslateRapidResponseTest, FetchingRegistersTheBundledDefaults) {
  fs::create_directories(package_);
  VNRTranslateRapidResponse keeper("de", true, context_);
  // Disabled: nothing registered, nothing fetched; known values still written.
  keeper.setConfigDefaultBase64ValuesWithNmt(absl::Base64Escape("set"), "", "");
  const int calls = config_->setDefaultsCalls();
  ASSERT_TRUE(keeper.updateRapidResponseFiles());
  EXPECT_EQ(config_->setDefaultsCalls(), calls);
  EXPECT_EQ(config_->fetches(), 0);
  EXPECT_EQ(ReadFile(package_ + "/nmt_rapid_response_de_en.pb.bin"), "set");

  const std::string bundle = root_ + "/res/" + VNRTranslateModelProfileBundleName;
  fs::create_directories(bundle);
  std::ofstream(bundle + "/" + VNRRapidResponseDefaultsFileName)
      << "{\"nl_translate_rapid_response_stt_de_en\": \"" << absl::Base64Escape("bundled")
      << "\", \"ignored\": 3}";
  EXPECT_EQ(keeper.rapidResponseDefaults(),
            (std::map<std::string, std::string>{
                {"nl_translate_rapid_response_stt_de_en", absl::Base64Escape("bundled")}}));
  VNRTranslateRapidResponse::setRapidResponseFetchingEnabled(true);
  ASSERT_TRUE(keeper.updateRapidResponseFiles());
  EXPECT_EQ(config_->fetches(), 1);
  EXPECT_EQ(ReadFile(package_ + "/stt_rapid_response_de_en.pb.bin"), "bundled");
}

TEST(RapidResponseParsingTest, DefaultsAndValues) {
  EXPECT_FALSE(VNRParseRapidResponseDefaults("[1]").has_value());
  EXPECT_FALSE(VNRParseRapidResponseDefaults("{").has_value());
  EXPECT_THAT(*VNRParseRapidResponseDefaults("{}"), IsEmpty());
  EXPECT_EQ(VNRDecodeRapidResponseValue("aGk="), "hi");
  EXPECT_FALSE(VNRDecodeRapidResponseValue("a_b-").has_value());
}

TEST(RapidResponseWithoutRemoteConfigTest, ReportsNotUpdated) {
  VNRTranslateRapidResponse::setRemoteConfig(nullptr);
  VNRTranslateRapidResponse keeper("de", true, VNRContext::defaultContext());
  EXPECT_FALSE(keeper.updateRapidResponseFiles());
}

TEST(RapidResponseSharedRemoteConfigTest, DefaultReachesTheSharedRemoteConfig) {
  // Re-executed alone, so no other test has replaced the default yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto config = VNRTranslateRapidResponse::remoteConfig();
        if (config == nullptr) _exit(1);
        config->setDefaults({{"nl_translate_rapid_response_nmt_de_en", "dmFsdWU="}});
        _exit(VNRRemoteConfig::remoteConfig()->configValueForKey(
                  "nl_translate_rapid_response_nmt_de_en") == "dmFsdWU="
                  ? 0
                  : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
