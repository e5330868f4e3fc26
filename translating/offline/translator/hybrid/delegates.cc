#include "translating/offline/translator/hybrid/delegates.h"

namespace translating {
namespace offline {
namespace translator {
namespace hybrid {

absl::Status DelegateToQuellix(tflite::Interpreter* /*interpreter*/,
                               const QuellixParams& /*params*/) {
  return absl::UnavailableError("Binary built without QuellIX delegate.");
}

}  // namespace hybrid
}  // namespace translator
}  // namespace offline
}  // namespace translating
