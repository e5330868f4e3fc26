#include "platform/tflite/kernels/register.h"

#include "platform/tflite/schema_generated.h"

namespace tflite {
namespace ops {
namespace builtin {

// Kernels are declared here as they are written, e.g.
//   TfLiteRegistration* Register_ADD();
// and added below with AddBuiltin(BuiltinOperator_ADD, Register_ADD()).

BuiltinOpResolver::BuiltinOpResolver() {}

}  // namespace builtin
}  // namespace ops
}  // namespace tflite
