#include "translating/offline/translator/hybrid/tensor_util.h"

#include <cstring>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "platform/tflite/interpreter.h"
#include "util/task/status_builder.h"

namespace translating {
namespace offline {
namespace translator {
namespace hybrid {
namespace internal {
namespace {

std::vector<int> Dims(const TfLiteTensor& tensor) {
  if (tensor.dims == nullptr) return {};
  return std::vector<int>(tensor.dims->data,
                          tensor.dims->data + tensor.dims->size);
}

}  // namespace

absl::Status ApplyNetworkOptions(bool release_dynamic_tensors,
                                 tflite::Interpreter* interpreter) {
  tflite::InterpreterOptions options;
  options.SetMemoryLimit(tflite::InterpreterOptions::kDefaultMemoryLimit / 3);
  if (release_dynamic_tensors) {
    options.SetEnsureDynamicTensorsAreReleased();
    options.SetPreserveAllTensors(false);
    options.OptimizeMemoryForLargeTensors(0);
  }
  if (interpreter->ApplyOptions(&options) != kTfLiteOk) {
    return util::InternalErrorBuilder()
           << "Could not apply the interpreter options";
  }
  return absl::OkStatus();
}

absl::Status ContainsOrError(const std::map<std::string, uint32_t>& map,
                             absl::string_view name) {
  if (map.count(std::string(name)) > 0) return absl::OkStatus();
  std::vector<std::string> entries;
  entries.reserve(map.size());
  for (const auto& [key, index] : map) {
    entries.push_back(absl::StrCat(key, "=", index));
  }
  return util::InternalErrorBuilder() << "Could not find " << name
                                      << ". in map: "
                                      << absl::StrJoin(entries, "\n");
}

absl::Status CheckInputType(const TfLiteTensor* tensor, absl::string_view name,
                            TfLiteType type) {
  if (tensor == nullptr) {
    return util::InvalidArgumentErrorBuilder()
           << "The network has no tensor for " << name;
  }
  if (tensor->type != type) {
    return util::InvalidArgumentErrorBuilder()
           << "The network's " << name << " is "
           << TfLiteTypeGetName(tensor->type) << ", not "
           << TfLiteTypeGetName(type);
  }
  return absl::OkStatus();
}

absl::Status CopyTensor(const TfLiteTensor& source, TfLiteTensor* destination) {
  if (source.type != destination->type) {
    return util::InvalidArgumentErrorBuilder()
           << "The src and dest tensor have difference shapes. Source type: "
           << static_cast<int>(source.type)
           << " Dest type: " << static_cast<int>(destination->type);
  }
  const std::vector<int> source_dims = Dims(source);
  const std::vector<int> destination_dims = Dims(*destination);
  if (source_dims.size() != destination_dims.size()) {
    return util::InvalidArgumentErrorBuilder()
           << "The src and dest tensor have different dimensions";
  }
  if (source_dims != destination_dims) {
    return util::InvalidArgumentErrorBuilder()
           << "The src and dest tensor have different dimensions.\n"
           << "src_tensor dim: [" << absl::StrJoin(source_dims, ", ") << "]\n"
           << "dest_tensor dim: [" << absl::StrJoin(destination_dims, ", ")
           << "]";
  }
  // Equal types and shapes give equal sizes, unless a tensor lacks memory.
  if (source.bytes != destination->bytes ||
      (source.bytes > 0 && (source.data.raw_const == nullptr ||
                            destination->data.raw == nullptr))) {
    return util::InvalidArgumentErrorBuilder()
           << "The src and dest tensor do not both hold " << source.bytes
           << " bytes of data";
  }
  if (source.bytes > 0) {
    std::memmove(destination->data.raw, source.data.raw_const, source.bytes);
  }
  return absl::OkStatus();
}

absl::Span<const float> AsSpan(const tflite::Interpreter& interpreter,
                               int tensor_index) {
  const TfLiteTensor* tensor = interpreter.tensor(tensor_index);
  if (tensor == nullptr || tensor->type != kTfLiteFloat32 ||
      tensor->data.f == nullptr) {
    return {};
  }
  const int64_t count = ElementCount(*tensor);
  if (count < 0 || static_cast<size_t>(count) * sizeof(float) > tensor->bytes) {
    return {};
  }
  return absl::Span<const float>(tensor->data.f, static_cast<size_t>(count));
}

int64_t ElementCount(const TfLiteTensor& tensor) {
  int64_t count = 1;
  for (int dim : Dims(tensor)) count *= dim;
  return count;
}

absl::Status CopyIntoTensor(const void* values, int64_t count,
                            TfLiteType type, absl::string_view name,
                            TfLiteTensor* tensor) {
  const size_t bytes = static_cast<size_t>(count) * TfLiteTypeGetSize(type);
  if (tensor == nullptr || tensor->type != type ||
      ElementCount(*tensor) != count || tensor->bytes != bytes ||
      (bytes > 0 && tensor->data.raw == nullptr)) {
    return util::InvalidArgumentErrorBuilder()
           << "The input " << name << " does not hold " << count << " "
           << TfLiteTypeGetName(type) << " values";
  }
  if (bytes > 0) std::memcpy(tensor->data.raw, values, bytes);
  return absl::OkStatus();
}

}  // namespace internal
}  // namespace hybrid
}  // namespace translator
}  // namespace offline
}  // namespace translating
