#include "platform/tflite/test_util.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/tflite/kernel_util.h"

namespace tflite {
namespace testing {

int CapturingReporter::Report(const char* format, va_list args) {
  char buffer[1024];
  const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
  reports.emplace_back(buffer);
  return n;
}

std::string TestDataPath(const std::string& name) {
  const char* root = std::getenv("LW_SOURCE_DIR");
  return std::string(root != nullptr ? root : ".") +
         "/platform/tflite/testdata/" + name;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

namespace {

TfLiteStatus AddPrepare(TfLiteContext* context, TfLiteNode* node) {
  TF_LITE_ENSURE_EQ(context, NumInputs(node), 2);
  TF_LITE_ENSURE_EQ(context, NumOutputs(node), 1);
  const TfLiteTensor* a = GetInput(context, node, 0);
  const TfLiteTensor* b = GetInput(context, node, 1);
  TfLiteTensor* out = GetOutput(context, node, 0);
  TF_LITE_ENSURE(context, a != nullptr && b != nullptr && out != nullptr);
  TF_LITE_ENSURE_TYPES_EQ(context, a->type, kTfLiteFloat32);
  TF_LITE_ENSURE_TYPES_EQ(context, b->type, kTfLiteFloat32);
  TF_LITE_ENSURE(context, NumElements(b) > 0 &&
                              NumElements(a) % NumElements(b) == 0);
  return context->ResizeTensor(context, out, TfLiteIntArrayCopy(a->dims));
}

TfLiteStatus AddInvoke(TfLiteContext* context, TfLiteNode* node) {
  const TfLiteTensor* a = GetInput(context, node, 0);
  const TfLiteTensor* b = GetInput(context, node, 1);
  TfLiteTensor* out = GetOutput(context, node, 0);
  const int64_t n = NumElements(a);
  const int64_t nb = NumElements(b);
  for (int64_t i = 0; i < n; ++i) {
    out->data.f[i] = a->data.f[i] + b->data.f[i % nb];
  }
  return kTfLiteOk;
}

}  // namespace

const TfLiteRegistration* FloatAddKernel() {
  static TfLiteRegistration registration = {nullptr, nullptr, AddPrepare,
                                            AddInvoke};
  return &registration;
}

const TfLiteRegistration* NoopKernel() {
  static TfLiteRegistration registration = {};
  return &registration;
}

}  // namespace testing
}  // namespace tflite
