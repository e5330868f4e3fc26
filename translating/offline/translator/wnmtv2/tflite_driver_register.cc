#include "translating/offline/translator/wnmtv2/tflite_driver_register.h"

#include "absl/base/call_once.h"

namespace translating::offline::translator::wnmtv2 {
namespace {

// The interpreter driver is not built yet: registration does nothing, and a
// model that needs the driver fails when its pipelines are loaded.
void RegisterOnce(int /*tflite_kernel_threads*/) {}

}  // namespace

void RegisterTfliteDriver(int tflite_kernel_threads) {
  static absl::once_flag once;
  absl::call_once(once, RegisterOnce, tflite_kernel_threads);
}

}  // namespace translating::offline::translator::wnmtv2
