#include "sdk_common/vnr_model_manifest.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/file_manager/file_manager.h"
#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"
#include "sdk_common/vnr_errors.h"

namespace {

using ::testing::HasSubstr;

class ModelManifestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lw_manifest_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { platform::FileManager::RemoveItem(dir_, nullptr); }

  void Write(const std::string& name, const std::string& content) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << content;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }

  std::string dir_;
};

TEST_F(ModelManifestTest, ReadsNamesWithoutRequiringTheFiles) {
  Write("m.json",
        R"({"modelType": "IMAGE_LABELING", "modelFile": "M", "labelsFile": "L", "x": 1})");
  platform::ErrorPtr error;
  auto manifest = VNRModelManifest::initWithModelType(0, dir_, "m.json", &error);
  ASSERT_NE(manifest, nullptr);
  EXPECT_EQ(error, nullptr);
  EXPECT_EQ(manifest->modelType(), 0);
  EXPECT_EQ(manifest->modelPath(), dir_ + "/M");
  EXPECT_EQ(manifest->labelsPath(), dir_ + "/L");
  EXPECT_EQ(manifest->modelFilename(), "M");
  EXPECT_EQ(manifest->labelsFilename(), "L");
  EXPECT_EQ(manifest->modelDirectoryPath(), dir_);
}

TEST_F(ModelManifestTest, BrokenManifestsAreLoggedAndRefused) {
  struct Case {
    std::string content;
    long number;
    std::string message;
  };
  const std::string path = "(" + dir_ + "/m.json)";
  const std::vector<Case> cases = {
      {"", 17000, "Error in reading model manifest file " + path + ": "},
      {"[1, 2]", 17001, "Error in parsing model manifest file " + path + ": (null)"},
      {"{}", 17001, "Error in parsing model manifest file " + path + ": (null)"},
      {"{\"modelType\": ", 17001, "Error in parsing model manifest file " + path + ": "},
      {R"({"modelType": 0, "modelFile": "M", "labelsFile": "L"})", 17002,
       "Missing 'modelType' in model manifest file " + path},
      {R"({"modelType": "OBJECT_DETECTION", "modelFile": "M", "labelsFile": "L"})", 17003,
       "Invalid 'modelType' in model manifest file " + path +
           ": OBJECT_DETECTION (expected 'IMAGE_LABELING')"},
      {R"({"modelType": "IMAGE_LABELING", "modelFile": "", "labelsFile": "L"})", 17004,
       "Missing 'modelFile' in model manifest file " + path},
      {R"({"modelType": "IMAGE_LABELING", "modelFile": "M", "labelsFile": ["L"]})", 17005,
       "Missing 'labelsFile' in model manifest file " + path},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    Write("m.json", c.content);
    absl::CaptureLogSink capture;
    platform::ErrorPtr error;
    EXPECT_EQ(VNRModelManifest::initWithModelType(0, dir_, "m.json", &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), 3);
    EXPECT_THAT(error->localized_description(), HasSubstr(c.message));
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].severity, absl::LogSeverity::kError);
    EXPECT_THAT(capture.Lines()[0].message,
                HasSubstr("[I-VNR0" + std::to_string(c.number) + "] " +
                          error->localized_description()));
  }
  platform::ErrorPtr error;
  EXPECT_EQ(VNRModelManifest::initWithModelType(0, dir_, "absent.json", &error), nullptr);
  ASSERT_NE(error, nullptr);
  EXPECT_THAT(error->localized_description(), HasSubstr("Error in reading model manifest file"));
}

TEST_F(ModelManifestTest, DescribingRequiresTheDirectoryAndBothFiles) {
  platform::ErrorPtr error;
  EXPECT_EQ(VNRModelManifest::initWithModelType(0, dir_ + "/none", "M", "L", &error), nullptr);
  EXPECT_EQ(error->localized_description(), "Model directory does not exist: " + dir_ + "/none");
  EXPECT_EQ(error->code(), 3);
  EXPECT_EQ(VNRModelManifest::initWithModelType(0, dir_, "M", "L", &error), nullptr);
  EXPECT_EQ(error->localized_description(), "Model file does not exist: " + dir_ + "/M");
  Write("M", "model");
  EXPECT_EQ(VNRModelManifest::initWithModelType(0, dir_, "M", "L", &error), nullptr);
  EXPECT_EQ(error->localized_description(), "Labels file does not exist: " + dir_ + "/L");
  Write("L", "a\nb");
  error = nullptr;
  auto manifest = VNRModelManifest::initWithModelType(0, dir_, "M", "L", &error);
  ASSERT_NE(manifest, nullptr);
  EXPECT_EQ(error, nullptr);
}

TEST_F(ModelManifestTest, SavingReplacesAndReadsBack) {
  Write("M", "model");
  Write("L", "labels");
  Write("manifest.json", "old content");
  platform::ErrorPtr error;
  auto manifest = VNRModelManifest::initWithModelType(0, dir_, "M", "L", &error);
  ASSERT_NE(manifest, nullptr);
  ASSERT_TRUE(manifest->saveManifestToFileWithName("manifest.json", &error));
  manifest->setLabelsFilename("L2");
  ASSERT_TRUE(manifest->saveManifestToFileWithName("manifest.json", &error));
  auto read = VNRModelManifest::initWithModelType(0, dir_, "manifest.json", &error);
  ASSERT_NE(read, nullptr) << Read("manifest.json");
  EXPECT_EQ(read->modelFilename(), "M");
  EXPECT_EQ(read->labelsFilename(), "L2");
  EXPECT_EQ(VNRModelManifest::stringNameForModelType(read->modelType()), "IMAGE_LABELING");

  // A name that is not UTF-8 cannot be encoded.
  manifest->setModelFilename("bad\xff");
  absl::CaptureLogSink capture;
  EXPECT_FALSE(manifest->saveManifestToFileWithName("manifest.json", &error));
  EXPECT_EQ(error->code(), 3);
  EXPECT_THAT(error->localized_description(),
              HasSubstr("Failed to convert model manifest JSON from `NSDictionary` to `NSData`"));
  EXPECT_THAT(Read("manifest.json"), HasSubstr("\"L2\""));

  // A directory that vanished fails the atomic write.
  manifest->setModelFilename("M");
  manifest->setModelDirectoryPath(dir_ + "/gone");
  EXPECT_FALSE(manifest->saveManifestToFileWithName("manifest.json", &error));
  EXPECT_EQ(error->code(), 2);
  EXPECT_EQ(error->localized_description(),
            "Failed to save to model manifest at (" + dir_ + "/gone/manifest.json)");
}

TEST_F(ModelManifestTest, LocalModels) {
  auto both = VNRLocalModel::initWithPath("/a/model.tflite", "/a/manifest.json");
  EXPECT_EQ(both->description(), "manifestPath: /a/manifest.json");
  EXPECT_EQ(VNRLocalModel::initWithPath("/a/model.tflite")->description(),
            "path: /a/model.tflite");

  auto first = VNRLocalModel::initWithPath("", "/a/manifest.json");
  auto second = VNRLocalModel::initWithPath("", "/a/manifest.json");
  EXPECT_TRUE(first->isEqual(second.get()));
  EXPECT_EQ(first->hash(), second->hash());
  EXPECT_FALSE(first->isEqual(both.get()));
  EXPECT_FALSE(first->isEqual(nullptr));

  const auto& info = both->loggingProtoOptions()->model_info();
  EXPECT_EQ(info.source(), 2);
  EXPECT_EQ(info.uri(), "/a/model.tflite");
  EXPECT_TRUE(info.is_manifest_model());
  const auto& manifestOnly = first->loggingProtoOptions()->model_info();
  EXPECT_EQ(manifestOnly.uri(), "/a/manifest.json");
  EXPECT_FALSE(VNRLocalModel::initWithPath("/m")->loggingProtoOptions()->model_info()
                   .is_manifest_model());

  Write("m.json", R"({"modelType": "IMAGE_LABELING", "modelFile": "M", "labelsFile": "L"})");
  auto fromManifest = VNRLocalModel::initWithManifestPath(dir_ + "/m.json");
  ASSERT_NE(fromManifest, nullptr);
  EXPECT_EQ(fromManifest->path(), dir_ + "/M");
  EXPECT_EQ(fromManifest->manifestPath(), dir_ + "/m.json");
  Write("broken.json", "{");
  EXPECT_EQ(VNRLocalModel::initWithManifestPath(dir_ + "/broken.json"), nullptr);
}

}  // namespace
