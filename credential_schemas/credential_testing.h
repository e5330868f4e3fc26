// Byte forms for the credential message tests: hex text to bytes and back,
// serialising and parsing through hex; the runtime's log lines captured.
#ifndef CREDENTIAL_SCHEMAS_CREDENTIAL_TESTING_H_
#define CREDENTIAL_SCHEMAS_CREDENTIAL_TESTING_H_

#include <string>

#include "absl/strings/string_view.h"
#include "google/protobuf/stubs/logging.h"

namespace google {
namespace protobuf {
class MessageLite;
}  // namespace protobuf
}  // namespace google

namespace credential_testing {

// "0A 00" or "0a00" to the two bytes; spaces are ignored. Bad hex stops the
// test binary (it is a typo in a test table).
std::string HexToBytes(absl::string_view hex);

// Upper-case pairs separated by single spaces: "0A 00"; "" for no bytes.
std::string BytesToHex(absl::string_view bytes);

// The message's serialisation (required fields not checked), as hex.
std::string SerializeHex(const google::protobuf::MessageLite& message);

// Partial parse of the hex bytes into a cleared message.
bool ParsePartialHex(absl::string_view hex,
                     google::protobuf::MessageLite* message);

// Parses the hex bytes partially and gives the serialisation back as hex,
// or "parse failed".
std::string RoundTripHex(absl::string_view hex,
                         google::protobuf::MessageLite* message);

// RoundTripHex into a new message of the type of `prototype`.
std::string RoundTripHexAs(const google::protobuf::MessageLite& prototype,
                           absl::string_view hex);

// How a new message of the type of `prototype` comes out of a partial parse
// of the hex bytes: "initialised", "uninitialised" or "parse failed".
std::string InitialisationAfterParse(
    const google::protobuf::MessageLite& prototype, absl::string_view hex);

// Collects the protocol-buffer runtime's log lines while it lives, so that
// tests can check what the runtime says about a credential (one at a time).
class RuntimeLogCapture {
 public:
  RuntimeLogCapture();
  ~RuntimeLogCapture();
  RuntimeLogCapture(const RuntimeLogCapture&) = delete;
  RuntimeLogCapture& operator=(const RuntimeLogCapture&) = delete;

  const std::string& lines() const { return *lines_; }

 private:
  static void Collect(google::protobuf::LogLevel level, const char* file,
                      int line, const std::string& message);

  static std::string* lines_;
  google::protobuf::LogHandler* previous_;
};

}  // namespace credential_testing

#endif  // CREDENTIAL_SCHEMAS_CREDENTIAL_TESTING_H_
