#include "platform/tflite/writer/model_writer.h"

#include <algorithm>

namespace tflite {

ModelWriter::ModelWriter() : builder_(1024) {}

int ModelWriter::AddTensor(TensorType type, std::vector<int> shape,
                           std::string name, std::string data,
                           const Quantization* quantization, bool is_variable,
                           std::vector<int> shape_signature) {
  TensorEntry entry;
  entry.type = type;
  entry.shape = std::move(shape);
  entry.name = std::move(name);
  entry.data = std::move(data);
  if (quantization != nullptr) {
    entry.has_quantization = true;
    entry.quantization = *quantization;
  }
  entry.is_variable = is_variable;
  entry.shape_signature = std::move(shape_signature);
  tensors_.push_back(std::move(entry));
  return static_cast<int>(tensors_.size()) - 1;
}

uint32_t ModelWriter::OperatorCodeIndex(int32_t code,
                                        const std::string& custom_name,
                                        int version) {
  const auto key = std::make_tuple(code, custom_name, version);
  auto it = std::find(operator_codes_.begin(), operator_codes_.end(), key);
  if (it != operator_codes_.end()) {
    return static_cast<uint32_t>(it - operator_codes_.begin());
  }
  operator_codes_.push_back(key);
  return static_cast<uint32_t>(operator_codes_.size()) - 1;
}

int ModelWriter::AddBuiltinOperator(BuiltinOperator op, std::vector<int> inputs,
                                    std::vector<int> outputs,
                                    BuiltinOptions options_type,
                                    flatbuffers::Offset<void> options,
                                    int version) {
  OperatorEntry entry;
  entry.opcode_index = OperatorCodeIndex(op, "", version);
  entry.inputs = std::move(inputs);
  entry.outputs = std::move(outputs);
  entry.options_type = options_type;
  entry.options = options;
  operators_.push_back(std::move(entry));
  return static_cast<int>(operators_.size()) - 1;
}

int ModelWriter::AddCustomOperator(const std::string& name,
                                   std::vector<int> inputs,
                                   std::vector<int> outputs,
                                   std::string options, int version) {
  OperatorEntry entry;
  entry.opcode_index = OperatorCodeIndex(BuiltinOperator_CUSTOM, name, version);
  entry.inputs = std::move(inputs);
  entry.outputs = std::move(outputs);
  entry.options_type = BuiltinOptions_NONE;
  entry.custom = true;
  entry.custom_options = std::move(options);
  operators_.push_back(std::move(entry));
  return static_cast<int>(operators_.size()) - 1;
}

void ModelWriter::AddSignature(std::string key, std::map<std::string, int> inputs,
                               std::map<std::string, int> outputs,
                               uint32_t subgraph_index) {
  signatures_.push_back(
      {std::move(key), std::move(inputs), std::move(outputs), subgraph_index});
}

std::string ModelWriter::Finish() {
  auto& fbb = builder_;
  // Buffer 0 is the empty sentinel; each constant gets its own buffer, its
  // data 16-byte aligned.
  std::vector<flatbuffers::Offset<Buffer>> buffers;
  buffers.push_back(CreateBuffer(fbb));
  std::vector<uint32_t> tensor_buffers;
  for (const TensorEntry& t : tensors_) {
    uint32_t buffer = 0;
    if (!t.data.empty()) {
      fbb.ForceVectorAlignment(t.data.size(), 1, 16);
      auto data = fbb.CreateVector(
          reinterpret_cast<const uint8_t*>(t.data.data()), t.data.size());
      buffers.push_back(CreateBuffer(fbb, data));
      buffer = static_cast<uint32_t>(buffers.size()) - 1;
    }
    if (t.buffer_override >= 0) buffer = static_cast<uint32_t>(t.buffer_override);
    tensor_buffers.push_back(buffer);
  }
  std::vector<flatbuffers::Offset<Tensor>> tensors;
  for (size_t i = 0; i < tensors_.size(); ++i) {
    const TensorEntry& t = tensors_[i];
    flatbuffers::Offset<QuantizationParameters> quantization = 0;
    if (t.has_quantization) {
      quantization = CreateQuantizationParameters(
          fbb, 0, 0, fbb.CreateVector(t.quantization.scale),
          fbb.CreateVector(t.quantization.zero_point), QuantizationDetails_NONE,
          0, t.quantization.quantized_dimension);
    }
    auto shape = fbb.CreateVector(t.shape);
    auto name = fbb.CreateString(t.name);
    flatbuffers::Offset<flatbuffers::Vector<int32_t>> signature = 0;
    if (!t.shape_signature.empty()) signature = fbb.CreateVector(t.shape_signature);
    tensors.push_back(CreateTensor(fbb, shape, t.type, tensor_buffers[i], name,
                                   quantization, t.is_variable, 0, signature));
  }
  std::vector<flatbuffers::Offset<Operator>> operators;
  for (const OperatorEntry& op : operators_) {
    auto inputs = fbb.CreateVector(op.inputs);
    auto outputs = fbb.CreateVector(op.outputs);
    flatbuffers::Offset<flatbuffers::Vector<uint8_t>> custom_options = 0;
    if (op.custom && !op.custom_options.empty()) {
      custom_options = fbb.CreateVector(
          reinterpret_cast<const uint8_t*>(op.custom_options.data()),
          op.custom_options.size());
    }
    const uint32_t opcode = op.opcode_override >= 0
                                ? static_cast<uint32_t>(op.opcode_override)
                                : op.opcode_index;
    operators.push_back(CreateOperator(fbb, opcode, inputs, outputs,
                                       op.options_type, op.options,
                                       custom_options));
  }
  std::vector<flatbuffers::Offset<SubGraph>> subgraphs;
  subgraphs.push_back(CreateSubGraph(
      fbb, fbb.CreateVector(tensors), fbb.CreateVector(inputs_),
      fbb.CreateVector(outputs_), fbb.CreateVector(operators),
      fbb.CreateString("main")));
  for (int i = 0; i < extra_subgraphs_; ++i) {
    subgraphs.push_back(CreateSubGraph(fbb));
  }
  std::vector<flatbuffers::Offset<OperatorCode>> codes;
  for (const auto& [code, custom_name, version] : operator_codes_) {
    // Codes from 127 up keep 127 in the byte field.
    const int8_t byte_code = static_cast<int8_t>(std::min<int32_t>(code, 127));
    codes.push_back(CreateOperatorCode(
        fbb, byte_code, custom_name.empty() ? 0 : fbb.CreateString(custom_name),
        version, static_cast<BuiltinOperator>(code)));
  }
  std::vector<flatbuffers::Offset<SignatureDef>> signatures;
  for (const SignatureEntry& s : signatures_) {
    auto maps = [&fbb](const std::map<std::string, int>& entries) {
      std::vector<flatbuffers::Offset<TensorMap>> out;
      for (const auto& [name, index] : entries) {
        out.push_back(CreateTensorMap(fbb, fbb.CreateString(name),
                                      static_cast<uint32_t>(index)));
      }
      return fbb.CreateVector(out);
    };
    auto inputs = maps(s.inputs);
    auto outputs = maps(s.outputs);
    signatures.push_back(CreateSignatureDef(fbb, inputs, outputs,
                                            fbb.CreateString(s.key),
                                            s.subgraph_index));
  }
  auto model = CreateModel(
      fbb, version_, fbb.CreateVector(codes), fbb.CreateVector(subgraphs),
      fbb.CreateString(description_), fbb.CreateVector(buffers), 0, 0,
      signatures.empty() ? 0 : fbb.CreateVector(signatures));
  FinishModelBuffer(fbb, model);
  return std::string(reinterpret_cast<const char*>(fbb.GetBufferPointer()),
                     fbb.GetSize());
}

}  // namespace tflite
