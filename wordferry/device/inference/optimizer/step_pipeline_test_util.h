// A recurrent step pipeline for tests and benchmarks of dispatch coalescing: inputs w
// (shared), x (strided on axis 0) and h (state), outputs y (strided on axis
// 0) and h_out (state), one variant per dispatch stride, run by the test
// driver's strided step kernel.
#ifndef WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_STEP_PIPELINE_TEST_UTIL_H_
#define WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_STEP_PIPELINE_TEST_UTIL_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/status/statusor.h"
#include "wordferry/device/inference/device_executable.h"
#include "wordferry/device/inference/pipeline_writer.h"
#include "wordferry/device/inference/test_driver.h"

namespace wordferry {
namespace device {
namespace inference {
namespace testing {

struct StepPipelineOptions {
  std::string name = "step";
  // One variant per stride; 1 is written without a stride field.
  std::vector<int> strides = {1, 2};
  // Rows of y per step in each stride variant, when they must disagree with
  // the stride (a faulty pipeline file); empty: one row per step.
  std::vector<int> y_rows;
  int width = 2;
};

inline absl::StatusOr<std::shared_ptr<DeviceExecutableSet>> LoadStepPipeline(
    TestDriver* driver, const StepPipelineOptions& options) {
  const int32_t kFloat = 8;
  auto edge = [&](const char* name, std::vector<int32_t> dims,
                  absl::optional<int32_t> stride_axis) {
    EdgeSpec spec;
    spec.name = name;
    spec.attr = TensorAttrSpec{kFloat, dims, {}};
    spec.dispatch_stride_axis = stride_axis;
    return spec;
  };
  ExecutableSpec executable;
  executable.name = options.name;
  executable.target = TargetSpec{"test", "cpu", 0};
  for (size_t v = 0; v < options.strides.size(); ++v) {
    const int stride = options.strides[v];
    const int y_rows = options.y_rows.empty() ? stride : options.y_rows[v];
    VariantSpec variant;
    if (stride != 1) variant.dispatch_stride = stride;
    variant.inputs = {edge("w", {options.width}, {}),
                      edge("x", {stride, options.width}, 0),
                      edge("h", {options.width}, {})};
    variant.outputs = {edge("y", {y_rows, options.width}, 0),
                       edge("h_out", {options.width}, {})};
    variant.state_edges = {StateEdgeSpec{"h", "h_out"}};
    executable.variants.push_back(variant);
    driver->RegisterKernel(options.name, static_cast<int>(v),
                           StridedStepKernel());
  }
  PipelineSpec pipeline;
  pipeline.name = options.name;
  pipeline.executables = {executable};
  return LoadExecutableSet(driver, pipeline);
}

}  // namespace testing
}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_STEP_PIPELINE_TEST_UTIL_H_
