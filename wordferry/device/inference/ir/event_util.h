// Debug texts and resources that the signal and wait event kinds share.

#ifndef WORDFERRY_DEVICE_INFERENCE_IR_EVENT_UTIL_H_
#define WORDFERRY_DEVICE_INFERENCE_IR_EVENT_UTIL_H_

#include <vector>

#include "wordferry/device/base/wait_handle.h"
#include "wordferry/device/inference/event.h"

namespace VANTRx_strings {
class OStringStream;
}

namespace wordferry {
namespace device {
namespace inference {

class ResourceSet;

namespace event_util {

// ", " and the event's text, per event.
void AppendEventsInputs(const std::vector<ref_ptr<Event>>& events,
                        VANTRx_strings::OStringStream* out);
void AppendEventsDetails(const std::vector<ref_ptr<Event>>& events,
                         VANTRx_strings::OStringStream* out);
void SerializeEventsJson(const std::vector<ref_ptr<Event>>& events,
                         VANTRx_strings::OStringStream* out);
// Keeps every event referenced until the submission completes.
void AddEvents(const std::vector<ref_ptr<Event>>& events,
               ResourceSet* resources);

}  // namespace event_util
}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_IR_EVENT_UTIL_H_
