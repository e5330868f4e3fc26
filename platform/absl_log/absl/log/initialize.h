// Marks logging as initialised. Until then raw log lines print whatever
// their severity.
#ifndef PLATFORM_ABSL_LOG_ABSL_LOG_INITIALIZE_H_
#define PLATFORM_ABSL_LOG_ABSL_LOG_INITIALIZE_H_

namespace absl {

void InitializeLog();

}  // namespace absl

#endif  // PLATFORM_ABSL_LOG_ABSL_LOG_INITIALIZE_H_
