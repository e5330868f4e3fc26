// C-escape reading, backslash, MIME, file-name and shell escaping, line
// endings and CSV fields (declared in strings/escaping.h).
#include <cstring>
#include <string>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/ascii.h"
#include "absl/strings/escaping.h"
#include "strings/escaping.h"

// Lines are reported under the escaping library's own name.
#define ESCAPING_LOG(severity) LOG(severity).AtLocation("strings/escaping", __LINE__)

namespace VANTRx_strings {

const ztl::Charmap escape_file_name_exceptions(
    "-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz");

const char kDontNeedShellEscapeChars[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-_.=/:,@";

namespace {

bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }

bool IsHexDigit(char c) {
  return absl::ascii_isxdigit(static_cast<unsigned char>(c));
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Length of the escape sequence that starts with the backslash at
// `text[pos]`, and whether its value is zero (and it is well formed), using
// absl::CUnescape's reading of escapes.
size_t EscapeLength(absl::string_view text, size_t pos, bool* is_zero) {
  *is_zero = false;
  const size_t n = text.size();
  if (pos + 1 >= n) return n - pos;
  const char kind = text[pos + 1];
  size_t end = pos + 2;
  if (IsOctalDigit(kind)) {
    while (end < n && end < pos + 4 && IsOctalDigit(text[end])) ++end;
    *is_zero = text.substr(pos + 1, end - pos - 1).find_first_not_of('0') ==
               absl::string_view::npos;
    return end - pos;
  }
  if (kind == 'x' || kind == 'X') {
    while (end < n && IsHexDigit(text[end])) ++end;
    const absl::string_view digits = text.substr(pos + 2, end - pos - 2);
    *is_zero = !digits.empty() &&
               digits.find_first_not_of('0') == absl::string_view::npos;
    return end - pos;
  }
  if (kind == 'u' || kind == 'U') {
    const size_t want = kind == 'u' ? 4 : 8;
    while (end < n && end < pos + 2 + want && IsHexDigit(text[end])) ++end;
    const absl::string_view digits = text.substr(pos + 2, end - pos - 2);
    *is_zero = digits.size() == want &&
               digits.find_first_not_of('0') == absl::string_view::npos;
    return end - pos;
  }
  return 2;
}

// Abseil accumulates "\x" digits in 32 bits, so a long run wraps around into
// a small value; such an escape is refused here with Abseil's message.
bool HexEscapeOverflows(absl::string_view escape) {
  if (escape.size() < 3 || (escape[1] != 'x' && escape[1] != 'X')) return false;
  const absl::string_view digits = escape.substr(2);
  const size_t first = digits.find_first_not_of('0');
  return first != absl::string_view::npos && digits.size() - first > 2;
}

// Unescapes `source` into `*out`, copying escapes of value zero unchanged.
bool UnescapeLeavingNulls(absl::string_view source, std::string* out,
                          std::string* error) {
  out->clear();
  std::string piece;
  size_t segment_start = 0;
  auto flush = [&](size_t end) {
    if (end == segment_start) return true;
    if (!absl::CUnescape(source.substr(segment_start, end - segment_start),
                         &piece, error)) {
      return false;
    }
    out->append(piece);
    return true;
  };
  size_t pos = 0;
  while (pos < source.size()) {
    if (source[pos] != '\\') {
      ++pos;
      continue;
    }
    bool is_zero = false;
    const size_t len = EscapeLength(source, pos, &is_zero);
    const absl::string_view escape = source.substr(pos, len);
    if (is_zero) {
      if (!flush(pos)) return false;
      out->append(escape.data(), escape.size());
      segment_start = pos + len;
    } else if (HexEscapeOverflows(escape)) {
      if (!flush(pos)) return false;
      if (error != nullptr) {
        *error = "Value of " + std::string(escape) + " exceeds 0xff";
      }
      return false;
    }
    pos += len;
  }
  return flush(source.size());
}

// Reads up to `max_digits` hex digits at `*p`, advancing past them.
int ReadHexDigits(const char** p, int max_digits, uint32_t* value) {
  int count = 0;
  *value = 0;
  while (count < max_digits && IsHexDigit(**p)) {
    *value = (*value << 4) + HexDigitValue(**p);
    ++*p;
    ++count;
  }
  return count;
}

template <typename IsSpecial>
void BackslashEscapeImpl(absl::string_view src, IsSpecial is_special,
                         std::string* dest) {
  dest->reserve(dest->size() + src.size());
  for (char c : src) {
    if (is_special(static_cast<unsigned char>(c))) dest->push_back('\\');
    dest->push_back(c);
  }
}

template <typename IsSpecial>
void BackslashUnescapeImpl(absl::string_view src, IsSpecial is_special,
                           std::string* dest) {
  bool pending_backslash = false;
  for (char c : src) {
    if (pending_backslash) {
      pending_backslash = false;
      if (is_special(static_cast<unsigned char>(c))) {
        dest->push_back(c);
        continue;
      }
      dest->push_back('\\');
    }
    if (c == '\\') {
      pending_backslash = true;
    } else {
      dest->push_back(c);
    }
  }
  if (pending_backslash) dest->push_back('\\');
}

// `set_form`: the special characters are a set, so a special character
// after an odd run of backslashes is an escaped pair rather than the end of
// the search.
template <typename IsSpecial>
size_t BackslashUnescapedFindImpl(absl::string_view src, IsSpecial is_special,
                                  bool set_form) {
  const bool backslash_special = is_special('\\');
  bool escaping = false;
  size_t run_start = 0;
  for (size_t i = 0; i < src.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(src[i]);
    if (!escaping) {
      if (c == '\\') {
        escaping = true;
        run_start = i;
      } else if (is_special(c)) {
        return i;
      }
      continue;
    }
    if (!backslash_special) {
      escaping = false;
      continue;
    }
    if (c == '\\') continue;
    const size_t run_length = i - run_start;
    if (run_length % 2 == 1) {
      if (!set_form || !is_special(c)) return i - 1;
      // An escaped special character: the pair keeps counting in the run.
      continue;
    }
    if (set_form && is_special(c)) return i;
    escaping = false;
  }
  if (backslash_special && escaping && (src.size() - run_start) % 2 == 1) {
    return src.size() - 1;
  }
  return absl::string_view::npos;
}

std::string MimeUnescape(absl::string_view src, bool q_encoding) {
  std::string out(src.size(), '\0');
  size_t written = 0;
  size_t i = 0;
  const size_t n = src.size();
  while (i < n && src[i] != '\0' && written < out.size()) {
    const char c = src[i];
    if (c != '=') {
      out[written++] = (q_encoding && c == '_') ? ' ' : c;
      ++i;
      continue;
    }
    if (!q_encoding && i + 1 < n && src[i + 1] == '\n') {
      i += 2;
    } else if (i + 2 < n && IsHexDigit(src[i + 1]) && IsHexDigit(src[i + 2])) {
      out[written++] = static_cast<char>(HexDigitValue(src[i + 1]) * 16 +
                                         HexDigitValue(src[i + 2]));
      i += 3;
    } else if (i + 2 < n && src[i + 1] == '\r' && src[i + 2] == '\n') {
      i += 3;
    } else {
      ++i;
    }
  }
  out.resize(written);
  return out;
}

bool HasByteBelow0E(const char* block) {
  for (int k = 0; k < 8; ++k) {
    if (static_cast<unsigned char>(block[k]) < 0x0E) return true;
  }
  return false;
}

}  // namespace

void CEscapeAndAppend(absl::string_view src, std::string* dest) {
  dest->append(absl::CEscape(src));
}

bool CUnescapeForNullTerminatedString(absl::string_view source,
                                      std::string* dest, std::string* error) {
  std::string out;
  if (!UnescapeLeavingNulls(source, &out, error)) return false;
  *dest = std::move(out);
  return true;
}

bool CUnescapeForNullTerminatedString(absl::string_view source, char* dest,
                                      long* dest_len, std::string* error) {
  std::string out;
  if (!UnescapeLeavingNulls(source, &out, error)) return false;
  // Never longer than the source: a zero escape is copied, others shrink.
  std::memmove(dest, out.data(), out.size());
  *dest_len = static_cast<long>(out.size());
  return true;
}

namespace strings_internal {

int EncodeUTF8Char(char* buf, char32_t c) {
  if (c < 0x80) {
    buf[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    buf[0] = static_cast<char>(0xC0 | (c >> 6));
    buf[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    buf[0] = static_cast<char>(0xE0 | (c >> 12));
    buf[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    buf[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  buf[0] = static_cast<char>(0xF0 | ((c >> 18) & 0x07));
  buf[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  buf[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  buf[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

}  // namespace strings_internal

long UnescapeCEscapeSequences(const char* source, char* dest) {
  const char* p = source;
  char* d = dest;
  if (source == dest) {
    // Nothing moves before the first escape.
    while (*p != '\0' && *p != '\\') ++p;
    d = dest + (p - source);
  }
  while (*p != '\0') {
    if (*p != '\\') {
      *d++ = *p++;
      continue;
    }
    ++p;  // the backslash
    const char kind = *p;
    switch (kind) {
      case '\0':
        ESCAPING_LOG(ERROR) << "String cannot end with \\: " << source;
        *d = '\0';
        return d - dest;
      case 'a': *d++ = '\a'; ++p; break;
      case 'b': *d++ = '\b'; ++p; break;
      case 'f': *d++ = '\f'; ++p; break;
      case 'n': *d++ = '\n'; ++p; break;
      case 'r': *d++ = '\r'; ++p; break;
      case 't': *d++ = '\t'; ++p; break;
      case 'v': *d++ = '\v'; ++p; break;
      case '\\':
      case '?':
      case '\'':
      case '"':
        *d++ = kind;
        ++p;
        break;
      case '0': case '1': case '2': case '3':
      case '4': case '5': case '6': case '7': {
        const char* start = p;
        unsigned value = 0;
        while (p < start + 3 && IsOctalDigit(*p)) value = value * 8 + (*p++ - '0');
        if (value > 0xFF) {
          ESCAPING_LOG(ERROR) << "Value of \\" << std::string(start, p - start)
                              << " exceeds 8 bits";
        } else {
          *d++ = static_cast<char>(value);
        }
        break;
      }
      case 'x':
      case 'X': {
        const char* start = p;
        ++p;
        if (*p == '\0') {
          ESCAPING_LOG(ERROR) << "String cannot end with \\x";
          break;
        }
        if (!IsHexDigit(*p)) {
          ESCAPING_LOG(ERROR) << "\\x cannot be followed by a non-hex digit: \\"
                              << kind << *p;
          break;
        }
        // Saturates above 0xFF, so no run of digits wraps into a byte.
        unsigned value = 0;
        while (IsHexDigit(*p)) {
          if (value <= 0xFF) value = value * 16 + HexDigitValue(*p);
          ++p;
        }
        if (value > 0xFF) {
          ESCAPING_LOG(ERROR) << "Value of \\" << std::string(start, p - start)
                              << " exceeds 8 bits";
        } else {
          *d++ = static_cast<char>(value);
        }
        break;
      }
      case 'u': {
        const char* start = p;
        ++p;
        uint32_t value = 0;
        const int count = ReadHexDigits(&p, 4, &value);
        if (count < 4) {
          ESCAPING_LOG(ERROR) << "\\u must be followed by 4 hex digits: \\"
                              << std::string(start, p - start);
        } else if (IsSurrogate(value)) {
          ESCAPING_LOG(ERROR) << "surrogate character (0xD800-DFFF): \\"
                              << std::string(start, p - start);
        } else {
          d += strings_internal::EncodeUTF8Char(d, value);
        }
        break;
      }
      case 'U': {
        const char* start = p;
        ++p;
        uint32_t value = 0;
        int count = 0;
        bool too_large = false;
        while (count < 8 && IsHexDigit(*p)) {
          value = (value << 4) + HexDigitValue(*p++);
          ++count;
          if (value > 0x10FFFF) {
            too_large = true;
            break;
          }
        }
        if (too_large) {
          ESCAPING_LOG(ERROR) << "Value of \\" << std::string(start, p - start)
                              << " exceeds Unicode limit (0x10FFFF)";
        } else if (count < 8) {
          ESCAPING_LOG(ERROR) << "\\U must be followed by 8 hex digits: \\"
                              << std::string(start, p - start);
        } else if (IsSurrogate(value)) {
          ESCAPING_LOG(ERROR) << "surrogate character (0xD800-DFFF): \\"
                              << std::string(start, p - start);
        } else {
          d += strings_internal::EncodeUTF8Char(d, value);
        }
        break;
      }
      default:
        ESCAPING_LOG(ERROR) << "Unknown escape sequence: \\" << kind;
        ++p;
        break;
    }
  }
  *d = '\0';
  return d - dest;
}

long UnescapeCEscapeString(const std::string& src, std::string* dest) {
  CHECK(dest).AtLocation("strings/escaping", __LINE__);
  if (dest == &src) {
    const std::string copy = src;
    return UnescapeCEscapeString(copy, dest);
  }
  dest->resize(src.size() + 1);
  const long len = UnescapeCEscapeSequences(src.c_str(), &(*dest)[0]);
  dest->resize(len);
  return len;
}

std::string UnescapeCEscapeString(const std::string& src) {
  std::string dest;
  UnescapeCEscapeString(src, &dest);
  return dest;
}

void BackslashEscape(absl::string_view src, unsigned char c, std::string* dest) {
  BackslashEscapeImpl(src, [c](unsigned char b) { return b == c; }, dest);
}

void BackslashEscape(absl::string_view src, const ztl::Charmap& charmap,
                     std::string* dest) {
  BackslashEscapeImpl(
      src, [&charmap](unsigned char b) { return charmap.contains(b); }, dest);
}

void BackslashUnescape(absl::string_view src, unsigned char c,
                       std::string* dest) {
  BackslashUnescapeImpl(src, [c](unsigned char b) { return b == c; }, dest);
}

void BackslashUnescape(absl::string_view src, const ztl::Charmap& charmap,
                       std::string* dest) {
  BackslashUnescapeImpl(
      src, [&charmap](unsigned char b) { return charmap.contains(b); }, dest);
}

size_t BackslashUnescapedFind(absl::string_view src, unsigned char c) {
  return BackslashUnescapedFindImpl(
      src, [c](unsigned char b) { return b == c; }, /*set_form=*/false);
}

size_t BackslashUnescapedFind(absl::string_view src,
                              const ztl::Charmap& charmap) {
  return BackslashUnescapedFindImpl(
      src, [&charmap](unsigned char b) { return charmap.contains(b); },
      /*set_form=*/true);
}

std::string QuotedPrintableUnescape(absl::string_view src) {
  return MimeUnescape(src, /*q_encoding=*/false);
}

std::string QEncodingUnescape(absl::string_view src) {
  return MimeUnescape(src, /*q_encoding=*/true);
}

void EscapeFileName(absl::string_view src, std::string* dst) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  dst->reserve(dst->size() + src.size());
  for (char c : src) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (escape_file_name_exceptions.contains(b)) {
      dst->push_back(c);
    } else if (c == '/') {
      dst->push_back('~');
    } else {
      dst->push_back('%');
      dst->push_back(kHexDigits[b >> 4]);
      dst->push_back(kHexDigits[b & 0xF]);
    }
  }
}

void UnescapeFileName(absl::string_view src, std::string* dst) {
  for (size_t i = 0; i < src.size(); ++i) {
    const char c = src[i];
    if (c == '~') {
      dst->push_back('/');
    } else if (c == '%' && i + 2 < src.size()) {
      dst->push_back(
          static_cast<char>(HexDigitValue(src[i + 1]) * 16 + HexDigitValue(src[i + 2])));
      i += 2;
    } else {
      dst->push_back(c);
    }
  }
}

std::string ShellEscape(absl::string_view src) {
  if (!src.empty() &&
      src.find_first_not_of(kDontNeedShellEscapeChars) == absl::string_view::npos) {
    return std::string(src);
  }
  if (src.find('\'') == absl::string_view::npos) {
    return "'" + std::string(src) + "'";
  }
  std::string out = "\"";
  for (char c : src) {
    if (c == '"' || c == '$' || c == '\\' || c == '`') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

void CleanStringLineEndings(std::string* str, bool auto_end_last_line) {
  const size_t len = str->size();
  char* p = &(*str)[0];
  size_t out = 0;
  bool r_seen = false;
  size_t in = 0;
  while (in < len) {
    if (!r_seen && in + 8 < len && !HasByteBelow0E(p + in)) {
      // Eight bytes without any line ending move at once.
      if (out != in) std::memmove(p + out, p + in, 8);
      in += 8;
      out += 8;
      continue;
    }
    const char c = p[in++];
    if (c == '\r') {
      if (r_seen) p[out++] = '\n';
      r_seen = true;
    } else if (c == '\n') {
      p[out++] = '\n';
      r_seen = false;
    } else {
      if (r_seen) {
        p[out++] = '\n';
        r_seen = false;
      }
      p[out++] = c;
    }
  }
  // A pending "\r" consumed an input byte, so its "\n" fits in place.
  if (r_seen) p[out++] = '\n';
  str->resize(out);
  if (auto_end_last_line && out > 0 && str->back() != '\n') str->push_back('\n');
}

void CleanStringLineEndings(const std::string& src, std::string* dst,
                            bool auto_end_last_line) {
  if (dst->empty()) {
    dst->append(src);
    CleanStringLineEndings(dst, auto_end_last_line);
    return;
  }
  std::string cleaned = src;
  CleanStringLineEndings(&cleaned, auto_end_last_line);
  dst->append(cleaned);
}

long EscapeStrForCSV(const char* src, char* dest, long dest_len) {
  // Measure first, so that text that does not fit leaves `dest` untouched.
  long needed = 0;
  for (const char* s = src; *s != '\0'; ++s) needed += (*s == '"') ? 2 : 1;
  if (dest_len <= needed) return -1;
  char* d = dest;
  for (const char* s = src; *s != '\0'; ++s) {
    if (*s == '"') *d++ = '"';
    *d++ = *s;
  }
  *d = '\0';
  return needed;
}

}  // namespace VANTRx_strings
