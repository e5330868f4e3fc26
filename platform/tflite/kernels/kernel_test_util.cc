#include "platform/tflite/kernels/kernel_test_util.h"

#include "platform/tflite/interpreter_builder.h"

namespace tflite {
namespace testing {

int OpModel::Input(TensorType type, std::vector<int> shape,
                   const Quantization* quantization) {
  const int index =
      writer_.AddTensor(type, std::move(shape), Name(), "", quantization);
  inputs_.push_back(index);
  operands_.push_back(index);
  return index;
}

int OpModel::Output(TensorType type, std::vector<int> shape,
                    const Quantization* quantization, bool graph_output) {
  const int index =
      writer_.AddTensor(type, std::move(shape), Name(), "", quantization);
  if (graph_output) outputs_.push_back(index);
  all_outputs_.push_back(index);
  return index;
}

void OpModel::Op(BuiltinOperator op, std::vector<int> inputs,
                 std::vector<int> outputs, BuiltinOptions options_type,
                 flatbuffers::Offset<void> options) {
  writer_.AddBuiltinOperator(op, std::move(inputs), std::move(outputs),
                             options_type, options);
}

void OpModel::SingleOp(BuiltinOperator op, BuiltinOptions options_type,
                       flatbuffers::Offset<void> options) {
  Op(op, operands_, all_outputs_, options_type, options);
}

bool OpModel::Build() {
  writer_.SetInputs(inputs_);
  writer_.SetOutputs(outputs_);
  bytes_ = writer_.Finish();
  model_ = FlatBufferModel::BuildFromBuffer(bytes_.data(), bytes_.size(),
                                            &reporter_);
  if (model_ == nullptr) return false;
  if (InterpreterBuilder(*model_, resolver_)(&interpreter_) != kTfLiteOk) {
    return false;
  }
  return interpreter_->ApplyOptions(&options_) == kTfLiteOk &&
         interpreter_->AllocateTensors() == kTfLiteOk;
}

bool OpModel::Resize(int tensor, const std::vector<int>& dims) {
  return interpreter_->ResizeInputTensor(tensor, dims) == kTfLiteOk &&
         interpreter_->AllocateTensors() == kTfLiteOk;
}

bool OpModel::Invoke() { return interpreter_->Invoke() == kTfLiteOk; }

std::vector<int> OpModel::Shape(int tensor) const {
  const TfLiteTensor* t = interpreter_->tensor(tensor);
  return std::vector<int>(t->dims->data, t->dims->data + t->dims->size);
}

std::string OpModel::Reports() const {
  std::string out;
  for (const std::string& r : reporter_.reports) out += r + "\n";
  return out;
}

}  // namespace testing
}  // namespace tflite
