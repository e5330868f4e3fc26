#include "translating/offline/translator/wnmtv2/tflite_driver_register.h"

#include <memory>
#include <string>
#include <utility>

#include "absl/base/call_once.h"
#include "absl/log/check.h"
#include "platform/tflite/kernels/register.h"
#include "wordferry/device/inference/device_driver.h"
#include "wordferry/device/inference/driver/tflite/tflite_driver.h"
#include "wordferry/device/ops/random_uniform.h"

namespace translating::offline::translator::wnmtv2 {
namespace {

namespace inference = ::wordferry::device::inference;

// A failed registration stops the process at the location it has always
// been reported at, with the check text of the original call.
constexpr char kSource[] =
    "translating/offline/translator/wnmtv2/tflite_driver_register";
constexpr char kRegisterCall[] =
    "wordferry::device::inference::RegisterTfliteDriver( "
    "std::move(op_resolver), tflite_kernel_threads)";

void RegisterOnce(int tflite_kernel_threads) {
  if (inference::DeviceDriverRegistry::Get()->HasDriver("tflite")) return;
  auto op_resolver =
      std::make_shared<tflite::ops::builtin::BuiltinOpResolver>();
  op_resolver->AddCustom("RandomUniform",
                         wordferry::ops::Register_RANDOM_UNIFORM(), 1);
  const absl::Status status = inference::RegisterTfliteDriver(
      std::move(op_resolver), tflite_kernel_threads);
  if (std::string* failure =
          absl::log_internal::CheckOkImpl(status, kRegisterCall)) {
    absl::log_internal::LogMessageFatal(__FILE__, __LINE__, *failure)
        .AtLocation(kSource, 28);
  }
}

}  // namespace

void RegisterTfliteDriver(int tflite_kernel_threads) {
  static absl::once_flag once;
  absl::call_once(once, RegisterOnce, tflite_kernel_threads);
}

}  // namespace translating::offline::translator::wnmtv2
