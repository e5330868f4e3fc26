#include "i18n/cjk/ja/i18n_yomira/dictionary/system/text_codec.h"

#include <cstring>

#include "absl/log/log.h"
#include "i18n/cjk/ja/i18n_yomira/base/util.h"

namespace i18n_yomira {
namespace dictionary {

namespace {

constexpr CodePointSwap kSystemKeySwaps[] = {
    {0x01, 0x1F, 0x3040}, {0x40, 0x75, 0x3020}, {0x76, 0x77, 0x3085}};

}  // namespace

constexpr CodePointExchange kSystemKeyExchange(kSystemKeySwaps);

namespace {

// The first code point of `src` and the bytes it takes; 0 bytes when `src`
// is empty or starts with a byte sequence that is not UTF-8.
char32_t FirstCodePoint(absl::string_view src, size_t* length) {
  if (src.empty()) {
    *length = 0;
    return 0;
  }
  const uint8_t lead = static_cast<uint8_t>(src[0]);
  if (lead < 0x80) {
    *length = 1;
    return lead;
  }
  return Util::UTF8ToUCS4(src.data(), src.data() + src.size(), length);
}

// Calls `f` with every code point of `src` up to its first byte sequence
// that is not UTF-8.
template <typename F>
void ForEachCodePoint(absl::string_view src, F f) {
  size_t length = 0;
  for (char32_t c = FirstCodePoint(src, &length); length != 0;
       c = FirstCodePoint(src, &length)) {
    f(c);
    src.remove_prefix(length);
  }
}

size_t Utf8Length(char32_t c) {
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (c < 0x10000) return 3;
  return 4;
}

// Util::UCS4ToUTF8Append writes nothing for U+0000; a key may hold it.
void AppendUtf8(char32_t c, std::string* dst) {
  if (c == 0) {
    dst->push_back('\0');
  } else {
    Util::UCS4ToUTF8Append(c, dst);
  }
}

struct CompactParams {
  uint32_t hiragana_offset;  // byte = (c + offset) & 0xFF
  uint32_t katakana_offset;
  int32_t kanji_lead_offset;  // lead = (c >> 8) + offset
};

CompactParams ParamsOf(CompactTextLayout layout) {
  return layout == CompactTextLayout::kSystem
             ? CompactParams{10, 0x100 - 2, -0x4D}
             : CompactParams{0x100 - 0x40, 0x100 - 0x4C, 0x63};
}

// Writes the code of `c` to `out` (4 bytes) and returns its length.
int CompactCode(const CompactParams& params, char32_t c, uint8_t* out) {
  if (c >= 0x3041 && c <= 0x3094) {
    out[0] = static_cast<uint8_t>(c + params.hiragana_offset);
    return 1;
  }
  if (c >= 0x30A1 && c <= 0x30FC) {
    out[0] = static_cast<uint8_t>(c + params.katakana_offset);
    return 1;
  }
  if (c <= 0xFF) {
    out[0] = 0xFC;
    out[1] = static_cast<uint8_t>(c);
    return 2;
  }
  if (c <= 0xFFFF && (c & 0xFF) == 0) {
    out[0] = 0xFD;
    out[1] = static_cast<uint8_t>(c >> 8);
    return 2;
  }
  if (c >= 0x4E00 && c <= 0x97FF) {
    out[0] = static_cast<uint8_t>(static_cast<int32_t>(c >> 8) +
                                  params.kanji_lead_offset);
    out[1] = static_cast<uint8_t>(c);
    return 2;
  }
  if (c < 0x10000 || c > 0x10FFFF) {
    out[0] = 0xFE;
    out[1] = static_cast<uint8_t>(c >> 8);
    out[2] = static_cast<uint8_t>(c);
    return 3;
  }
  const uint8_t middle = static_cast<uint8_t>(c >> 8);
  const uint8_t low = static_cast<uint8_t>(c);
  int n = 0;
  out[n++] = 0xFF;
  out[n++] = static_cast<uint8_t>((c >> 16) | (middle == 0 ? 0x80 : 0) |
                                  (low == 0 ? 0x40 : 0));
  if (middle != 0) out[n++] = middle;
  if (low != 0) out[n++] = low;
  return n;
}

// Calls `f` with every code point the compact code in `src` holds, up to
// a code cut by the end; lead bytes the layout never writes are skipped.
template <typename F>
void DecodeCompactCodes(CompactTextLayout layout, absl::string_view src,
                        F f) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(src.data());
  const uint8_t* const end = p + src.size();
  const bool system = layout == CompactTextLayout::kSystem;
  while (p < end) {
    const uint8_t b = *p;
    const size_t left = end - p;
    char32_t c;
    size_t used;
    if (b == 0xFF) {
      if (left < 2) return;
      const uint8_t f = p[1];
      c = static_cast<char32_t>(f & 0x1F) << 16;
      used = 2;
      if ((f & 0x80) == 0) {
        if (left < used + 1) return;
        c += static_cast<char32_t>(p[used++]) << 8;
      }
      if ((f & 0x40) == 0) {
        if (left < used + 1) return;
        c += p[used++];
      }
    } else if (b == 0xFE) {
      if (left < 3) return;
      c = (static_cast<char32_t>(p[1]) << 8) | p[2];
      used = 3;
    } else if (b == 0xFD || b == 0xFC) {
      if (left < 2) return;
      c = b == 0xFD ? static_cast<char32_t>(p[1]) << 8 : p[1];
      used = 2;
    } else if (system ? b <= 0x4A : b >= 0xB1) {
      if (left < 2) return;
      c = ((static_cast<char32_t>(b) << 8) | p[1]);
      c = system ? c + 0x4D00 : c - 0x6300;
      used = 2;
    } else if (system) {
      c = b <= 0x9E ? b + 0x2FF6 : b + 0x3002;
      used = 1;
    } else if (b == 0) {
      VLOG(1) << "should never come here";
      ++p;
      continue;
    } else {
      c = b <= 0x54 ? b + 0x3040 : b + 0x304C;
      used = 1;
    }
    f(c);
    p += used;
  }
}

}  // namespace

void ExchangeCodePoints(const CodePointExchange& exchange,
                        absl::string_view src, std::string* dst) {
  // Through a buffer: one append per piece rather than per character.
  char buffer[128];
  size_t used = 0;
  const char* p = src.data();
  const char* const end = p + src.size();
  while (p < end) {
    // UCS4ToUTF8 writes at most 6 bytes and a NUL.
    if (used + 7 > sizeof(buffer)) {
      dst->append(buffer, used);
      used = 0;
    }
    const uint8_t lead = static_cast<uint8_t>(*p);
    if (lead < 0x80) {
      std::memcpy(buffer + used, exchange.AsciiUtf8(lead), 4);
      used += exchange.AsciiLength(lead);
      ++p;
      continue;
    }
    size_t length = 0;
    const char32_t c = Util::UTF8ToUCS4(p, end, &length);
    if (length == 0) break;
    p += length;
    const char32_t exchanged = exchange.Exchange(c);
    if (exchanged < 0x80) {
      buffer[used++] = static_cast<char>(exchanged);
    } else {
      used += Util::UCS4ToUTF8(exchanged, buffer + used);
    }
  }
  dst->append(buffer, used);
}

size_t ExchangedLength(const CodePointExchange& exchange,
                       absl::string_view src) {
  size_t length = 0;
  ForEachCodePoint(src, [&](char32_t c) {
    length += Utf8Length(exchange.Exchange(c));
  });
  return length;
}

size_t ExchangeFirstCodePoint(const CodePointExchange& exchange,
                              absl::string_view src, CodePointCode* code) {
  size_t taken = 0;
  const char32_t c = FirstCodePoint(src, &taken);
  if (taken == 0) return 0;
  const char32_t exchanged = exchange.Exchange(c);
  if (exchanged < 0x80) {
    code->bytes[0] = static_cast<char>(exchanged);
    code->length = 1;
  } else {
    code->length = Util::UCS4ToUTF8(exchanged, code->bytes);
  }
  // As ExchangedLength counts the decoded text.
  code->decoded_length = Utf8Length(exchange.Exchange(exchanged));
  return taken;
}

void EncodeCompactText(CompactTextLayout layout, absl::string_view src,
                       std::string* dst) {
  const CompactParams params = ParamsOf(layout);
  ForEachCodePoint(src, [&](char32_t c) {
    uint8_t code[4];
    const int n = CompactCode(params, c, code);
    dst->append(reinterpret_cast<const char*>(code), n);
  });
}

size_t CompactTextLength(CompactTextLayout layout, absl::string_view src) {
  const CompactParams params = ParamsOf(layout);
  size_t length = 0;
  ForEachCodePoint(src, [&](char32_t c) {
    uint8_t code[4];
    length += CompactCode(params, c, code);
  });
  return length;
}

size_t EncodeFirstCompactCodePoint(CompactTextLayout layout,
                                   absl::string_view src,
                                   CodePointCode* code) {
  size_t taken = 0;
  const char32_t c = FirstCodePoint(src, &taken);
  if (taken == 0) return 0;
  uint8_t bytes[4];
  code->length = CompactCode(ParamsOf(layout), c, bytes);
  std::memcpy(code->bytes, bytes, code->length);
  const absl::string_view encoded(code->bytes, code->length);
  code->decoded_length = 0;
  DecodeCompactCodes(layout, encoded, [&](char32_t decoded) {
    code->decoded_length += decoded == 0 ? 1 : Utf8Length(decoded);
  });
  return taken;
}

void DecodeCompactText(CompactTextLayout layout, absl::string_view src,
                       std::string* dst) {
  DecodeCompactCodes(layout, src, [dst](char32_t c) { AppendUtf8(c, dst); });
}

}  // namespace dictionary
}  // namespace i18n_yomira
