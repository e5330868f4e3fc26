// The event-transport package's stand-in: transports make events, events
// carry a data object, and a sent event's mapping identifier, target and
// bytes go into a bounded in-process queue. Nothing is uploaded: no server
// is part of the system.
#ifndef PLATFORM_EVENT_TRANSPORT_EVENT_TRANSPORT_H_
#define PLATFORM_EVENT_TRANSPORT_EVENT_TRANSPORT_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace event_transport {

// What an event carries; the transport reads its bytes when it is sent.
class DataObject {
 public:
  virtual ~DataObject() = default;
  virtual std::string transportBytes() const = 0;
};

class Event {
 public:
  Event(std::string mappingID, int target)
      : mapping_id_(std::move(mappingID)), target_(target) {}
  const std::string& mappingID() const { return mapping_id_; }
  int target() const { return target_; }
  const std::shared_ptr<const DataObject>& dataObject() const { return data_object_; }
  void setDataObject(std::shared_ptr<const DataObject> dataObject) {
    data_object_ = std::move(dataObject);
  }

 private:
  std::string mapping_id_;
  int target_;
  std::shared_ptr<const DataObject> data_object_;
};

// Sees each event before it is queued; false drops it.
using Transformer = std::function<bool(Event* event)>;

class Transport {
 public:
  Transport(std::string mappingID, std::vector<Transformer> transformers, int target);

  const std::string& mappingID() const { return mapping_id_; }
  int target() const { return target_; }
  // A new event of this transport's mapping identifier and target.
  std::unique_ptr<Event> eventForTransport() const;
  // Runs the transformers, then queues the event's identifier, target and
  // data bytes. An event without a data object is dropped.
  void sendDataEvent(std::unique_ptr<Event> event) const;

 private:
  std::string mapping_id_;
  std::vector<Transformer> transformers_;
  int target_;
};

struct SentEvent {
  std::string mappingID;
  int target = 0;
  std::string bytes;
};

// The queue keeps the newest kSentQueueCapacity events.
inline constexpr size_t kSentQueueCapacity = 1024;
// Takes every queued event, oldest first.
std::vector<SentEvent> TakeSentEvents();

}  // namespace event_transport
}  // namespace platform

#endif  // PLATFORM_EVENT_TRANSPORT_EVENT_TRANSPORT_H_
