#include "platform/tflite/model.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/tflite/schema_utils.h"
#include "platform/tflite/tensor_bytes.h"
#include "platform/tflite/tensor_writers.h"

namespace tflite {
namespace internal {
namespace {

constexpr uint32_t kSchemaVersion = 3;

// Runs the checklist; the first failure is reported once.
class ModelChecker {
 public:
  ModelChecker(const uint8_t* data, size_t size, ErrorReporter* reporter)
      : data_(data), size_(size), reporter_(reporter) {}

  bool Check() {
    if (size_ < 8) {
      return Fail("Model check failed: %zu bytes is too small for a model",
                  size_);
    }
    if (std::memcmp(data_ + 4, ModelIdentifier(), 4) != 0) {
      return Fail("Model check failed: file identifier is not TFL3");
    }
    // The flatbuffer itself stays below 2 GB; data may follow it.
    const size_t verify_size =
        std::min<size_t>(size_, FLATBUFFERS_MAX_BUFFER_SIZE - 1);
    flatbuffers::Verifier verifier(data_, verify_size);
    if (!VerifyModelBuffer(verifier)) {
      return Fail("Model check failed: the flatbuffer does not verify");
    }
    model_ = tflite::GetModel(data_);
    if (model_->version() != kSchemaVersion) {
      return Fail(
          "Model check failed: schema version %u is not supported (only 3)",
          model_->version());
    }
    return CheckOperatorCodes() && CheckBuffers() && CheckSubgraphs() &&
           CheckSignatures();
  }

 private:
  bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, format);
    reporter_->Report(format, args);
    va_end(args);
    return false;
  }

  bool CheckOperatorCodes() {
    const auto* codes = model_->operator_codes();
    if (codes == nullptr) return true;
    for (uint32_t i = 0; i < codes->size(); ++i) {
      const OperatorCode* code = codes->Get(i);
      const int32_t builtin = GetBuiltinCode(code);
      if (builtin < BuiltinOperator_MIN || builtin > BuiltinOperator_MAX ||
          builtin == BuiltinOperator_PLACEHOLDER_FOR_GREATER_OP_CODES) {
        return Fail("Model check failed: operator code %u has unknown builtin "
                    "code %d", i, builtin);
      }
      if (builtin == BuiltinOperator_CUSTOM &&
          (code->custom_code() == nullptr || code->custom_code()->size() == 0)) {
        return Fail("Model check failed: operator code %u is CUSTOM without a "
                    "name", i);
      }
    }
    return true;
  }

  bool CheckBuffers() {
    const auto* buffers = model_->buffers();
    if (buffers == nullptr) return true;
    for (uint32_t i = 0; i < buffers->size(); ++i) {
      if (!GetBufferBytes(buffers->Get(i), data_, size_).in_range) {
        return Fail("Model check failed: buffer %u lies outside the model "
                    "bytes", i);
      }
    }
    return true;
  }

  bool CheckSubgraphs() {
    const auto* subgraphs = model_->subgraphs();
    if (subgraphs == nullptr || subgraphs->size() == 0) {
      return Fail("Model check failed: the model has no subgraph");
    }
    for (uint32_t s = 0; s < subgraphs->size(); ++s) {
      if (!CheckSubgraph(s, subgraphs->Get(s))) return false;
    }
    return true;
  }

  bool CheckTensorList(uint32_t s, const char* what,
                       const flatbuffers::Vector<int32_t>* list,
                       uint32_t num_tensors, bool allow_absent) {
    if (list == nullptr) return true;
    for (int32_t index : *list) {
      if (index == -1 && allow_absent) continue;
      if (index < 0 || static_cast<uint32_t>(index) >= num_tensors) {
        return Fail("Model check failed: %s of subgraph %u names tensor %d, "
                    "out of range (%u tensors)", what, s, index, num_tensors);
      }
    }
    return true;
  }

  bool CheckSubgraph(uint32_t s, const SubGraph* subgraph) {
    const auto* tensors = subgraph->tensors();
    const uint32_t num_tensors = tensors == nullptr ? 0 : tensors->size();
    for (uint32_t t = 0; t < num_tensors; ++t) {
      if (!CheckTensor(s, t, tensors->Get(t))) return false;
    }
    if (!CheckTensorList(s, "an input", subgraph->inputs(), num_tensors,
                         false) ||
        !CheckTensorList(s, "an output", subgraph->outputs(), num_tensors,
                         false)) {
      return false;
    }
    const auto* ops = subgraph->operators();
    if (ops == nullptr) return true;
    const uint32_t num_codes =
        model_->operator_codes() == nullptr ? 0 : model_->operator_codes()->size();
    for (uint32_t o = 0; o < ops->size(); ++o) {
      const Operator* op = ops->Get(o);
      if (op->opcode_index() >= num_codes) {
        return Fail("Model check failed: operator %u of subgraph %u has "
                    "operator code index %u, out of range (%u codes)",
                    o, s, op->opcode_index(), num_codes);
      }
      char what[64];
      std::snprintf(what, sizeof(what), "operator %u's input", o);
      if (!CheckTensorList(s, what, op->inputs(), num_tensors, true)) {
        return false;
      }
      std::snprintf(what, sizeof(what), "operator %u's output", o);
      if (!CheckTensorList(s, what, op->outputs(), num_tensors, false)) {
        return false;
      }
      if (!GetCustomOptionBytes(op, data_, size_).in_range) {
        return Fail("Model check failed: custom options of operator %u of "
                    "subgraph %u lie outside the model bytes", o, s);
      }
    }
    std::vector<int> writers;
    std::string error;
    if (!FindTensorWriters(*model_, data_, size_, s, &writers, &error)) {
      return Fail("Model check failed: in subgraph %u, %s", s, error.c_str());
    }
    return true;
  }

  bool CheckTensor(uint32_t s, uint32_t t, const Tensor* tensor) {
    TfLiteType type;
    if (!ConvertTensorType(tensor->type(), &type)) {
      return Fail("Model check failed: tensor %u of subgraph %u has unknown "
                  "type %d", t, s, static_cast<int>(tensor->type()));
    }
    if (tensor->sparsity() != nullptr) {
      return Fail("Model check failed: tensor %u of subgraph %u is sparse, "
                  "which is not supported", t, s);
    }
    std::vector<int> shape;
    if (tensor->shape() != nullptr) {
      shape.assign(tensor->shape()->begin(), tensor->shape()->end());
    }
    int64_t count;
    if (!ElementCount(shape.data(), static_cast<int>(shape.size()), &count)) {
      return Fail("Model check failed: tensor %u of subgraph %u has an "
                  "invalid shape", t, s);
    }
    const auto* buffers = model_->buffers();
    const uint32_t num_buffers = buffers == nullptr ? 0 : buffers->size();
    if (tensor->buffer() >= num_buffers && !(tensor->buffer() == 0)) {
      return Fail("Model check failed: tensor %u of subgraph %u has buffer "
                  "index %u, out of range (%u buffers)", t, s,
                  tensor->buffer(), num_buffers);
    }
    if (tensor->buffer() < num_buffers) {
      const ByteRange bytes =
          GetBufferBytes(buffers->Get(tensor->buffer()), data_, size_);
      if (bytes.size > 0) {
        if (tensor->is_variable()) {
          return Fail("Model check failed: variable tensor %u of subgraph %u "
                      "has constant data", t, s);
        }
        if (!CheckConstantSize(s, t, type, shape, count, bytes)) return false;
      }
    }
    return CheckQuantization(s, t, tensor->quantization(), shape);
  }

  bool CheckConstantSize(uint32_t s, uint32_t t, TfLiteType type,
                         const std::vector<int>& shape, int64_t count,
                         const ByteRange& bytes) {
    if (type == kTfLiteString) {
      if (!IsValidStringBuffer(bytes.data, bytes.size, count)) {
        return Fail("Model check failed: constant data of string tensor %u "
                    "of subgraph %u is malformed", t, s);
      }
      return true;
    }
    size_t expected;
    if (!BytesRequired(type, shape.data(), static_cast<int>(shape.size()),
                       &expected)) {
      return Fail("Model check failed: tensor %u of subgraph %u of type %s "
                  "cannot hold constant data", t, s, TfLiteTypeGetName(type));
    }
    if (expected != bytes.size) {
      return Fail("Model check failed: constant data of tensor %u of subgraph "
                  "%u has %zu bytes, its shape and type need %zu", t, s,
                  bytes.size, expected);
    }
    return true;
  }

  bool CheckQuantization(uint32_t s, uint32_t t,
                         const QuantizationParameters* q,
                         const std::vector<int>& shape) {
    if (q == nullptr) return true;
    if (q->details_type() != QuantizationDetails_NONE) {
      return Fail("Model check failed: tensor %u of subgraph %u uses a "
                  "quantisation scheme other than affine", t, s);
    }
    if (q->scale() == nullptr || q->scale()->size() == 0) return true;
    const uint32_t n = q->scale()->size();
    if (q->zero_point() == nullptr || q->zero_point()->size() != n) {
      return Fail("Model check failed: quantisation of tensor %u of subgraph "
                  "%u has %u scales but %u zero points", t, s, n,
                  q->zero_point() == nullptr ? 0 : q->zero_point()->size());
    }
    for (int64_t zero_point : *q->zero_point()) {
      if (zero_point < std::numeric_limits<int32_t>::min() ||
          zero_point > std::numeric_limits<int32_t>::max()) {
        return Fail("Model check failed: quantisation of tensor %u of "
                    "subgraph %u has a zero point out of range", t, s);
      }
    }
    if (n == 1) return true;
    const int dim = q->quantized_dimension();
    if (dim < 0 || dim >= static_cast<int>(shape.size())) {
      return Fail("Model check failed: quantisation of tensor %u of subgraph "
                  "%u names dimension %d of a rank %zu tensor", t, s, dim,
                  shape.size());
    }
    if (static_cast<int64_t>(n) != shape[dim]) {
      return Fail("Model check failed: quantisation of tensor %u of subgraph "
                  "%u has %u scales for a dimension of %d", t, s, n,
                  shape[dim]);
    }
    return true;
  }

  bool CheckSignatures() {
    const auto* signatures = model_->signature_defs();
    if (signatures == nullptr) return true;
    const auto* subgraphs = model_->subgraphs();
    for (uint32_t i = 0; i < signatures->size(); ++i) {
      const SignatureDef* signature = signatures->Get(i);
      if (signature->subgraph_index() >= subgraphs->size()) {
        return Fail("Model check failed: signature %u names subgraph %u, out "
                    "of range (%u subgraphs)", i, signature->subgraph_index(),
                    subgraphs->size());
      }
      const auto* tensors = subgraphs->Get(signature->subgraph_index())->tensors();
      const uint32_t num_tensors = tensors == nullptr ? 0 : tensors->size();
      for (const auto* list : {signature->inputs(), signature->outputs()}) {
        if (list == nullptr) continue;
        for (const TensorMap* entry : *list) {
          if (entry->name() == nullptr) {
            return Fail("Model check failed: signature %u has a tensor "
                        "without a name", i);
          }
          if (entry->tensor_index() >= num_tensors) {
            return Fail("Model check failed: signature %u maps '%s' to tensor "
                        "%u, out of range (%u tensors)", i,
                        entry->name()->c_str(), entry->tensor_index(),
                        num_tensors);
          }
        }
      }
    }
    return true;
  }

  const uint8_t* data_;
  size_t size_;
  ErrorReporter* reporter_;
  const Model* model_ = nullptr;
};

}  // namespace

bool CheckModelBytes(const uint8_t* data, size_t size,
                     ErrorReporter* reporter) {
  if (data == nullptr) {
    reporter->Report("Model check failed: no model bytes");
    return false;
  }
  return ModelChecker(data, size, reporter).Check();
}

}  // namespace internal

std::unique_ptr<FlatBufferModel> FlatBufferModel::Build(
    std::unique_ptr<Allocation> allocation, TfLiteVerifier* extra_verifier,
    ErrorReporter* error_reporter) {
  if (error_reporter == nullptr) error_reporter = DefaultErrorReporter();
  if (!allocation->valid()) return nullptr;
  // The reader loads scalars of up to 8 bytes in place.
  if (reinterpret_cast<uintptr_t>(allocation->base()) % 8 != 0) {
    allocation = std::make_unique<CopiedAllocation>(
        allocation->base(), allocation->bytes(), error_reporter);
    if (!allocation->valid()) return nullptr;
  }
  const auto* data = static_cast<const uint8_t*>(allocation->base());
  const size_t size = allocation->bytes();
  if (!internal::CheckModelBytes(data, size, error_reporter)) return nullptr;
  if (extra_verifier != nullptr &&
      !extra_verifier->Verify(
          reinterpret_cast<const char*>(data),
          static_cast<int>(std::min<size_t>(size, std::numeric_limits<int>::max())),
          error_reporter)) {
    error_reporter->Report("Model check failed: the extra verifier refused "
                           "the model");
    return nullptr;
  }
  const Model* model = tflite::GetModel(data);
  return std::unique_ptr<FlatBufferModel>(
      new FlatBufferModel(std::move(allocation), model, error_reporter));
}

std::unique_ptr<FlatBufferModel> FlatBufferModel::BuildFromBuffer(
    const char* caller_owned_buffer, size_t buffer_size,
    ErrorReporter* error_reporter) {
  return Build(
      std::make_unique<MemoryAllocation>(caller_owned_buffer, buffer_size),
      nullptr, error_reporter);
}

std::unique_ptr<FlatBufferModel> FlatBufferModel::VerifyAndBuildFromBuffer(
    const char* caller_owned_buffer, size_t buffer_size,
    TfLiteVerifier* extra_verifier, ErrorReporter* error_reporter) {
  return Build(
      std::make_unique<MemoryAllocation>(caller_owned_buffer, buffer_size),
      extra_verifier, error_reporter);
}

std::unique_ptr<FlatBufferModel> FlatBufferModel::VerifyAndBuildFromFile(
    const char* filename, TfLiteVerifier* extra_verifier,
    ErrorReporter* error_reporter) {
  if (error_reporter == nullptr) error_reporter = DefaultErrorReporter();
  return Build(std::make_unique<MMAPAllocation>(filename, error_reporter),
               extra_verifier, error_reporter);
}

}  // namespace tflite
