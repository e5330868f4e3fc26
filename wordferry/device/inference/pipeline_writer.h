// Builds pipeline files ("WFPE") for tests. Optional fields that are left
// unset are not written, so readers see their defaults. Model blobs and
// buffer data start on 16-byte boundaries so that float weights can be read
// in place.

#ifndef WORDFERRY_DEVICE_INFERENCE_PIPELINE_WRITER_H_
#define WORDFERRY_DEVICE_INFERENCE_PIPELINE_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/types/optional.h"
#include "flatbuffers/flatbuffers.h"

namespace wordferry {
namespace device {
namespace inference {
namespace testing {

struct QuantizationSpec {
  int32_t zero_point = 0;
  double scale = 0.0;
};

struct TensorAttrSpec {
  uint8_t data_type = 0;
  absl::optional<std::vector<int32_t>> shape;
  absl::optional<QuantizationSpec> quantization;
};

struct EdgeSpec {
  std::string name;
  absl::optional<TensorAttrSpec> attr;
  absl::optional<int32_t> dispatch_stride_axis;
  std::string graph_node_name;
  absl::optional<int32_t> graph_io_index;
};

struct StateEdgeSpec {
  std::string input;
  std::string output;
};

struct BlobSpec {
  std::string format = "tflite_flatbuffer";
  std::vector<uint8_t> data;
};

struct BufferRefSpec {
  absl::optional<int32_t> buffer_index;
  absl::optional<int32_t> tensor_index;
};

struct VariantSpec {
  absl::optional<int32_t> dispatch_stride;
  std::vector<EdgeSpec> inputs;
  std::vector<EdgeSpec> outputs;
  std::vector<StateEdgeSpec> state_edges;  // empty: not written
  absl::optional<BlobSpec> blob;
  std::vector<BufferRefSpec> buffer_refs;  // empty: not written
};

struct TargetSpec {
  std::string device_type;
  std::string device_arch;
  uint8_t inference_type = 0;
};

struct ExecutableSpec {
  std::string name;
  absl::optional<TargetSpec> target;
  std::vector<VariantSpec> variants;
  std::vector<std::vector<uint8_t>> buffer_data;  // empty: not written
};

struct PipelineSpec {
  std::string name;
  std::vector<ExecutableSpec> executables;
};

// The finished buffer, with the "WFPE" identifier.
flatbuffers::DetachedBuffer WritePipeline(const PipelineSpec& pipeline);
// The same bytes as a string (for FromString and files).
std::string WritePipelineToString(const PipelineSpec& pipeline);

}  // namespace testing
}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_PIPELINE_WRITER_H_
