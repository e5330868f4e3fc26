// The resolver of every builtin kernel this interpreter implements.
#ifndef PLATFORM_TFLITE_KERNELS_REGISTER_H_
#define PLATFORM_TFLITE_KERNELS_REGISTER_H_

#include "platform/tflite/op_resolver.h"

namespace tflite {
namespace ops {
namespace builtin {

// Each kernel has one Register_<OPNAME>() returning its static registration;
// the constructor adds each by an explicit call.
class BuiltinOpResolver : public MutableOpResolver {
 public:
  BuiltinOpResolver();
};

}  // namespace builtin
}  // namespace ops
}  // namespace tflite

#endif  // PLATFORM_TFLITE_KERNELS_REGISTER_H_
