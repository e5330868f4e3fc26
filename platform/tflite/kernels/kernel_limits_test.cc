// Shapes a damaged model declares, against the interpreter's memory limit:
// kernels whose loops follow those shapes fail before looping.
#include <cstdint>
#include <functional>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/tflite/kernels/kernel_test_util.h"

namespace tflite {
namespace testing {
namespace {

using ::testing::HasSubstr;

constexpr uint64_t kLimit = 1 << 20;

struct LimitCase {
  const char* what;
  std::function<void(OpModel*)> make;
  // Shapes known at prepare fail the build; shapes read at Invoke fail
  // the run.
  bool fails_at_build;
  const char* report;
};

TEST(KernelLimitTest, WorkBeyondTheMemoryLimitFailsBeforeTheLoops) {
  const LimitCase cases[] = {
      {"FILL of 4 MiB",
       [](OpModel* m) {
         m->Const<int32_t>(TensorType_INT32, {2}, {1024, 1024});
         m->Const<int32_t>(TensorType_INT32, {}, {7});
         m->Output(TensorType_INT32);
         m->SingleOp(BuiltinOperator_FILL);
       },
       true, "Tensor 2 ('t2') needs 4194304 bytes, which with the 0 bytes "
             "other tensors hold exceeds the memory limit of 1048576 bytes"},
      {"FILL sized at Invoke",
       [](OpModel* m) {
         m->Const<int32_t>(TensorType_INT32, {2}, {512, 512});
         m->Input(TensorType_INT32, {});
         m->Output(TensorType_INT32);
         // The dims (doubled) come through an operator, so they are known
         // only when it has run.
         const int dims = m->Output(TensorType_INT32, {2}, nullptr, false);
         m->Op(BuiltinOperator_ADD, {0, 0}, {dims});
         m->Op(BuiltinOperator_FILL, {dims, 1}, {2});
       },
       false, "needs 4194304 bytes"},
      {"TILE to 4 MiB",
       [](OpModel* m) {
         m->Input(TensorType_INT32, {2, 2});
         m->Const<int32_t>(TensorType_INT32, {2}, {512, 512});
         m->Output(TensorType_INT32);
         m->SingleOp(BuiltinOperator_TILE);
       },
       true, "needs 4194304 bytes"},
      {"BROADCAST_TO 2 MiB",
       [](OpModel* m) {
         m->Input(TensorType_INT8, {1});
         m->Const<int32_t>(TensorType_INT32, {2}, {2048, 1024});
         m->Output(TensorType_INT8);
         m->SingleOp(BuiltinOperator_BROADCAST_TO);
       },
       true, "needs 2097152 bytes"},
      {"BATCH_MATMUL of 128-cubed",
       [](OpModel* m) {
         m->Input(TensorType_FLOAT32, {128, 128});
         m->Input(TensorType_FLOAT32, {128, 128});
         m->Output(TensorType_FLOAT32);
         m->SingleOp(BuiltinOperator_BATCH_MATMUL);
       },
       true,
       "BATCH_MATMUL: 2097152 multiply-adds exceed the limit of 1048576"},
      {"FULLY_CONNECTED of 128-cubed",
       [](OpModel* m) {
         m->Input(TensorType_FLOAT32, {128, 128});
         m->Input(TensorType_FLOAT32, {128, 128});
         m->Output(TensorType_FLOAT32);
         m->SingleOp(BuiltinOperator_FULLY_CONNECTED);
       },
       true,
       "FULLY_CONNECTED: 2097152 multiply-adds exceed the limit of 1048576"},
      {"unused tensor of 4 MiB",
       [](OpModel* m) {
         m->Input(TensorType_FLOAT32, {1});
         m->Output(TensorType_FLOAT32, {1});
         m->Output(TensorType_FLOAT32, {1024, 1024}, nullptr, false);
         m->Op(BuiltinOperator_RELU, {0}, {1});
       },
       true, "Tensor 2 ('t2') needs 4194304 bytes"},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.what);
    OpModel m;
    c.make(&m);
    m.SetMemoryLimit(kLimit);
    if (c.fails_at_build) {
      EXPECT_FALSE(m.Build());
    } else {
      ASSERT_TRUE(m.Build()) << m.Reports();
      EXPECT_FALSE(m.Invoke());
    }
    EXPECT_THAT(m.Reports(), HasSubstr(c.report));
  }
}

TEST(KernelLimitTest, WorkWithinTheLimitRuns) {
  OpModel m;
  const int x = m.Input(TensorType_FLOAT32, {64, 64});
  const int y = m.Input(TensorType_FLOAT32, {64, 64});
  const int out = m.Output(TensorType_FLOAT32);
  m.SingleOp(BuiltinOperator_BATCH_MATMUL);
  // 64^3 multiply-adds and 48 KiB of tensors.
  m.SetMemoryLimit(64 * 64 * 64);
  ASSERT_TRUE(m.Build()) << m.Reports();
  m.Set<float>(x, std::vector<float>(64 * 64, 1.0f));
  m.Set<float>(y, std::vector<float>(64 * 64, 2.0f));
  ASSERT_TRUE(m.Invoke()) << m.Reports();
  EXPECT_EQ(m.Get<float>(out), std::vector<float>(64 * 64, 128.0f));
}

}  // namespace
}  // namespace testing
}  // namespace tflite
