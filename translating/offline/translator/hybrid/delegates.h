// The hook that would hand an interpreter's work to the hardware
// accelerator. This build has no accelerator delegate.
#ifndef TRANSLATING_OFFLINE_TRANSLATOR_HYBRID_DELEGATES_H_
#define TRANSLATING_OFFLINE_TRANSLATOR_HYBRID_DELEGATES_H_

#include "absl/status/status.h"
#include "translating/offline/translator/hybrid/hybrid_model_params.pb.h"

namespace tflite {
class Interpreter;
}  // namespace tflite

namespace translating {
namespace offline {
namespace translator {
namespace hybrid {

// Always UNAVAILABLE; reads nothing and leaves the interpreter alone.
absl::Status DelegateToQuellix(tflite::Interpreter* interpreter,
                               const QuellixParams& params);

}  // namespace hybrid
}  // namespace translator
}  // namespace offline
}  // namespace translating

#endif  // TRANSLATING_OFFLINE_TRANSLATOR_HYBRID_DELEGATES_H_
