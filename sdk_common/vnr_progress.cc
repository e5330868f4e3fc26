#include "sdk_common/vnr_progress.h"

#include <utility>

bool vnr_isCompleted(const platform::Progress& progress) {
  int64_t total = progress.total_unit_count();
  if (total < 1) return false;
  return progress.completed_unit_count() >= total;
}

void vnr_complete(platform::Progress& progress) {
  if (progress.total_unit_count() <= 0) progress.set_total_unit_count(1);
  int64_t total = progress.total_unit_count();
  if (progress.completed_unit_count() < total) {
    progress.set_completed_unit_count(total);
  }
}

void vnr_completeWithError(platform::Progress& progress,
                           std::shared_ptr<const platform::Error> error) {
  if (error != nullptr) progress.set_error(std::move(error));
  vnr_complete(progress);
}
