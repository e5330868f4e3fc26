#include "base/callback.h"

#include <cstdlib>

#include "absl/log/log.h"

void Closure::UnusedKeyMethod() {}

void CallbackUtils_::FailIsRepeatable(const char* kind) {
  LOG(FATAL).AtLocation("base/callback", 18)
      << "A " << kind << " made with NewCallback() is not a repeatable callback!";
  abort();  // LOG(FATAL) does not return
}
