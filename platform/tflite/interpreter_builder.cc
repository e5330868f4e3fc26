#include "platform/tflite/interpreter_builder.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/tflite/op_data_parser.h"
#include "platform/tflite/schema_utils.h"
#include "platform/tflite/tensor_bytes.h"
#include "platform/tflite/tensor_writers.h"

namespace tflite {
namespace {

std::vector<int> ToVector(const flatbuffers::Vector<int32_t>* list) {
  if (list == nullptr) return {};
  return std::vector<int>(list->begin(), list->end());
}

TfLiteIntArray* ToIntArray(const flatbuffers::Vector<int32_t>* list) {
  const std::vector<int> values = ToVector(list);
  TfLiteIntArray* a = TfLiteIntArrayCreate(static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) a->data[i] = values[i];
  return a;
}

// The quantisation of a checked tensor, per tensor or per axis.
void SetQuantization(const QuantizationParameters* q, TfLiteTensor* t) {
  if (q == nullptr || q->scale() == nullptr || q->scale()->size() == 0) return;
  const int n = static_cast<int>(q->scale()->size());
  auto* affine = static_cast<TfLiteAffineQuantization*>(
      std::calloc(1, sizeof(TfLiteAffineQuantization)));
  affine->scale = TfLiteFloatArrayCreate(n);
  affine->zero_point = TfLiteIntArrayCreate(n);
  for (int i = 0; i < n; ++i) {
    affine->scale->data[i] = q->scale()->Get(i);
    affine->zero_point->data[i] = static_cast<int>(q->zero_point()->Get(i));
  }
  affine->quantized_dimension = q->quantized_dimension();
  t->quantization.type = kTfLiteAffineQuantization;
  t->quantization.params = affine;
  if (n == 1) {
    t->params.scale = affine->scale->data[0];
    t->params.zero_point = affine->zero_point->data[0];
  }
}

}  // namespace

InterpreterBuilder::InterpreterBuilder(const FlatBufferModel& model,
                                       const OpResolver& op_resolver)
    : model_(model), op_resolver_(op_resolver) {}

TfLiteStatus InterpreterBuilder::operator()(
    std::unique_ptr<Interpreter>* interpreter) {
  interpreter->reset();
  ErrorReporter* reporter = model_.error_reporter();
  const Model* model = model_.GetModel();
  if (model == nullptr) {
    reporter->Report("InterpreterBuilder: the model was not built");
    return kTfLiteError;
  }
  const auto* base = static_cast<const uint8_t*>(model_.allocation()->base());
  const size_t size = model_.allocation()->bytes();

  // Resolve every operator code; report each one the resolver lacks.
  std::vector<const TfLiteRegistration*> registrations;
  bool missing = false;
  if (model->operator_codes() != nullptr) {
    for (const OperatorCode* code : *model->operator_codes()) {
      const int32_t builtin = GetBuiltinCode(code);
      const TfLiteRegistration* registration = nullptr;
      if (builtin == BuiltinOperator_CUSTOM) {
        registration = op_resolver_.FindOp(code->custom_code()->c_str(),
                                           code->version());
        if (registration == nullptr) {
          reporter->Report("Unsupported custom operator %s version %d",
                           code->custom_code()->c_str(), code->version());
        }
      } else {
        registration = op_resolver_.FindOp(
            static_cast<BuiltinOperator>(builtin), code->version());
        if (registration == nullptr) {
          reporter->Report("Unsupported builtin operator %s version %d",
                           BuiltinOperatorName(builtin).c_str(),
                           code->version());
        }
      }
      missing = missing || registration == nullptr;
      registrations.push_back(registration);
    }
  }
  if (missing) return kTfLiteError;

  // Only subgraph 0 runs.
  std::set<std::string> keys;
  if (model->signature_defs() != nullptr) {
    for (const SignatureDef* signature : *model->signature_defs()) {
      const char* key = signature->signature_key() != nullptr
                            ? signature->signature_key()->c_str()
                            : "";
      if (signature->subgraph_index() != 0) {
        reporter->Report("Signature '%s' names subgraph %u; only subgraph 0 "
                         "runs", key, signature->subgraph_index());
        return kTfLiteError;
      }
      if (!keys.insert(key).second) {
        reporter->Report("Signature '%s' is defined twice", key);
        return kTfLiteError;
      }
    }
  }

  std::vector<int> writers;
  std::string error;
  if (!internal::FindTensorWriters(*model, base, size, 0, &writers, &error)) {
    reporter->Report("InterpreterBuilder: %s", error.c_str());
    return kTfLiteError;
  }

  auto result = std::make_unique<Interpreter>(reporter);
  const SubGraph* subgraph = model->subgraphs()->Get(0);
  const auto* tensors = subgraph->tensors();
  const int num_tensors = tensors == nullptr ? 0 : static_cast<int>(tensors->size());
  result->AddTensors(num_tensors);
  for (int i = 0; i < num_tensors; ++i) {
    const Tensor* tensor = tensors->Get(i);
    TfLiteType type;
    ConvertTensorType(tensor->type(), &type);
    const std::vector<int> dims = ToVector(tensor->shape());
    const char* name = tensor->name() != nullptr ? tensor->name()->c_str() : "";
    ByteRange bytes;
    if (model->buffers() != nullptr && tensor->buffer() < model->buffers()->size()) {
      bytes = GetBufferBytes(model->buffers()->Get(tensor->buffer()), base, size);
    }
    TfLiteTensor* t = result->tensor(i);
    if (bytes.size > 0) {
      if (result->SetTensorParametersReadOnly(
              i, type, name, dims, TfLiteQuantizationParams{},
              reinterpret_cast<const char*>(bytes.data), bytes.size,
              model_.allocation()) != kTfLiteOk) {
        return kTfLiteError;
      }
    } else {
      if (result->SetTensorParametersReadWrite(i, type, name, dims,
                                               tensor->is_variable()) !=
          kTfLiteOk) {
        return kTfLiteError;
      }
    }
    TfLiteQuantizationFree(&t->quantization);
    t->params = TfLiteQuantizationParams{};
    SetQuantization(tensor->quantization(), t);
    if (tensor->shape_signature() != nullptr) {
      t->dims_signature = ToIntArray(tensor->shape_signature());
    }
  }

  if (subgraph->operators() != nullptr) {
    int node_index = 0;
    for (const Operator* op : *subgraph->operators()) {
      const OperatorCode* code = model->operator_codes()->Get(op->opcode_index());
      const int32_t builtin = GetBuiltinCode(code);
      // The node's copy says what it runs, whatever the resolver filled in.
      TfLiteRegistration registration = *registrations[op->opcode_index()];
      registration.builtin_code = builtin;
      registration.version = code->version();
      if (builtin == BuiltinOperator_CUSTOM && registration.custom_name == nullptr) {
        registration.custom_name = code->custom_code()->c_str();
      }
      TfLiteNode node{};
      node.inputs = ToIntArray(op->inputs());
      node.outputs = ToIntArray(op->outputs());
      node.intermediates = TfLiteIntArrayCreate(0);
      node.temporaries = TfLiteIntArrayCreate(0);
      const char* init_data = nullptr;
      size_t init_size = 0;
      if (builtin == BuiltinOperator_CUSTOM) {
        const ByteRange options = GetCustomOptionBytes(op, base, size);
        node.custom_initial_data = options.data;
        node.custom_initial_data_size = static_cast<int>(options.size);
        init_data = reinterpret_cast<const char*>(options.data);
        init_size = options.size;
      } else if (internal::ParseBuiltinOptions(op, builtin, reporter,
                                               &node.builtin_data) !=
                 kTfLiteOk) {
        reporter->Report("Operator %d (%s): options cannot be read",
                         node_index, BuiltinOperatorName(builtin).c_str());
        TfLiteIntArrayFree(node.inputs);
        TfLiteIntArrayFree(node.outputs);
        TfLiteIntArrayFree(node.intermediates);
        TfLiteIntArrayFree(node.temporaries);
        return kTfLiteError;
      } else {
        init_data = static_cast<const char*>(node.builtin_data);
      }
      if (registration.init != nullptr) {
        node.user_data = registration.init(&result->context_, init_data, init_size);
      }
      result->AddNode(node, registration);
      ++node_index;
    }
  }
  result->SetInputs(ToVector(subgraph->inputs()));
  result->SetOutputs(ToVector(subgraph->outputs()));

  if (model->signature_defs() != nullptr) {
    for (const SignatureDef* signature : *model->signature_defs()) {
      Interpreter::SignatureDef def;
      if (signature->signature_key() != nullptr) {
        def.key = signature->signature_key()->str();
      }
      if (signature->inputs() != nullptr) {
        for (const TensorMap* entry : *signature->inputs()) {
          def.inputs[entry->name()->str()] = entry->tensor_index();
        }
      }
      if (signature->outputs() != nullptr) {
        for (const TensorMap* entry : *signature->outputs()) {
          def.outputs[entry->name()->str()] = entry->tensor_index();
        }
      }
      result->AddSignature(std::move(def));
    }
  }
  result->ComputeLastReaders();
  *interpreter = std::move(result);
  return kTfLiteOk;
}

}  // namespace tflite
