#include "wordferry/device/inference/ir/event_util.h"

#include "strings/ostringstream.h"
#include "wordferry/device/inference/deferred_buffer.h"

namespace wordferry {
namespace device {
namespace inference {
namespace event_util {

void AppendEventsInputs(const std::vector<ref_ptr<Event>>& events,
                        VANTRx_strings::OStringStream* out) {
  for (const ref_ptr<Event>& event : events) {
    *out << ", " << event->DebugString();
  }
}

void AppendEventsDetails(const std::vector<ref_ptr<Event>>& events,
                         VANTRx_strings::OStringStream* out) {
  for (const ref_ptr<Event>& event : events) {
    *out << "  event: " << event->DebugString() << "\n";
  }
}

void SerializeEventsJson(const std::vector<ref_ptr<Event>>& events,
                         VANTRx_strings::OStringStream* out) {
  *out << "\"events\": [";
  for (size_t i = 0; i < events.size(); ++i) {
    if (i > 0) *out << ", ";
    events[i]->SerializeDebugJson(out);
  }
  *out << "], ";
}

void AddEvents(const std::vector<ref_ptr<Event>>& events,
               ResourceSet* resources) {
  for (const ref_ptr<Event>& event : events) {
    resources->Add(ref_ptr<WaitableObject>(event));
  }
}

}  // namespace event_util
}  // namespace inference
}  // namespace device
}  // namespace wordferry
