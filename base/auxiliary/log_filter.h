// Per-message-type log filters: at most one filter per message type, looked
// up without locks.
#ifndef BASE_AUXILIARY_LOG_FILTER_H_
#define BASE_AUXILIARY_LOG_FILTER_H_

#include <typeindex>

namespace google {
namespace protobuf {
class MessageLite;
}  // namespace protobuf
}  // namespace google

namespace rpc {

// Calls `function(arg, message)` for the messages of one type.
struct FilterCallbackCallerInternal {
  void* arg;
  void (*function)(void* arg, const google::protobuf::MessageLite* message);
};

// Dies when `type` already has a filter. The caller keeps ownership of
// `filter`, which must outlive its registration.
void SetLogFilterInternal(std::type_index type,
                          FilterCallbackCallerInternal* filter);
// Dies when `type` has no filter.
void EraseFilterOrDieInternal(std::type_index type);
// Runs the filter of `type` on `message`, if there is one.
void ApplyLogFilterInternal(std::type_index type,
                            const google::protobuf::MessageLite* message);
bool HasLogFilterInternal(std::type_index type);

}  // namespace rpc

#endif  // BASE_AUXILIARY_LOG_FILTER_H_
