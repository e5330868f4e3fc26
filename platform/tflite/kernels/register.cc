#include "platform/tflite/kernels/register.h"

#include "platform/tflite/schema_generated.h"

namespace tflite {
namespace ops {
namespace builtin {

// Kernels are declared here as they are written, e.g.
//   TfLiteRegistration* Register_ADD();
// and added below with AddBuiltin(BuiltinOperator_ADD, Register_ADD()).

// Matrix, arithmetic, reduction and quantisation kernels.
TfLiteRegistration* Register_FULLY_CONNECTED();
TfLiteRegistration* Register_BATCH_MATMUL();
TfLiteRegistration* Register_ADD();
TfLiteRegistration* Register_SUB();
TfLiteRegistration* Register_MUL();
TfLiteRegistration* Register_DIV();
TfLiteRegistration* Register_SQUARED_DIFFERENCE();
TfLiteRegistration* Register_MAXIMUM();
TfLiteRegistration* Register_MINIMUM();
TfLiteRegistration* Register_RSQRT();
TfLiteRegistration* Register_SQRT();
TfLiteRegistration* Register_EXP();
TfLiteRegistration* Register_LOG();
TfLiteRegistration* Register_TANH();
TfLiteRegistration* Register_LOGISTIC();
TfLiteRegistration* Register_RELU();
TfLiteRegistration* Register_NEG();
TfLiteRegistration* Register_SIN();
TfLiteRegistration* Register_COS();
TfLiteRegistration* Register_GELU();
TfLiteRegistration* Register_SOFTMAX();
TfLiteRegistration* Register_LOG_SOFTMAX();
TfLiteRegistration* Register_MEAN();
TfLiteRegistration* Register_SUM();
TfLiteRegistration* Register_REDUCE_MAX();
TfLiteRegistration* Register_QUANTIZE();
TfLiteRegistration* Register_DEQUANTIZE();

BuiltinOpResolver::BuiltinOpResolver() {
  AddBuiltin(BuiltinOperator_FULLY_CONNECTED, Register_FULLY_CONNECTED());
  AddBuiltin(BuiltinOperator_BATCH_MATMUL, Register_BATCH_MATMUL());
  AddBuiltin(BuiltinOperator_ADD, Register_ADD());
  AddBuiltin(BuiltinOperator_SUB, Register_SUB());
  AddBuiltin(BuiltinOperator_MUL, Register_MUL());
  AddBuiltin(BuiltinOperator_DIV, Register_DIV());
  AddBuiltin(BuiltinOperator_SQUARED_DIFFERENCE, Register_SQUARED_DIFFERENCE());
  AddBuiltin(BuiltinOperator_MAXIMUM, Register_MAXIMUM());
  AddBuiltin(BuiltinOperator_MINIMUM, Register_MINIMUM());
  AddBuiltin(BuiltinOperator_RSQRT, Register_RSQRT());
  AddBuiltin(BuiltinOperator_SQRT, Register_SQRT());
  AddBuiltin(BuiltinOperator_EXP, Register_EXP());
  AddBuiltin(BuiltinOperator_LOG, Register_LOG());
  AddBuiltin(BuiltinOperator_TANH, Register_TANH());
  AddBuiltin(BuiltinOperator_LOGISTIC, Register_LOGISTIC());
  AddBuiltin(BuiltinOperator_RELU, Register_RELU());
  AddBuiltin(BuiltinOperator_NEG, Register_NEG());
  AddBuiltin(BuiltinOperator_SIN, Register_SIN());
  AddBuiltin(BuiltinOperator_COS, Register_COS());
  AddBuiltin(BuiltinOperator_GELU, Register_GELU());
  AddBuiltin(BuiltinOperator_SOFTMAX, Register_SOFTMAX());
  AddBuiltin(BuiltinOperator_LOG_SOFTMAX, Register_LOG_SOFTMAX());
  AddBuiltin(BuiltinOperator_MEAN, Register_MEAN());
  AddBuiltin(BuiltinOperator_SUM, Register_SUM());
  AddBuiltin(BuiltinOperator_REDUCE_MAX, Register_REDUCE_MAX());
  AddBuiltin(BuiltinOperator_QUANTIZE, Register_QUANTIZE());
  AddBuiltin(BuiltinOperator_DEQUANTIZE, Register_DEQUANTIZE());
}

}  // namespace builtin
}  // namespace ops
}  // namespace tflite
