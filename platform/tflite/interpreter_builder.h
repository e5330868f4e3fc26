// Builds an interpreter for subgraph 0 of a model.
#ifndef PLATFORM_TFLITE_INTERPRETER_BUILDER_H_
#define PLATFORM_TFLITE_INTERPRETER_BUILDER_H_

#include <memory>

#include "platform/tflite/common.h"
#include "platform/tflite/interpreter.h"
#include "platform/tflite/model.h"
#include "platform/tflite/op_resolver.h"

namespace tflite {

class InterpreterBuilder {
 public:
  // Both must outlive the builder; the model also outlives the interpreter.
  InterpreterBuilder(const FlatBufferModel& model, const OpResolver& op_resolver);

  // Fills *interpreter, or leaves it null and returns kTfLiteError with a
  // report for each operator the resolver lacks (name and version), a
  // signature naming another subgraph, a tensor breaking the single-writer
  // rule (tensor_writers.h) or options that cannot be read.
  TfLiteStatus operator()(std::unique_ptr<Interpreter>* interpreter);

 private:
  const FlatBufferModel& model_;
  const OpResolver& op_resolver_;
};

}  // namespace tflite

#endif  // PLATFORM_TFLITE_INTERPRETER_BUILDER_H_
