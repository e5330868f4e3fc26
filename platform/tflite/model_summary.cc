#include "platform/tflite/model_summary.h"

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "platform/tflite/schema_utils.h"

namespace tflite {
namespace {

ModelSummary::TensorInfo DescribeTensor(const SubGraph* subgraph, int index) {
  ModelSummary::TensorInfo info;
  info.index = index;
  const Tensor* tensor = subgraph->tensors()->Get(index);
  if (tensor->name() != nullptr) info.name = tensor->name()->str();
  ConvertTensorType(tensor->type(), &info.type);
  if (tensor->shape() != nullptr) {
    info.shape.assign(tensor->shape()->begin(), tensor->shape()->end());
  }
  return info;
}

std::string TensorLine(const ModelSummary::TensorInfo& t) {
  return absl::StrCat(t.index, " \"", t.name, "\" ", TfLiteTypeGetName(t.type),
                      " [", absl::StrJoin(t.shape, ","), "]");
}

}  // namespace

absl::StatusOr<ModelSummary> SummarizeModel(const FlatBufferModel& model) {
  const Model* m = model.GetModel();
  if (m == nullptr) return absl::FailedPreconditionError("model not built");
  ModelSummary summary;
  summary.version = m->version();
  if (m->description() != nullptr) summary.description = m->description()->str();
  summary.subgraph_count = static_cast<int>(m->subgraphs()->size());
  if (m->operator_codes() != nullptr) {
    for (const OperatorCode* code : *m->operator_codes()) {
      ModelSummary::OperatorCodeInfo info;
      info.builtin_code = GetBuiltinCode(code);
      info.is_custom = info.builtin_code == BuiltinOperator_CUSTOM;
      info.name = info.is_custom ? code->custom_code()->str()
                                 : BuiltinOperatorName(info.builtin_code);
      info.version = code->version();
      summary.operator_codes.push_back(info);
    }
  }
  for (const SubGraph* subgraph : *m->subgraphs()) {
    if (subgraph->operators() == nullptr) continue;
    for (const Operator* op : *subgraph->operators()) {
      ++summary.operator_codes[op->opcode_index()].count;
    }
  }
  const SubGraph* main = m->subgraphs()->Get(0);
  if (main->tensors() != nullptr) {
    summary.tensor_count = static_cast<int>(main->tensors()->size());
    for (int i = 0; i < summary.tensor_count; ++i) {
      ++summary.tensor_type_counts[DescribeTensor(main, i).type];
    }
  }
  if (main->operators() != nullptr) {
    summary.operator_count = static_cast<int>(main->operators()->size());
  }
  if (main->inputs() != nullptr) {
    for (int index : *main->inputs()) {
      summary.inputs.push_back(DescribeTensor(main, index));
    }
  }
  if (main->outputs() != nullptr) {
    for (int index : *main->outputs()) {
      summary.outputs.push_back(DescribeTensor(main, index));
    }
  }
  if (m->signature_defs() != nullptr) {
    for (const SignatureDef* signature : *m->signature_defs()) {
      ModelSummary::SignatureInfo info;
      if (signature->signature_key() != nullptr) {
        info.key = signature->signature_key()->str();
      }
      info.subgraph_index = signature->subgraph_index();
      if (signature->inputs() != nullptr) {
        for (const TensorMap* entry : *signature->inputs()) {
          info.inputs[entry->name()->str()] = entry->tensor_index();
        }
      }
      if (signature->outputs() != nullptr) {
        for (const TensorMap* entry : *signature->outputs()) {
          info.outputs[entry->name()->str()] = entry->tensor_index();
        }
      }
      summary.signatures.push_back(std::move(info));
    }
  }
  return summary;
}

std::string ModelSummary::ToString() const {
  std::string out = absl::StrCat("version: ", version, "\n");
  if (!description.empty()) absl::StrAppend(&out, "description: ", description, "\n");
  absl::StrAppend(&out, "subgraphs: ", subgraph_count, "\n",
                  "tensors: ", tensor_count, "\n");
  for (const auto& [type, count] : tensor_type_counts) {
    absl::StrAppend(&out, "  ", TfLiteTypeGetName(type), ": ", count, "\n");
  }
  absl::StrAppend(&out, "operators: ", operator_count, "\n", "operator codes: ",
                  operator_codes.size(), "\n");
  for (const OperatorCodeInfo& code : operator_codes) {
    absl::StrAppend(&out, "  ", code.is_custom ? "custom " : "", code.name,
                    " version ", code.version, " count ", code.count, "\n");
  }
  for (const TensorInfo& t : inputs) absl::StrAppend(&out, "input: ", TensorLine(t), "\n");
  for (const TensorInfo& t : outputs) absl::StrAppend(&out, "output: ", TensorLine(t), "\n");
  for (const SignatureInfo& s : signatures) {
    absl::StrAppend(&out, "signature \"", s.key, "\" subgraph ", s.subgraph_index, "\n");
    for (const auto& [name, index] : s.inputs) {
      absl::StrAppend(&out, "  input \"", name, "\": ", index, "\n");
    }
    for (const auto& [name, index] : s.outputs) {
      absl::StrAppend(&out, "  output \"", name, "\": ", index, "\n");
    }
  }
  return out;
}

absl::Status CheckModelOperators(const FlatBufferModel& model,
                                 const OpResolver& resolver) {
  const Model* m = model.GetModel();
  if (m == nullptr) return absl::FailedPreconditionError("model not built");
  std::vector<std::string> missing;
  if (m->operator_codes() != nullptr) {
    for (const OperatorCode* code : *m->operator_codes()) {
      const int32_t builtin = GetBuiltinCode(code);
      if (builtin == BuiltinOperator_CUSTOM) {
        if (resolver.FindOp(code->custom_code()->c_str(), code->version()) == nullptr) {
          missing.push_back(absl::StrCat("custom ", code->custom_code()->str(),
                                         " version ", code->version()));
        }
      } else if (resolver.FindOp(static_cast<BuiltinOperator>(builtin),
                                 code->version()) == nullptr) {
        missing.push_back(absl::StrCat(BuiltinOperatorName(builtin),
                                       " version ", code->version()));
      }
    }
  }
  if (missing.empty()) return absl::OkStatus();
  return absl::UnimplementedError(absl::StrCat(
      "Operators not supported: ", absl::StrJoin(missing, ", ")));
}

}  // namespace tflite
