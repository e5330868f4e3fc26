// A summary of a model and a check of it against a resolver, as statuses.
#ifndef PLATFORM_TFLITE_MODEL_SUMMARY_H_
#define PLATFORM_TFLITE_MODEL_SUMMARY_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "platform/tflite/common.h"
#include "platform/tflite/model.h"
#include "platform/tflite/op_resolver.h"

namespace tflite {

struct ModelSummary {
  struct OperatorCodeInfo {
    int32_t builtin_code = 0;
    // Builtin name ("CONV_2D"), or the custom name for CUSTOM.
    std::string name;
    bool is_custom = false;
    int version = 1;
    // Operators of all subgraphs using this code.
    int count = 0;
  };
  struct TensorInfo {
    int index = 0;
    std::string name;
    TfLiteType type = kTfLiteNoType;
    std::vector<int> shape;
  };
  struct SignatureInfo {
    std::string key;
    uint32_t subgraph_index = 0;
    std::map<std::string, uint32_t> inputs;
    std::map<std::string, uint32_t> outputs;
  };

  uint32_t version = 0;
  std::string description;
  int subgraph_count = 0;
  // Of subgraph 0.
  int tensor_count = 0;
  int operator_count = 0;
  std::map<TfLiteType, int> tensor_type_counts;
  std::vector<OperatorCodeInfo> operator_codes;
  std::vector<TensorInfo> inputs;
  std::vector<TensorInfo> outputs;
  std::vector<SignatureInfo> signatures;

  // Human-readable listing.
  std::string ToString() const;
};

absl::StatusOr<ModelSummary> SummarizeModel(const FlatBufferModel& model);

// UNIMPLEMENTED naming every operator code the resolver lacks, with its
// version; OK when it has them all.
absl::Status CheckModelOperators(const FlatBufferModel& model,
                                 const OpResolver& resolver);

}  // namespace tflite

#endif  // PLATFORM_TFLITE_MODEL_SUMMARY_H_
