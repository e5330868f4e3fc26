#include "strings/escaping.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "absl/log/check.h"
#include "absl/strings/ascii.h"
#include "absl/strings/escaping.h"

namespace VANTRx_strings {
namespace {

constexpr char kBase32Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr char kBase32HexAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";

// Bytes decoded from an 8-character group, by the position of its first '='
// (8: none); an upper bound for the refused positions 1, 3 and 6.
constexpr int kBase32NumUnescapedBytes[9] = {0, 5, 1, 5, 2, 3, 5, 4, 5};

constexpr unsigned char kInvalid = 99;

using InverseTable = std::array<unsigned char, 256>;

constexpr InverseTable MakeInverse(const char* alphabet) {
  InverseTable table{};
  for (auto& entry : table) entry = kInvalid;
  for (int i = 0; i < 32; ++i) {
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<unsigned char>(i);
  }
  table['='] = 0;
  return table;
}

constexpr InverseTable kBase32InverseAlphabet = MakeInverse(kBase32Alphabet);
constexpr InverseTable kBase32HexInverseAlphabet =
    MakeInverse(kBase32HexAlphabet);

bool ValidBase32Byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '2' && c <= '7') || c == '=';
}

bool ValidBase32HexByte(char c) {
  return (c >= 'A' && c <= 'V') || (c >= '0' && c <= '9') || c == '=';
}

void GeneralFiveBytesToEightBase32Digits(const unsigned char* in, char* out,
                                         const char* alphabet) {
  uint64_t group = 0;
  for (int i = 0; i < 5; ++i) group = (group << 8) | in[i];
  for (int i = 7; i >= 0; --i) {
    out[i] = alphabet[group & 0x1F];
    group >>= 5;
  }
}

void GeneralEightBase32DigitsToFiveBytes(const char* in, unsigned char* out,
                                         const InverseTable& inverse) {
  uint64_t group = 0;
  for (int i = 0; i < 8; ++i) {
    group = (group << 5) | inverse[static_cast<unsigned char>(in[i])];
  }
  for (int i = 4; i >= 0; --i) {
    out[i] = static_cast<unsigned char>(group & 0xFF);
    group >>= 8;
  }
}

size_t GeneralBase32Escape(const unsigned char* src, size_t szsrc, char* dest,
                           size_t szdest, const char* alphabet) {
  size_t written = 0;
  while (szsrc > 0) {
    if (szdest - written < 8) return 0;
    unsigned char group[5] = {0, 0, 0, 0, 0};
    const size_t r = std::min<size_t>(szsrc, 5);
    memcpy(group, src, r);
    GeneralFiveBytesToEightBase32Digits(group, dest + written, alphabet);
    if (r < 5) {
      const size_t kept = 8 * r / 5 + 1;
      memset(dest + written + kept, '=', 8 - kept);
    }
    src += r;
    szsrc -= r;
    written += 8;
  }
  return written;
}

// Bytes decoded from the data characters of a final group (the ones before
// its padding); -1 for counts that no encoding produces.
constexpr int kBase32BytesForDataChars[8] = {0, -1, 1, -1, 2, 3, -1, 4};

// A text is whole groups of 8 characters, except that the last may be
// short, either unpadded or completed by '=' up to 8. Padding comes only at
// the very end, and a final group holds 2, 4, 5 or 7 data characters.
long GeneralBase32Unescape(const char* src, long slen, char* dest, long szdest,
                           const InverseTable& inverse,
                           bool (*valid)(char)) {
  if (slen <= 0) return 0;
  long data = 0;
  while (data < slen && src[data] != '=') ++data;
  const long padding = slen - data;
  if (padding > 0) {
    if (slen % 8 != 0 || padding >= 8) return -1;
    for (long i = data; i < slen; ++i) {
      if (src[i] != '=') return -1;
    }
  }
  const int rest = static_cast<int>(data % 8);
  const int rest_bytes = kBase32BytesForDataChars[rest];
  if (rest_bytes < 0) return -1;
  const long needed = 5 * (data / 8) + rest_bytes;
  if (szdest < needed) return -1;

  long written = 0;
  for (long start = 0; start < data; start += 8) {
    char group[8];
    const int in_group = static_cast<int>(std::min<long>(8, data - start));
    for (int i = 0; i < 8; ++i) {
      const char c = i < in_group ? absl::ascii_toupper(src[start + i]) : '=';
      if (i < in_group && (c == '=' || !valid(c))) return -1;
      group[i] = c;
    }
    unsigned char bytes[5];
    GeneralEightBase32DigitsToFiveBytes(group, bytes, inverse);
    const int n = in_group == 8 ? 5 : kBase32BytesForDataChars[in_group];
    memcpy(dest + written, bytes, n);
    written += n;
  }
  return written;
}

bool Base32UnescapeToString(const char* src, long slen, std::string* dest,
                            const InverseTable& inverse, bool (*valid)(char)) {
  dest->clear();
  if (slen < 1) return true;
  const long size = 5 * (slen / 8) + kBase32NumUnescapedBytes[slen % 8];
  dest->resize(size);
  const long n = GeneralBase32Unescape(src, slen, dest->data(), size, inverse, valid);
  if (n < 0) {
    dest->clear();
    return false;
  }
  dest->resize(n);
  return true;
}

bool Base32EscapeToString(const std::string& src, std::string* dest,
                          const char* alphabet) {
  dest->resize(CalculateBase32EscapedLen(src.size()) + 1);
  const size_t n = GeneralBase32Escape(
      reinterpret_cast<const unsigned char*>(src.data()), src.size(),
      dest->data(), dest->size(), alphabet);
  dest->resize(n);
  return true;
}

// Two lowercase digits per byte value.
constexpr std::array<char, 512> MakeHexPairs() {
  std::array<char, 512> pairs{};
  constexpr char kDigits[] = "0123456789abcdef";
  for (int i = 0; i < 256; ++i) {
    pairs[2 * i] = kDigits[i >> 4];
    pairs[2 * i + 1] = kDigits[i & 0xF];
  }
  return pairs;
}
constexpr std::array<char, 512> kHexPairs = MakeHexPairs();

// Value of a hex digit of either case; -1 for every other byte.
constexpr std::array<signed char, 256> MakeHexValues() {
  std::array<signed char, 256> values{};
  for (auto& v : values) v = -1;
  for (int i = 0; i < 10; ++i) values['0' + i] = static_cast<signed char>(i);
  for (int i = 0; i < 6; ++i) {
    values['a' + i] = static_cast<signed char>(10 + i);
    values['A' + i] = static_cast<signed char>(10 + i);
  }
  return values;
}
constexpr std::array<signed char, 256> kHexValues = MakeHexValues();

// The lenient reading: a non-hex character counts as 0.
int LenientHexValue(char c) {
  return std::max<int>(kHexValues[static_cast<unsigned char>(c)], 0);
}

template <typename Out>
void LenientHexDecode(const char* from, Out* to, long num) {
  for (long i = 0; i < num; ++i) {
    to[i] = static_cast<Out>((LenientHexValue(from[2 * i]) << 4) |
                             LenientHexValue(from[2 * i + 1]));
  }
}

}  // namespace

size_t Base32Escape(const unsigned char* src, size_t szsrc, char* dest,
                    size_t szdest) {
  return GeneralBase32Escape(src, szsrc, dest, szdest, kBase32Alphabet);
}

size_t Base32HexEscape(const unsigned char* src, size_t szsrc, char* dest,
                       size_t szdest) {
  return GeneralBase32Escape(src, szsrc, dest, szdest, kBase32HexAlphabet);
}

bool Base32Escape(const std::string& src, std::string* dest) {
  return Base32EscapeToString(src, dest, kBase32Alphabet);
}

bool Base32HexEscape(const std::string& src, std::string* dest) {
  return Base32EscapeToString(src, dest, kBase32HexAlphabet);
}

long Base32Unescape(const char* src, long slen, char* dest, long szdest) {
  return GeneralBase32Unescape(src, slen, dest, szdest, kBase32InverseAlphabet,
                               ValidBase32Byte);
}

bool Base32Unescape(const char* src, long slen, std::string* dest) {
  return Base32UnescapeToString(src, slen, dest, kBase32InverseAlphabet,
                                ValidBase32Byte);
}

bool Base32Unescape(absl::string_view src, std::string* dest) {
  return Base32Unescape(src.data(), static_cast<long>(src.size()), dest);
}

bool Base32HexUnescape(const std::string& src, std::string* dest) {
  return Base32UnescapeToString(src.data(), static_cast<long>(src.size()), dest,
                                kBase32HexInverseAlphabet, ValidBase32HexByte);
}

size_t CalculateBase32EscapedLen(size_t len) {
  return ((len * 8 + 4) / 5 + 7) & ~static_cast<size_t>(7);
}

void FiveBytesToEightBase32Digits(const unsigned char* in, char* out) {
  GeneralFiveBytesToEightBase32Digits(in, out, kBase32Alphabet);
}

void EightBase32DigitsToFiveBytes(const char* in, unsigned char* out) {
  GeneralEightBase32DigitsToFiveBytes(in, out, kBase32InverseAlphabet);
}

void EightBase32DigitsToTenHexDigits(const char* in, char* out) {
  unsigned char bytes[5];
  EightBase32DigitsToFiveBytes(in, bytes);
  b2a_hex(bytes, out, 5);
}

void TenHexDigitsToEightBase32Digits(const char* in, char* out) {
  unsigned char bytes[5];
  a2b_hex(in, bytes, 5);
  FiveBytesToEightBase32Digits(bytes, out);
}

size_t CalculateBase64EscapedLen(long len, bool do_padding) {
  constexpr long kCap = 2147483647L;
  if (len <= 0) return 0;
  // Any longer input has a text beyond the cap; checking first keeps the
  // multiplication below from overflowing.
  if (len / 3 > kCap / 4) return kCap;
  long result = len / 3 * 4;
  switch (len % 3) {
    case 1:
      result += do_padding ? 4 : 2;
      break;
    case 2:
      result += do_padding ? 4 : 3;
      break;
  }
  return static_cast<size_t>(std::min(result, kCap));
}

size_t CalculateBase64EscapedLen(long len) {
  return CalculateBase64EscapedLen(len, true);
}

void WebSafeBase64EscapeWithPadding(absl::string_view src, std::string* dest) {
  absl::WebSafeBase64Escape(src, dest);
  dest->append((4 - dest->size() % 4) % 4, '=');
}

void LegacyBase64EscapeWithoutPadding(absl::string_view src, std::string* dest) {
  absl::Base64Escape(src, dest);
  dest->erase(dest->find_last_not_of('=') + 1);
}

void b2a_hex(const unsigned char* from, char* to, long num) {
  for (long i = 0; i < num; ++i) {
    memcpy(to + 2 * i, &kHexPairs[2 * from[i]], 2);
  }
}

std::string b2a_hex(const char* from, long num) {
  std::string result;
  b2a_hex(reinterpret_cast<const unsigned char*>(from), &result, num);
  return result;
}

void b2a_hex(const unsigned char* from, std::string* to, long num) {
  to->resize(2 * num);
  b2a_hex(from, to->data(), num);
}

void a2b_hex(const char* from, unsigned char* to, long num) {
  LenientHexDecode(from, to, num);
}

void a2b_hex(const char* from, char* to, long num) {
  LenientHexDecode(from, to, num);
}

void a2b_hex(const char* from, std::string* to, long num) {
  to->resize(num);
  LenientHexDecode(from, to->data(), num);
}

void ByteStringToAscii(absl::string_view bytes, long bytes_to_read,
                       std::string* out) {
  bytes_to_read = std::min(static_cast<long>(bytes.size()), bytes_to_read);
  CHECK_GE(bytes_to_read, 0);
  b2a_hex(reinterpret_cast<const unsigned char*>(bytes.data()), out,
          bytes_to_read);
}

bool ByteStringFromAscii(absl::string_view hex, std::string* out) {
  out->clear();
  if (hex.size() % 2 != 0) return false;
  out->resize(hex.size() / 2);
  for (size_t i = 0; i < out->size(); ++i) {
    const int high = kHexValues[static_cast<unsigned char>(hex[2 * i])];
    const int low = kHexValues[static_cast<unsigned char>(hex[2 * i + 1])];
    if (high < 0 || low < 0) {
      out->resize(i);
      return false;
    }
    (*out)[i] = static_cast<char>((high << 4) | low);
  }
  return true;
}

std::string b2a_bin(const std::string& bytes, bool byte_order_msb) {
  std::string result;
  result.reserve(8 * bytes.size());
  for (const char c : bytes) {
    const unsigned char byte = static_cast<unsigned char>(c);
    for (int j = 0; j < 8; ++j) {
      const int bit = byte_order_msb ? 7 - j : j;
      result.push_back(((byte >> bit) & 1) ? '1' : '0');
    }
  }
  return result;
}

std::string a2b_bin(const std::string& bits, bool byte_order_msb) {
  std::string result((bits.size() + 7) / 8, '\0');
  for (size_t i = 0; i < bits.size(); ++i) {
    if (bits[i] == '\0') break;
    if (bits[i] == '0') continue;
    const int j = static_cast<int>(i % 8);  // j-th character of its group, from 0
    const int bit = byte_order_msb ? 7 - j : j;
    result[i / 8] = static_cast<char>(result[i / 8] | (1 << bit));
  }
  return result;
}

}  // namespace VANTRx_strings
