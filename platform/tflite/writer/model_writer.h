// Writes `.tflite` model files for tests and demo data (never linked into
// the engine). It writes what it is told, unchecked, so that tests can also
// make damaged models.
#ifndef PLATFORM_TFLITE_WRITER_MODEL_WRITER_H_
#define PLATFORM_TFLITE_WRITER_MODEL_WRITER_H_

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/tflite/schema_generated.h"

namespace tflite {

class ModelWriter {
 public:
  struct Quantization {
    std::vector<float> scale;
    std::vector<int64_t> zero_point;
    int quantized_dimension = 0;
  };

  ModelWriter();

  // The builder options tables are made with, before the operator using
  // them is added.
  flatbuffers::FlatBufferBuilder& builder() { return builder_; }

  // Returns the tensor's index. Non-empty `data` makes it a constant with
  // its own buffer.
  int AddTensor(TensorType type, std::vector<int> shape, std::string name,
                std::string data = "", const Quantization* quantization = nullptr,
                bool is_variable = false, std::vector<int> shape_signature = {});
  // Returns the operator's index.
  int AddBuiltinOperator(BuiltinOperator op, std::vector<int> inputs,
                         std::vector<int> outputs,
                         BuiltinOptions options_type = BuiltinOptions_NONE,
                         flatbuffers::Offset<void> options = 0,
                         int version = 1);
  int AddCustomOperator(const std::string& name, std::vector<int> inputs,
                        std::vector<int> outputs, std::string options = "",
                        int version = 1);
  void SetInputs(std::vector<int> inputs) { inputs_ = std::move(inputs); }
  void SetOutputs(std::vector<int> outputs) { outputs_ = std::move(outputs); }
  void AddSignature(std::string key, std::map<std::string, int> inputs,
                    std::map<std::string, int> outputs,
                    uint32_t subgraph_index = 0);
  void SetDescription(std::string description) {
    description_ = std::move(description);
  }

  // Overrides for damaged models.
  void SetVersion(uint32_t version) { version_ = version; }
  void SetTensorBuffer(int tensor, uint32_t buffer) {
    tensors_[tensor].buffer_override = buffer;
  }
  void SetOperatorCodeIndex(int op, uint32_t index) {
    operators_[op].opcode_override = index;
  }
  // Appends an empty second subgraph (for signatures naming it).
  void AddEmptySubgraph() { extra_subgraphs_ = 1; }

  // The model bytes. Call once.
  std::string Finish();

  // Little-endian element bytes.
  template <typename T>
  static std::string Bytes(const std::vector<T>& values) {
    std::string out(values.size() * sizeof(T), '\0');
    if (!values.empty()) std::memcpy(&out[0], values.data(), out.size());
    return out;
  }

 private:
  struct TensorEntry {
    TensorType type;
    std::vector<int> shape;
    std::string name;
    std::string data;
    bool has_quantization = false;
    Quantization quantization;
    bool is_variable = false;
    std::vector<int> shape_signature;
    int64_t buffer_override = -1;
  };
  struct OperatorEntry {
    uint32_t opcode_index;
    std::vector<int> inputs;
    std::vector<int> outputs;
    BuiltinOptions options_type;
    flatbuffers::Offset<void> options;
    bool custom = false;
    std::string custom_options;
    int64_t opcode_override = -1;
  };
  struct SignatureEntry {
    std::string key;
    std::map<std::string, int> inputs;
    std::map<std::string, int> outputs;
    uint32_t subgraph_index;
  };

  uint32_t OperatorCodeIndex(int32_t code, const std::string& custom_name,
                             int version);

  flatbuffers::FlatBufferBuilder builder_;
  uint32_t version_ = 3;
  std::string description_ = "lingoweave model writer";
  std::vector<TensorEntry> tensors_;
  std::vector<OperatorEntry> operators_;
  std::vector<std::tuple<int32_t, std::string, int>> operator_codes_;
  std::vector<int> inputs_;
  std::vector<int> outputs_;
  std::vector<SignatureEntry> signatures_;
  int extra_subgraphs_ = 0;
};

}  // namespace tflite

#endif  // PLATFORM_TFLITE_WRITER_MODEL_WRITER_H_
