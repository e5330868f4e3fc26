#include "platform/tflite/kernels/register.h"

#include <set>

#include "gtest/gtest.h"
#include "platform/tflite/schema_generated.h"

namespace tflite {
namespace ops {
namespace builtin {
namespace {

// The builtin operators with a kernel; extend with each new kernel.
const std::set<int> kImplemented = {
    BuiltinOperator_FULLY_CONNECTED,
    BuiltinOperator_BATCH_MATMUL,
    BuiltinOperator_ADD,
    BuiltinOperator_SUB,
    BuiltinOperator_MUL,
    BuiltinOperator_DIV,
    BuiltinOperator_SQUARED_DIFFERENCE,
    BuiltinOperator_MAXIMUM,
    BuiltinOperator_MINIMUM,
    BuiltinOperator_RSQRT,
    BuiltinOperator_SQRT,
    BuiltinOperator_EXP,
    BuiltinOperator_LOG,
    BuiltinOperator_TANH,
    BuiltinOperator_LOGISTIC,
    BuiltinOperator_RELU,
    BuiltinOperator_NEG,
    BuiltinOperator_SIN,
    BuiltinOperator_COS,
    BuiltinOperator_GELU,
    BuiltinOperator_SOFTMAX,
    BuiltinOperator_LOG_SOFTMAX,
    BuiltinOperator_MEAN,
    BuiltinOperator_SUM,
    BuiltinOperator_REDUCE_MAX,
    BuiltinOperator_QUANTIZE,
    BuiltinOperator_DEQUANTIZE,
};

TEST(BuiltinOpResolverTest, HoldsExactlyTheImplementedKernels) {
  BuiltinOpResolver resolver;
  for (int code = BuiltinOperator_MIN; code <= BuiltinOperator_MAX; ++code) {
    SCOPED_TRACE(EnumNameBuiltinOperator(static_cast<BuiltinOperator>(code)));
    const bool implemented = kImplemented.count(code) > 0;
    for (int version : {1, 2, 7}) {
      const TfLiteRegistration* registration =
          resolver.FindOp(static_cast<BuiltinOperator>(code), version);
      EXPECT_EQ(registration != nullptr, implemented);
      if (registration != nullptr) {
        EXPECT_EQ(registration->builtin_code, code);
      }
    }
  }
  EXPECT_EQ(resolver.FindOp("RandomUniform", 1), nullptr);
}

}  // namespace
}  // namespace builtin
}  // namespace ops
}  // namespace tflite
