#include "search/common/quillon_uri/percent_encoder.h"

#include "absl/strings/ascii.h"
#include "absl/strings/escaping.h"
#include "absl/strings/str_cat.h"
#include "util/task/status_builder.h"

namespace search_common {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return absl::ascii_tolower(c) - 'a' + 10;
}

}  // namespace

std::string PercentEncoder::Encode(absl::string_view bytes) const {
  if (!NeedsEncoding(bytes)) return std::string(bytes);
  std::string buffer;
  ForceEncodeWithBuffer(bytes, &buffer);
  return buffer;
}

bool PercentEncoder::NeedsEncoding(absl::string_view bytes) const {
  for (char c : bytes) {
    if (Encodes(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

absl::string_view PercentEncoder::ForceEncodeWithBuffer(
    absl::string_view bytes, std::string* buffer) const {
  buffer->resize(3 * bytes.size() + 1);
  char* out = &(*buffer)[0];
  for (char c : bytes) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (Encodes(byte)) {
      *out++ = '%';
      *out++ = kHexDigits[byte >> 4];
      *out++ = kHexDigits[byte & 0xF];
    } else {
      *out++ = c;
    }
  }
  buffer->resize(out - buffer->data());
  return *buffer;
}

absl::string_view PercentEncoder::EncodeWithBuffer(absl::string_view bytes,
                                                   std::string* buffer) const {
  if (!NeedsEncoding(bytes)) return bytes;
  return ForceEncodeWithBuffer(bytes, buffer);
}

absl::StatusOr<std::string> PercentEncoder::Decode(absl::string_view text) {
  if (!NeedsDecoding(text)) return std::string(text);
  std::string buffer;
  absl::StatusOr<absl::string_view> decoded =
      ForceDecodeWithBuffer(text, &buffer);
  if (!decoded.ok()) return decoded.status();
  return buffer;
}

bool PercentEncoder::NeedsDecoding(absl::string_view text) {
  return text.find('%') != absl::string_view::npos;
}

absl::StatusOr<absl::string_view> PercentEncoder::ForceDecodeWithBuffer(
    absl::string_view text, std::string* buffer) {
  buffer->clear();
  buffer->reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      buffer->push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) {
      return util::InvalidArgumentErrorBuilder()
             << "Expected two hexadecimal characters after percent sign: "
             << absl::CHexEscape(text);
    }
    if (!absl::ascii_isxdigit(text[i + 1]) ||
        !absl::ascii_isxdigit(text[i + 2])) {
      return util::InvalidArgumentErrorBuilder()
             << "Invalid hexadecimal digits after percent sign: "
             << absl::CHexEscape(text);
    }
    buffer->push_back(
        static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
    i += 2;
  }
  return absl::string_view(*buffer);
}

absl::StatusOr<absl::string_view> PercentEncoder::DecodeWithBuffer(
    absl::string_view text, std::string* buffer) {
  if (!NeedsDecoding(text)) return text;
  return ForceDecodeWithBuffer(text, buffer);
}

}  // namespace search_common
