#include "file/bandwidthlimit/bandwidthlimit.h"

#include <cstdint>

#include "absl/log/log.h"

BandwidthLimit::~BandwidthLimit() = default;

double BandwidthLimit::Throttle(int64_t delta) {
  LOG(FATAL) << "Throttle not implemented.";
  return 0;
}

void BandwidthLimit::AddEvent(EventContext context, EventType type,
                              int64_t bytes) {
  if (!record_events_) return;
  // Recorded events have no queue to go to yet.
}
