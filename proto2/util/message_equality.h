// Value equality and hashing of messages through their deterministic
// serialisation (map entries sorted), for messages that key maps and sets or
// are named by a digest of their bytes. Lite messages have no reflection, so
// the bytes are the only field-by-field view of them; two messages are equal
// when they are of one type and carry the same fields (unknown ones
// included) with the same values and presence.
#ifndef PROTO2_UTIL_MESSAGE_EQUALITY_H_
#define PROTO2_UTIL_MESSAGE_EQUALITY_H_

#include <cstddef>
#include <string>

namespace google {
namespace protobuf {
class MessageLite;
}  // namespace protobuf
}  // namespace google

namespace proto2 {
namespace util {

// The deterministic wire encoding of `message`.
std::string DeterministicBytes(const google::protobuf::MessageLite& message);

// True when both are messages of one type with the same content.
bool MessagesEqual(const google::protobuf::MessageLite& a,
                   const google::protobuf::MessageLite& b);

// Equal messages hash alike.
size_t MessageHash(const google::protobuf::MessageLite& message);

// The pair as the hash and equality functors of hash containers:
// absl::flat_hash_map<Scope, T, MessageHasher, MessageEq>.
struct MessageHasher {
  size_t operator()(const google::protobuf::MessageLite& message) const {
    return MessageHash(message);
  }
};
struct MessageEq {
  bool operator()(const google::protobuf::MessageLite& a,
                  const google::protobuf::MessageLite& b) const {
    return MessagesEqual(a, b);
  }
};

}  // namespace util
}  // namespace proto2

#endif  // PROTO2_UTIL_MESSAGE_EQUALITY_H_
