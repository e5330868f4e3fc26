#include <cstring>
#include <memory>

#include "strings/charmap.h"
#include "webutil/url/buffer.h"
#include "webutil/url/url.h"
#include "webutil/url/url_internal.h"

using webutil_url::internal::HexValue;
using webutil_url::internal::kUpperHex;

size_t URL::MungeEscapes(absl::string_view text, char* out,
                         const ztl::Charmap& escape,
                         const ztl::Charmap& unescape) {
  char* const start = out;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    int hi, lo;
    if (c == '%' && n - i >= 3 && (hi = HexValue(text[i + 1])) >= 0 &&
        (lo = HexValue(text[i + 2])) >= 0) {
      const unsigned char v = static_cast<unsigned char>(hi * 16 + lo);
      if (unescape.contains(v)) {
        *out++ = static_cast<char>(v);
      } else {
        *out++ = '%';
        *out++ = kUpperHex[hi];
        *out++ = kUpperHex[lo];
      }
      i += 2;
    } else if (escape.contains(c)) {
      *out++ = '%';
      *out++ = kUpperHex[c >> 4];
      *out++ = kUpperHex[c & 15];
    } else {
      *out++ = static_cast<char>(c);
    }
  }
  return out - start;
}

bool URL::MungeEscapesIntoBuffer(absl::string_view text,
                                 webutil_url::Buffer* buffer,
                                 const ztl::Charmap& escape,
                                 const ztl::Charmap& unescape) {
  if (buffer->capacity == 0) return text.empty();
  const bool grows = !escape.IsZero();
  const size_t needed = (grows ? kEscapeFactor * text.size() : text.size()) + 1;
  // Writing into the text itself is safe only when the output cannot
  // overtake the bytes still to be read: no escaping, text not before data.
  const char* data = buffer->data;
  const bool overlaps = text.data() < data + buffer->capacity &&
                        data < text.data() + text.size();
  if (buffer->capacity >= needed && (!overlaps || (!grows && text.data() >= data))) {
    const size_t n = MungeEscapes(text, buffer->data, escape, unescape);
    buffer->data[n] = '\0';
    buffer->size = n;
    return true;
  }
  webutil_url::internal::ScratchBuffer scratch(needed);
  const size_t n = MungeEscapes(text, scratch.data(), escape, unescape);
  const size_t kept = n < buffer->capacity - 1 ? n : buffer->capacity - 1;
  std::memcpy(buffer->data, scratch.data(), kept);
  buffer->data[kept] = '\0';
  buffer->size = kept;
  return kept == n;
}
