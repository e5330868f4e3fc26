// Test fixture for inference sessions: a device manager holding a test
// driver that is also registered, under the same unique name, in the
// process-wide driver registry, and writers of small pipeline files.

#ifndef WORDFERRY_DEVICE_INFERENCE_INFERENCE_SESSION_TEST_UTIL_H_
#define WORDFERRY_DEVICE_INFERENCE_INFERENCE_SESSION_TEST_UTIL_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/statusor.h"
#include "gtest/gtest.h"
#include "wordferry/device/base/flatbuffer_util.h"
#include "wordferry/device/inference/device_driver.h"
#include "wordferry/device/inference/device_manager.h"
#include "wordferry/device/inference/pipeline_def_generated.h"
#include "wordferry/device/inference/pipeline_writer.h"
#include "wordferry/device/inference/test_driver.h"

namespace wordferry {
namespace device {
namespace inference {
namespace testing {

// Registers a test driver factory under `name` once per process.
inline void RegisterTestDriverType(const std::string& name) {
  TestDriverOptions options;
  options.name = name;
  // Already registered by an earlier test: fine.
  DeviceDriverRegistry::Get()
      ->Register(name, TestDriver::Factory(options))
      .IgnoreError();
}

inline EdgeSpec FloatEdge(const std::string& name, std::vector<int32_t> shape,
                          uint8_t data_type = 8) {
  EdgeSpec edge;
  edge.name = name;
  edge.attr = TensorAttrSpec{data_type, std::move(shape), absl::nullopt};
  edge.graph_node_name = name + "_node";
  return edge;
}

inline ExecutableSpec OneVariantExecutable(std::string name,
                                           std::string device_type,
                                           VariantSpec variant,
                                           std::string arch = "",
                                           uint8_t inference_type = 0) {
  ExecutableSpec executable;
  executable.name = std::move(name);
  executable.target =
      TargetSpec{std::move(device_type), std::move(arch), inference_type};
  executable.variants = {std::move(variant)};
  return executable;
}

inline std::unique_ptr<FlatBufferFile<PipelineDef>> PipelineFile(
    const PipelineSpec& spec) {
  auto file = std::make_unique<FlatBufferFile<PipelineDef>>();
  absl::Status status =
      file->FromString("WFPE", WritePipelineToString(spec),
                       &FlatBufferFile<PipelineDef>::VerifierFnT);
  EXPECT_TRUE(status.ok()) << status;
  return file;
}

// A manager whose first driver is a test driver of type `device_type`,
// which is registered in the process-wide registry as well.
class SessionTest : public ::testing::Test {
 protected:
  explicit SessionTest(std::string device_type = "session_test")
      : device_type_(std::move(device_type)) {
    RegisterTestDriverType(device_type_);
    TestDriverOptions options;
    options.name = device_type_;
    auto driver = std::make_unique<TestDriver>(options);
    driver_ = driver.get();
    manager_ = std::make_shared<DeviceManager>();
    EXPECT_TRUE(manager_->RegisterDevice(std::move(driver)).ok());
  }

  std::string device_type_;
  TestDriver* driver_ = nullptr;
  std::shared_ptr<DeviceManager> manager_;
};

}  // namespace testing
}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_INFERENCE_SESSION_TEST_UTIL_H_
