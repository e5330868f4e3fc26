// Messages and their wire bytes as spaced upper-case hex ("0A 02 61 62"), so
// that tests compare byte forms as they are written down.
#ifndef TECH_FILE_WIRE_HEX_TESTING_H_
#define TECH_FILE_WIRE_HEX_TESTING_H_

#include <string>
#include <vector>

#include "absl/strings/escaping.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/string_view.h"
#include "google/protobuf/message_lite.h"
#include "google/protobuf/unknown_field_set.h"

namespace wire_hex_testing {

inline std::string Hex(absl::string_view bytes) {
  std::string hex;
  for (unsigned char c : bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    if (!hex.empty()) hex += ' ';
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

inline std::string Bytes(absl::string_view hex) {
  return absl::HexStringToBytes(absl::StrReplaceAll(hex, {{" ", ""}}));
}

// The unknown fields a message kept, as wire bytes, whichever runtime its
// class was generated for (a lite message keeps them as bytes).
inline const std::string& UnknownFieldBytes(const std::string& unknown) {
  return unknown;
}
inline std::string UnknownFieldBytes(
    const google::protobuf::UnknownFieldSet& unknown) {
  std::string bytes;
  unknown.SerializeToString(&bytes);
  return bytes;
}

inline std::string SerializedHex(const google::protobuf::MessageLite& message) {
  return Hex(message.SerializeAsString());
}

// Parses the bytes into a cleared message; false when they do not parse.
inline bool ParseHex(absl::string_view hex,
                     google::protobuf::MessageLite* message) {
  return message->ParseFromString(Bytes(hex));
}

// The varint of -1 as an int32 or int64 field writes it: ten bytes.
inline constexpr char kMinusOneVarintHex[] = "FF FF FF FF FF FF FF FF FF 01";

// Records that no message parses whatever its fields: a length-delimited
// record running past the end, a varint missing its last byte, a varint of
// eleven bytes and a fixed32 record of three bytes.
inline std::vector<std::string> MalformedRecords() {
  return {Bytes("0A 05 61 62"), Bytes("08 96"),
          Bytes("08 FF FF FF FF FF FF FF FF FF FF 01"), Bytes("0D 00 00 80")};
}

}  // namespace wire_hex_testing

#endif  // TECH_FILE_WIRE_HEX_TESTING_H_
