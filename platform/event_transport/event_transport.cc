#include "platform/event_transport/event_transport.h"

#include <deque>

#include "absl/base/const_init.h"
#include "absl/synchronization/mutex.h"

namespace platform {
namespace event_transport {
namespace {

absl::Mutex queue_mutex(absl::kConstInit);

std::deque<SentEvent>& Queue() ABSL_EXCLUSIVE_LOCKS_REQUIRED(queue_mutex) {
  static std::deque<SentEvent>* queue = new std::deque<SentEvent>();
  return *queue;
}

}  // namespace

Transport::Transport(std::string mappingID, std::vector<Transformer> transformers,
                     int target)
    : mapping_id_(std::move(mappingID)),
      transformers_(std::move(transformers)),
      target_(target) {}

std::unique_ptr<Event> Transport::eventForTransport() const {
  return std::make_unique<Event>(mapping_id_, target_);
}

void Transport::sendDataEvent(std::unique_ptr<Event> event) const {
  if (event == nullptr) return;
  for (const Transformer& transformer : transformers_) {
    if (transformer && !transformer(event.get())) return;
  }
  if (event->dataObject() == nullptr) return;
  SentEvent sent{event->mappingID(), event->target(), event->dataObject()->transportBytes()};
  absl::MutexLock lock(&queue_mutex);
  std::deque<SentEvent>& queue = Queue();
  if (queue.size() == kSentQueueCapacity) queue.pop_front();
  queue.push_back(std::move(sent));
}

std::vector<SentEvent> TakeSentEvents() {
  absl::MutexLock lock(&queue_mutex);
  std::deque<SentEvent>& queue = Queue();
  std::vector<SentEvent> taken(std::make_move_iterator(queue.begin()),
                               std::make_move_iterator(queue.end()));
  queue.clear();
  return taken;
}

}  // namespace event_transport
}  // namespace platform
