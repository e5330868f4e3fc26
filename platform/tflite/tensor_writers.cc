#include "platform/tflite/tensor_writers.h"

#include "absl/strings/str_cat.h"
#include "platform/tflite/schema_utils.h"

namespace tflite {
namespace internal {
namespace {

template <typename T>
uint32_t ListSize(const flatbuffers::Vector<T>* list) {
  return list == nullptr ? 0 : list->size();
}

}  // namespace

bool FindTensorWriters(const Model& model, const uint8_t* base, size_t size,
                       uint32_t subgraph_index, std::vector<int>* writers,
                       std::string* error) {
  const SubGraph* subgraph = model.subgraphs()->Get(subgraph_index);
  const auto* tensors = subgraph->tensors();
  const int count = static_cast<int>(ListSize(tensors));
  const auto* buffers = model.buffers();
  const auto in_range = [count](int32_t t) { return t >= 0 && t < count; };
  const auto describe = [tensors](int t) {
    const Tensor* tensor = tensors->Get(t);
    return absl::StrCat(
        "tensor ", t, " ('",
        tensor->name() == nullptr ? "" : tensor->name()->c_str(), "')");
  };

  writers->assign(count, kNoWriter);
  std::vector<bool> constant(count, false);
  for (int t = 0; t < count; ++t) {
    const uint32_t buffer = tensors->Get(t)->buffer();
    constant[t] = buffer < ListSize(buffers) &&
                  GetBufferBytes(buffers->Get(buffer), base, size).size > 0;
  }
  for (uint32_t i = 0; i < ListSize(subgraph->inputs()); ++i) {
    const int32_t t = subgraph->inputs()->Get(i);
    if (in_range(t)) (*writers)[t] = kWrittenByCaller;
  }
  const auto* ops = subgraph->operators();
  for (uint32_t o = 0; o < ListSize(ops); ++o) {
    const Operator* op = ops->Get(o);
    const int writer = static_cast<int>(o);
    for (const auto* list : {op->outputs(), op->intermediates()}) {
      for (uint32_t k = 0; k < ListSize(list); ++k) {
        const int32_t t = list->Get(k);
        if (!in_range(t)) continue;
        int& current = (*writers)[t];
        if (constant[t]) {
          *error = absl::StrCat("operator ", o, " writes constant ",
                                describe(t));
          return false;
        }
        if (current == kWrittenByCaller) {
          *error = absl::StrCat("operator ", o, " writes graph input ",
                                describe(t));
          return false;
        }
        if (current == writer) {
          *error = absl::StrCat("operator ", o, " writes ", describe(t),
                                " twice");
          return false;
        }
        if (current != kNoWriter) {
          *error = absl::StrCat(describe(t), " is written by operator ",
                                current, " and operator ", o);
          return false;
        }
        current = writer;
      }
    }
    for (uint32_t k = 0; k < ListSize(op->inputs()); ++k) {
      const int32_t t = op->inputs()->Get(k);
      if (in_range(t) && (*writers)[t] == writer) {
        *error = absl::StrCat("operator ", o, " reads ", describe(t),
                              ", which it writes");
        return false;
      }
    }
  }
  return true;
}

}  // namespace internal
}  // namespace tflite
