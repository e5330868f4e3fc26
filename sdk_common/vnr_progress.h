// Completion helpers on progress objects.
#ifndef SDK_COMMON_VNR_PROGRESS_H_
#define SDK_COMMON_VNR_PROGRESS_H_

#include <memory>

#include "platform/progress/progress.h"

// False for a total below 1; else whether completed >= total.
bool vnr_isCompleted(const platform::Progress& progress);
// A total of 0 or less becomes 1; then a completed count below the total is
// raised to it.
void vnr_complete(platform::Progress& progress);
// Records `error` (none for success) on the progress, then completes it.
void vnr_completeWithError(platform::Progress& progress,
                           std::shared_ptr<const platform::Error> error);

#endif  // SDK_COMMON_VNR_PROGRESS_H_
