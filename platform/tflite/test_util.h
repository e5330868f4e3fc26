// Shared pieces of the interpreter tests: a capturing reporter, the fixture
// and small float kernels.
#ifndef PLATFORM_TFLITE_TEST_UTIL_H_
#define PLATFORM_TFLITE_TEST_UTIL_H_

#include <string>
#include <vector>

#include "platform/tflite/common.h"
#include "platform/tflite/error_reporter.h"

namespace tflite {
namespace testing {

class CapturingReporter : public ErrorReporter {
 public:
  using ErrorReporter::Report;
  int Report(const char* format, va_list args) override;
  std::vector<std::string> reports;
};

// Path of a file under platform/tflite/testdata.
std::string TestDataPath(const std::string& name);
std::string ReadFile(const std::string& path);

// out = in0 + in1, float32; in1 repeats over in0 when it has fewer elements.
// The output takes in0's shape at prepare.
const TfLiteRegistration* FloatAddKernel();
// Prepares and runs nothing.
const TfLiteRegistration* NoopKernel();

}  // namespace testing
}  // namespace tflite

#endif  // PLATFORM_TFLITE_TEST_UTIL_H_
