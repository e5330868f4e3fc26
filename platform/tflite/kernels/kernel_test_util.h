// Builds small models around the builtin kernels and runs them.
#ifndef PLATFORM_TFLITE_KERNELS_KERNEL_TEST_UTIL_H_
#define PLATFORM_TFLITE_KERNELS_KERNEL_TEST_UTIL_H_

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/tflite/interpreter.h"
#include "platform/tflite/kernels/register.h"
#include "platform/tflite/model.h"
#include "platform/tflite/test_util.h"
#include "platform/tflite/writer/model_writer.h"

namespace tflite {
namespace testing {

inline int NumElementsOf(const std::vector<int>& shape) {
  int n = 1;
  for (int d : shape) n *= d;
  return n;
}

class OpModel {
 public:
  using Quantization = ModelWriter::Quantization;

  // A graph input.
  int Input(TensorType type, std::vector<int> shape,
            const Quantization* quantization = nullptr);
  // A model constant.
  template <typename T>
  int Const(TensorType type, std::vector<int> shape, std::vector<T> values) {
    const int index = writer_.AddTensor(type, std::move(shape), Name(),
                                        ModelWriter::Bytes(values));
    operands_.push_back(index);
    return index;
  }
  // A graph output (or an intermediate when `graph_output` is false).
  int Output(TensorType type, std::vector<int> shape = {},
             const Quantization* quantization = nullptr,
             bool graph_output = true);
  flatbuffers::FlatBufferBuilder& builder() { return writer_.builder(); }
  void Op(BuiltinOperator op, std::vector<int> inputs, std::vector<int> outputs,
          BuiltinOptions options_type = BuiltinOptions_NONE,
          flatbuffers::Offset<void> options = 0);
  // One operator over every input and constant (in order of adding) and
  // every output.
  void SingleOp(BuiltinOperator op,
                BuiltinOptions options_type = BuiltinOptions_NONE,
                flatbuffers::Offset<void> options = 0);
  // The interpreter's memory limit, applied by Build.
  void SetMemoryLimit(uint64_t bytes) { options_.SetMemoryLimit(bytes); }
  // Builds the interpreter and allocates; false (with reports) on failure.
  bool Build();
  bool Resize(int tensor, const std::vector<int>& dims);
  bool Invoke();

  template <typename T>
  void Set(int tensor, const std::vector<T>& values) {
    TfLiteTensor* t = interpreter_->tensor(tensor);
    ASSERT_EQ(t->bytes, values.size() * sizeof(T));
    for (size_t i = 0; i < values.size(); ++i) {
      const T value = values[i];
      std::memcpy(t->data.raw + i * sizeof(T), &value, sizeof(T));
    }
  }
  template <typename T>
  std::vector<T> Get(int tensor) const {
    const TfLiteTensor* t = interpreter_->tensor(tensor);
    std::vector<T> out(t->bytes / sizeof(T));
    for (size_t i = 0; i < out.size(); ++i) {
      T value;
      std::memcpy(&value, t->data.raw_const + i * sizeof(T), sizeof(T));
      out[i] = value;
    }
    return out;
  }
  std::vector<int> Shape(int tensor) const;
  // Every report so far, one per line.
  std::string Reports() const;
  Interpreter* interpreter() { return interpreter_.get(); }

 private:
  std::string Name() { return "t" + std::to_string(count_++); }

  ModelWriter writer_;
  int count_ = 0;
  std::vector<int> operands_;
  std::vector<int> inputs_;
  std::vector<int> outputs_;
  std::vector<int> all_outputs_;
  std::string bytes_;
  CapturingReporter reporter_;
  ops::builtin::BuiltinOpResolver resolver_;
  std::unique_ptr<FlatBufferModel> model_;
  std::unique_ptr<Interpreter> interpreter_;
  InterpreterOptions options_;
};

}  // namespace testing
}  // namespace tflite

#endif  // PLATFORM_TFLITE_KERNELS_KERNEL_TEST_UTIL_H_
