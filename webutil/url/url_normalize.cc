// URL path clean-up and the static escape family.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "absl/flags/flag.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/string_view.h"
#include "strings/charmap.h"
#include "util/utf8/internal/htmlutils.h"
#include "util/utf8/internal/rune.h"
#include "webutil/url/buffer.h"
#include "webutil/url/url.h"
#include "webutil/url/url_flags.h"
#include "webutil/url/url_internal.h"
#include "webutil/url/url_tables.h"

ABSL_FLAG(bool, normalize_urls, true,
          "Whether URL::NormalizePath() normalises by default.");

using webutil_url::internal::HexValue;
using webutil_url::internal::kUpperHex;

namespace {

// Removes dot segments from the NUL-terminated `s` in place; returns the
// new length.
size_t CanonicalizePathInternal(char* s) {
  const char* in = s;
  char* out = s;
  while (*in != '\0') {
    if (in[0] == '/' && in[1] == '.') {
      if (in[2] == '/') {  // "/./" -> "/"
        in += 2;
        continue;
      }
      if (in[2] == '\0') {  // trailing "/." -> "/"
        *out++ = '/';
        in += 2;
        continue;
      }
      if (in[2] == '.' && (in[3] == '/' || in[3] == '\0')) {
        // "/.." drops the previous segment.
        while (out > s && *--out != '/') {
        }
        in += 3;
        if (*in == '\0') *out++ = '/';
        continue;
      }
    }
    *out++ = *in++;
  }
  *out = '\0';
  return out - s;
}

using webutil_url::kQuillon1Escape;

bool NeedsFormEscape(absl::string_view text) {
  for (const char c : text) {
    if (kQuillon1Escape.contains(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

// The form-style escape of `text` into `out`, which holds 3 x size bytes.
size_t FormEscape(absl::string_view text, char* out) {
  char* const start = out;
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == ' ') {
      *out++ = '+';
    } else if (kQuillon1Escape.contains(c)) {
      *out++ = '%';
      *out++ = kUpperHex[c >> 4];
      *out++ = kUpperHex[c & 15];
    } else {
      *out++ = ch;
    }
  }
  return out - start;
}

// MungeEscapes into a fixed output area (see the header's fixed-output
// contract).
bool FixedMunge(const char* text, int len, char* out, int out_size,
                const ztl::Charmap& escape, const ztl::Charmap& unescape) {
  if (out_size <= 0) return false;
  if (len < 0 || text == nullptr) {
    out[0] = '\0';
    return false;
  }
  const absl::string_view in(text, len);
  const size_t needed =
      (escape.IsZero() ? in.size() : URL::kEscapeFactor * in.size());
  if (needed < static_cast<size_t>(out_size) &&
      (out + out_size <= text || text + len <= out)) {
    out[URL::MungeEscapes(in, out, escape, unescape)] = '\0';
    return true;
  }
  webutil_url::internal::ScratchBuffer scratch(needed + 1);
  const size_t n = URL::MungeEscapes(in, scratch.data(), escape, unescape);
  const size_t kept = n < static_cast<size_t>(out_size) ? n : out_size - 1;
  std::memcpy(out, scratch.data(), kept);
  out[kept] = '\0';
  return kept == n;
}

// Decimal digits at s[i, len) up to a ';' (with at least one digit);
// the value saturates. Returns the position of the ';' or -1.
int ReadDecimalReference(const char* s, int i, int len, uint32_t* value) {
  uint64_t v = 0;
  const int start = i;
  while (i < len && absl::ascii_isdigit(static_cast<unsigned char>(s[i]))) {
    v = v * 10 + (s[i] - '0');
    if (v > 0xFFFFFFFFu) v = 0xFFFFFFFFu + uint64_t{1};
    ++i;
  }
  if (i == start || i >= len || s[i] != ';') return -1;
  *value = v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
  return i;
}

}  // namespace

// ---- Form-style escaping.

namespace webutil_url {

bool EscapeString(absl::string_view text, char* out, int out_size,
                  int* written) {
  if (out_size <= 0 || out == nullptr) return false;
  int n = 0;
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    const int width = (c != ' ' && kQuillon1Escape.contains(c)) ? 3 : 1;
    if (n + width >= out_size) {
      out[n] = '\0';
      return false;
    }
    n += static_cast<int>(FormEscape(absl::string_view(&ch, 1), out + n));
  }
  out[n] = '\0';
  if (written != nullptr) *written = n;
  return true;
}

void EscapeString(absl::string_view text, std::string* out) {
  if (!NeedsFormEscape(text)) {
    if (text.data() != out->data()) out->assign(text.data(), text.size());
    return;
  }
  std::string result(URL::kEscapeFactor * text.size(), '\0');
  result.resize(FormEscape(text, &result[0]));
  *out = std::move(result);
}

std::string EscapeString(absl::string_view text) {
  std::string out;
  EscapeString(text, &out);
  return out;
}

bool IsEscapedQuery(absl::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') return true;
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      return true;
    }
  }
  return false;
}

void UnescapeString(absl::string_view text, std::string* out) {
  if (!IsEscapedQuery(text)) {
    if (text.data() != out->data()) out->assign(text.data(), text.size());
    return;
  }
  std::string result(text.size(), '\0');
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    int hi, lo;
    if (c == '+') {
      result[n++] = ' ';
    } else if (c == '%' && i + 2 < text.size() &&
               (hi = HexValue(text[i + 1])) >= 0 &&
               (lo = HexValue(text[i + 2])) >= 0) {
      result[n++] = static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      result[n++] = c;
    }
  }
  result.resize(n);
  *out = std::move(result);
}

std::string UnescapeString(absl::string_view text) {
  std::string out;
  UnescapeString(text, &out);
  return out;
}

}  // namespace webutil_url

// ---- Path operations.

void URL::CanonicalizePath() {
  if (params_.size == 0) {
    if (path_.size == 0) return;
    path_.size = CanonicalizePathInternal(path_.data);
    return;
  }
  const size_t joined_size = path_.size + params_.size;
  webutil_url::internal::ScratchBuffer scratch(joined_size + 1);
  char* const joined = scratch.data();
  std::memcpy(joined, path_.data, path_.size);
  std::memcpy(joined + path_.size, params_.data, params_.size);
  joined[joined_size] = '\0';
  const size_t n = CanonicalizePathInternal(joined);
  if (n == joined_size) return;
  const absl::string_view text(joined, n);
  const size_t semicolon = text.find(';');
  CopyRaw(text.substr(0, semicolon), &path_);
  CopyRaw(semicolon == absl::string_view::npos ? absl::string_view()
                                               : text.substr(semicolon),
          &params_);
}

void URL::NormalizePath(bool apply) {
  if (!apply || path_.size == 0) return;
  const absl::string_view path = path_piece();
  if (path.size() >= 11 && absl::EndsWith(path, "/index.html")) {
    CopyRaw(path.substr(0, path.size() - 10), &path_);
  } else if (path.size() >= 10 && absl::EndsWith(path, "/index.htm")) {
    CopyRaw(path.substr(0, path.size() - 9), &path_);
  }
  CollapseSlashes();
  CanonicalizePath();
}

void URL::NormalizePath() { NormalizePath(absl::GetFlag(FLAGS_normalize_urls)); }

void URL::CollapseSlashes() {
  char* const s = path_.data;
  const size_t n = path_.size;
  size_t out = 0;
  for (size_t i = 0; i < n;) {
    if (s[i] != '/') {
      s[out++] = s[i++];
      continue;
    }
    size_t run = 0;
    while (i + run < n && s[i + run] == '/') ++run;
    const bool after_scheme =
        (out >= 1 && s[out - 1] == ':') ||
        (out >= 3 && s[out - 3] == '%' && s[out - 2] == '3' &&
         absl::ascii_tolower(s[out - 1]) == 'a');
    s[out++] = '/';
    if (run == 2 && after_scheme) s[out++] = '/';
    i += run;
  }
  if (out != n) {
    s[out] = '\0';
    path_.size = out;
  }
}

bool URL::LightlyCanonicalizeAndVerify(bool reject_opaque) {
  if (fragment_.size != 0) arena_->Clear(&fragment_);
  if (!valid_) return false;
  NormalizePath();
  if (protocol_.size == 0) return false;
  const uint16_t flags = protocol_info_->flags;
  const bool host_has_percent =
      host_piece().find('%') != absl::string_view::npos;
  if (flags & webutil_url::kProtocolOpaque) {
    if (reject_opaque || scheme_specific_.size == 0) return false;
  } else if ((flags & webutil_url::kProtocolNetloc) &&
             !(flags & webutil_url::kProtocolEmptyHost)) {
    if (host_.size == 0 || host_has_percent) return false;
  } else if (host_has_percent) {
    return false;
  }
  std::string assembled;
  return AssembleWithLimits(&assembled);
}

// ---- The static escape family.

std::string URL::EscapeURL(absl::string_view text) {
  return webutil_url::EscapeString(text);
}

void URL::EscapeURL(absl::string_view text, std::string* out) {
  if (out != nullptr) webutil_url::EscapeString(text, out);
}

std::string URL::UnescapeURL(absl::string_view text) {
  return EscapeAndUnescape(text, webutil_url::kNothingCharmap,
                           webutil_url::kEverythingCharmap);
}

void URL::UnescapeURL(const char* text, int len, std::string* out) {
  if (out == nullptr) return;
  if (text == nullptr || len < 0) {
    out->clear();
    return;
  }
  StringMungeEscapes(absl::string_view(text, len), out,
                     webutil_url::kNothingCharmap,
                     webutil_url::kEverythingCharmap);
}

bool URL::Escape(const char* text, int len, char* out, int out_size) {
  if (out_size <= 0 || out == nullptr) return false;
  if (text == nullptr || len < 0) {
    out[0] = '\0';
    return false;
  }
  return webutil_url::EscapeString(absl::string_view(text, len), out,
                                   out_size, nullptr);
}

void URL::EscapeString(absl::string_view text, std::string* out) {
  webutil_url::EscapeString(text, out);
}

std::string URL::EscapeString(absl::string_view text) {
  return webutil_url::EscapeString(text);
}

bool URL::IsEscapedQuery(absl::string_view text) {
  return webutil_url::IsEscapedQuery(text);
}

void URL::UnescapeString(absl::string_view text, std::string* out) {
  webutil_url::UnescapeString(text, out);
}

std::string URL::UnescapeString(absl::string_view text) {
  return webutil_url::UnescapeString(text);
}

bool URL::EscapeRFC2396(const char* text, int len, char* out, int out_size) {
  return FixedMunge(text, len, out, out_size,
                    webutil_url::kUnreservedRFC2396Escape,
                    webutil_url::kNothingCharmap);
}

bool URL::EscapeRFC2396(absl::string_view text, std::string* out) {
  if (out == nullptr) return false;
  StringMungeEscapes(text, out, webutil_url::kUnreservedRFC2396Escape,
                     webutil_url::kNothingCharmap);
  return true;
}

std::string URL::EscapeRFC2396(absl::string_view text) {
  return EscapeAndUnescape(text, webutil_url::kUnreservedRFC2396Escape,
                           webutil_url::kNothingCharmap);
}

bool URL::EscapeRFC3986(absl::string_view text, std::string* out) {
  if (out == nullptr) return false;
  StringMungeEscapes(text, out, webutil_url::kUnreservedRFC3986Escape,
                     webutil_url::kNothingCharmap);
  return true;
}

std::string URL::EscapeRFC3986(absl::string_view text) {
  return EscapeAndUnescape(text, webutil_url::kUnreservedRFC3986Escape,
                           webutil_url::kNothingCharmap);
}

bool URL::Unescape(const char* text, int len, char* out, int out_size) {
  return FixedMunge(text, len, out, out_size, webutil_url::kNothingCharmap,
                    webutil_url::kEverythingCharmap);
}

std::string URL::Unescape(absl::string_view text) {
  return EscapeAndUnescape(text, webutil_url::kNothingCharmap,
                           webutil_url::kEverythingCharmap);
}

bool URL::Unescape7BitASCII(const char* text, int len, char* out,
                            int out_size) {
  return FixedMunge(text, len, out, out_size, webutil_url::kNothingCharmap,
                    webutil_url::k7BitASCIICharmap);
}

bool URL::UnescapeNon7BitASCII(const char* text, int len, char* out,
                               int out_size) {
  return FixedMunge(text, len, out, out_size, webutil_url::kNothingCharmap,
                    webutil_url::kNon7BitASCIICharmap);
}

bool URL::Unescape7BitPrintableASCII(const char* text, int len, char* out,
                                     int out_size) {
  return FixedMunge(text, len, out, out_size, webutil_url::kNothingCharmap,
                    webutil_url::k7BitPrintableASCIICharmap);
}

std::string URL::Unescape7BitPrintableASCII(absl::string_view text) {
  return EscapeAndUnescape(text, webutil_url::kNothingCharmap,
                           webutil_url::k7BitPrintableASCIICharmap);
}

bool URL::ContainsNon7BitASCII(const char* text, int len) {
  for (int i = 0; i < len; ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) return true;
  }
  return false;
}

bool URL::EscapeNon7BitASCII(const char* text, int len, char* out,
                             int out_size) {
  return FixedMunge(text, len, out, out_size,
                    webutil_url::kNon7BitASCIICharmap,
                    webutil_url::kNothingCharmap);
}

std::string URL::Escape8bit(absl::string_view text) {
  return EscapeAndUnescape(text, webutil_url::kNon7BitASCIICharmap,
                           webutil_url::kNothingCharmap);
}

std::string URL::Unescape8bit(absl::string_view text) {
  return EscapeAndUnescape(text, webutil_url::kNothingCharmap,
                           webutil_url::kNon7BitASCIICharmap);
}

std::string URL::EscapeAndUnescape(absl::string_view text,
                                   const ztl::Charmap& escape,
                                   const ztl::Charmap& unescape) {
  std::string out;
  StringMungeEscapes(text, &out, escape, unescape);
  return out;
}

void URL::StringMungeEscapes(absl::string_view text, std::string* out,
                             const ztl::Charmap& escape,
                             const ztl::Charmap& unescape) {
  const size_t needed =
      escape.IsZero() ? text.size() : kEscapeFactor * text.size();
  const bool holds_text = !out->empty() && text.data() >= out->data() &&
                          text.data() < out->data() + out->size();
  if (!holds_text) {
    if (out->size() < needed) out->resize(needed);
    out->resize(MungeEscapes(text, &(*out)[0], escape, unescape));
  } else if (escape.IsZero()) {
    // Decoding only shrinks, so the output never overtakes the input.
    out->resize(MungeEscapes(text, &(*out)[0], escape, unescape));
  } else {
    std::string result(needed, '\0');
    result.resize(MungeEscapes(text, &result[0], escape, unescape));
    *out = std::move(result);
  }
}

std::string URL::EscapeOrDefault(absl::string_view text,
                                 absl::string_view default_value,
                                 int max_length) {
  if (max_length < 1) return std::string();
  const size_t limit =
      std::min(kEscapeFactor * text.size(), static_cast<size_t>(max_length));
  std::string area(limit + 1, '\0');
  int written = 0;
  if (!webutil_url::EscapeString(text, &area[0], static_cast<int>(limit + 1),
                                 &written)) {
    return std::string(default_value);
  }
  area.resize(written);
  return area;
}

int URL::UnescapeHtmlFormValue(char* buffer, int len) {
  return UnescapeHtmlFormValueWithIndexMap(buffer, len, nullptr);
}

int URL::UnescapeHtmlFormValueWithIndexMap(char* buffer, int len,
                                           int* index_map) {
  if (buffer == nullptr || len <= 0) return len < 0 ? 0 : len;
  int out = 0;
  int i = 0;
  while (i < len) {
    if (buffer[i] == '&' && len - i >= 4 && buffer[i + 1] == '#') {
      uint32_t value = 0;
      int semicolon = ReadDecimalReference(buffer, i + 2, len, &value);
      bool decode = semicolon >= 0;
      if (decode && value >= 0xDC00 && value <= 0xDFFF) decode = false;
      if (decode && value >= 0xD800 && value <= 0xDBFF) {
        // Only with a low surrogate of five digits right after.
        const int next = semicolon + 1;
        uint32_t low = 0;
        int low_end = -1;
        if (len - next >= 8 && buffer[next] == '&' && buffer[next + 1] == '#') {
          low_end = ReadDecimalReference(buffer, next + 2, len, &low);
        }
        if (low_end == next + 7 && low >= 0xDC00 && low <= 0xDFFF) {
          value = 0x10000 + ((value & 0x3FF) << 10) + (low & 0x3FF);
          semicolon = low_end;
        } else {
          decode = false;
        }
      }
      if (decode) {
        const char32_t fixed = utf8::FixUnicodeValue(value);
        if (fixed != 0xFFFD) {
          char utf8[UTFmax];
          const Rune rune = static_cast<Rune>(fixed);
          const int n = runetochar(utf8, &rune);
          for (int k = 0; k < n; ++k) {
            if (index_map != nullptr) index_map[out] = i;
            buffer[out++] = utf8[k];
          }
          i = semicolon + 1;
          continue;
        }
      }
    }
    if (index_map != nullptr) index_map[out] = i;
    buffer[out++] = buffer[i++];
  }
  return out;
}

void URL::UnescapeHtmlFormValueString(std::string* text) {
  if (text == nullptr || text->empty()) return;
  text->resize(UnescapeHtmlFormValue(&(*text)[0],
                                     static_cast<int>(text->size())));
}
