#include "credential_schemas/credential_testing.h"

#include <memory>
#include <string>

#include "absl/log/check.h"
#include "absl/strings/ascii.h"
#include "absl/strings/escaping.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "google/protobuf/message_lite.h"

namespace credential_testing {

std::string HexToBytes(absl::string_view hex) {
  std::string digits;
  for (char c : hex) {
    if (c == ' ') continue;
    CHECK(absl::ascii_isxdigit(static_cast<unsigned char>(c)))
        << "not a hex digit in a test table";
    digits.push_back(c);
  }
  CHECK_EQ(digits.size() % 2, 0u) << "odd number of hex digits";
  return absl::HexStringToBytes(digits);
}

std::string BytesToHex(absl::string_view bytes) {
  const std::string hex = absl::AsciiStrToUpper(absl::BytesToHexString(bytes));
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    if (i > 0) out.push_back(' ');
    out.append(hex, i, 2);
  }
  return out;
}

std::string SerializeHex(const google::protobuf::MessageLite& message) {
  std::string bytes;
  CHECK(message.SerializePartialToString(&bytes));
  return BytesToHex(bytes);
}

bool ParsePartialHex(absl::string_view hex,
                     google::protobuf::MessageLite* message) {
  return message->ParsePartialFromString(HexToBytes(hex));
}

std::string RoundTripHex(absl::string_view hex,
                         google::protobuf::MessageLite* message) {
  if (!ParsePartialHex(hex, message)) return "parse failed";
  return SerializeHex(*message);
}

std::string RoundTripHexAs(const google::protobuf::MessageLite& prototype,
                           absl::string_view hex) {
  std::unique_ptr<google::protobuf::MessageLite> message(prototype.New());
  return RoundTripHex(hex, message.get());
}

std::string InitialisationAfterParse(
    const google::protobuf::MessageLite& prototype, absl::string_view hex) {
  std::unique_ptr<google::protobuf::MessageLite> message(prototype.New());
  if (!ParsePartialHex(hex, message.get())) return "parse failed";
  return message->IsInitialized() ? "initialised" : "uninitialised";
}

std::string* RuntimeLogCapture::lines_ = nullptr;

RuntimeLogCapture::RuntimeLogCapture() {
  CHECK(lines_ == nullptr) << "one capture at a time";
  lines_ = new std::string;
  previous_ = google::protobuf::SetLogHandler(&Collect);
}

RuntimeLogCapture::~RuntimeLogCapture() {
  google::protobuf::SetLogHandler(previous_);
  delete lines_;
  lines_ = nullptr;
}

void RuntimeLogCapture::Collect(google::protobuf::LogLevel, const char*, int,
                                const std::string& message) {
  lines_->append(message).push_back('\n');
}

}  // namespace credential_testing
