// Writes .tflite models from a JSON description and lists models.
//
// Description (every key optional except where noted):
//   {"description": "...", "version": 3,
//    "tensors": [{"name": "x", "type": "FLOAT32", "shape": [1, 3],
//                 "data": [1, 2, 3] | "data_hex": "0a0b...",
//                 "quantization": {"scale": [...], "zero_point": [...],
//                                  "quantized_dimension": 0},
//                 "is_variable": false, "shape_signature": [-1, 3]}],
//    "operators": [{"builtin": "ADD", "version": 1, "inputs": [0, 1],
//                   "outputs": [2],
//                   "options": {"AddOptions": {"fused_activation_function":
//                                              "RELU"}}},
//                  {"custom": "Probe", "custom_options_hex": "0102", ...}],
//    "inputs": [0], "outputs": [2],
//    "signatures": [{"key": "serving_default", "subgraph_index": 0,
//                    "inputs": {"x": 0}, "outputs": {"y": 2}}]}
// "data" holds numbers for numeric types (true/false for BOOL) and texts
// for STRING; "data_hex" gives raw little-endian bytes for any type.
// Options name the options table and its fields as the schema does; enum
// fields take the value's name or number.
#ifndef TOOLS_TFLITE_MODEL_MODEL_JSON_H_
#define TOOLS_TFLITE_MODEL_MODEL_JSON_H_

#include <string>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "platform/tflite/model.h"

namespace tflite {
namespace tools {

// The model bytes.
absl::StatusOr<std::string> WriteModelFromJson(absl::string_view json_text);

// The summary, then every operator, tensor and signature of subgraph 0.
absl::StatusOr<std::string> ListModel(const FlatBufferModel& model);

}  // namespace tools
}  // namespace tflite

#endif  // TOOLS_TFLITE_MODEL_MODEL_JSON_H_
