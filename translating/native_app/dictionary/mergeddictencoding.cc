#include "translating/native_app/dictionary/mergeddictencoding.h"

#include "nlp/pagelight/util/language_utils.h"

namespace translating::native_app::mergeddict {
namespace {

constexpr char kBogus[] = "-BOGUS-";
constexpr char kBogusCharacterSize[] = "-BOGUS_charactersize-";

// Bytes of the character whose lead byte is b.
int SequenceLength(uint8_t b) {
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  return 4;
}

// Decodes the character at *pos and moves past it; -1 for a character cut
// by the end, which then ends the text.
int NextBoundedChar(absl::string_view text, size_t* pos) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data()) + *pos;
  const int length = SequenceLength(*p);
  if (*pos + length > text.size()) {
    *pos = text.size();
    return -1;
  }
  *pos += length;
  return pagelight::JXGetUTF8Char(reinterpret_cast<const char*>(p));
}

}  // namespace

int BinarySearchFromUni(const uint16_t* values, int count, int key) {
  int lo = 0;
  int hi = count;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (values[mid] > key) {
      hi = mid;
    } else if (values[mid] < key) {
      lo = mid + 1;
    } else {
      return mid;
    }
  }
  return -1;
}

int ToInternal(const EncodingSegment& enc, int c) {
  // A damaged count must not take the search outside the table.
  int count = enc.fromunicount;
  if (count < 0) count = 0;
  if (count > 256) count = 256;
  if (enc.charactersize == 2) {
    const int i = BinarySearchFromUni(enc.fromuni, count, c >> 8);
    if (i < 0) return -1;
    return (enc.cp[i] << 8) | (c & 0xFF);
  }
  if (c >= 0x20 && c <= 0x7F) return c;
  const int i = BinarySearchFromUni(enc.fromuni, count, c);
  return i < 0 ? -1 : enc.cp[i];
}

int ToInternal(const EncodingSegment& enc, const char* utf8) {
  return ToInternal(enc, GetUTF8Char(utf8));
}

int GetUTF8Char(const char* utf8) { return pagelight::JXGetUTF8Char(utf8); }

int NextUTF8Char(const char** utf8) { return pagelight::JXNextUTF8Char(utf8); }

int ToUpper(const EncodingSegment& enc, int code) {
  return code >= 0 && code <= 255 ? enc.up[code] : code;
}

int ToLower(const EncodingSegment& enc, int code) {
  return code >= 0 && code <= 255 ? enc.lo[code] : code;
}

int ToUnaccented(const EncodingSegment& enc, int code) {
  return code >= 0 && code <= 255 ? enc.un[code] : -1;
}

int ToHash(const EncodingSegment& enc, int code) {
  return code >= 0 && code <= 255 ? enc.ha[code] : -1;
}

int ToHashClamp(const EncodingSegment& enc, int code) {
  const int hash_class = ToHash(enc, code);
  return hash_class < 0 ? 0 : hash_class;
}

int FromHash(const EncodingSegment& enc, int hash_class) {
  return hash_class >= 0 && hash_class < 32 ? enc.fromhash[hash_class] : '?';
}

int ToUnicode(const EncodingSegment& enc, int code) {
  if (enc.charactersize == 2) {
    return (enc.touni[(code >> 8) & 0xFF] << 8) | (code & 0xFF);
  }
  return code >= 0 && code <= 255 ? enc.touni[code] : code;
}

std::string InternalToUTF8(const EncodingSegment& enc, absl::string_view s) {
  std::string out;
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  if (enc.charactersize == 1) {
    for (size_t i = 0; i < s.size(); ++i) AppendUTF8Char(enc.touni[p[i]], &out);
  } else if (enc.charactersize == 2) {
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
      AppendUTF8Char((enc.touni[p[i]] << 8) | p[i + 1], &out);
    }
  } else {
    out = kBogusCharacterSize;
  }
  return out;
}

void AppendUTF8Char(int cp, std::string* out) {
  const auto c = static_cast<uint32_t>(cp);
  if (c <= 0x7F) {
    out->push_back(static_cast<char>(c));
  } else if (c <= 0x7FF) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c >= 0x10000) {
    out->push_back(static_cast<char>(0xF0 | ((c >> 18) & 0x07)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c == 0x1E9E) {
    out->append("SS");
  } else {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string ToUTF8(int cp) {
  if (cp == 0x1E9E) return "\xE1\xBA\x9E";
  std::string out;
  AppendUTF8Char(cp, &out);
  return out;
}

std::string UTF8ToInternal(const EncodingSegment& enc, absl::string_view text) {
  if (text.empty()) return "";
  if (enc.charactersize != 1 && enc.charactersize != 2) {
    return kBogusCharacterSize;
  }
  std::string out;
  bool bogus = false;
  size_t pos = 0;
  while (pos < text.size()) {
    const int c = NextBoundedChar(text, &pos);
    const int code = c < 0 ? -1 : ToInternal(enc, c);
    if (code < 0) bogus = true;
    if (enc.charactersize == 2) out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
  }
  return bogus ? kBogus : out;
}

std::string UTF8ToCapsUTF8(const EncodingSegment& enc, const std::string& s) {
  if (enc.charactersize != 1) return s;
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) {
    const int c = NextBoundedChar(s, &pos);
    if (c < 0) break;
    const int e = ToInternal(enc, c);
    // A character the encoding lacks is copied as it stands.
    AppendUTF8Char(e >= 0 ? ToUnicode(enc, ToUpper(enc, e)) : c, &out);
  }
  return out;
}

int UTF8CharCount(absl::string_view s) {
  int count = 0;
  for (const char ch : s) {
    const auto b = static_cast<uint8_t>(ch);
    if (b < 0x80 || b > 0xBF) ++count;
  }
  return count;
}

bool IsUnsegmentedLanguageChar(int c) {
  return (c >= 0x0E00 && c <= 0x0EFF) || (c >= 0x3000 && c <= 0xFFFF);
}

std::string MakePhraseCharPerWord(absl::string_view text) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    const int c = NextBoundedChar(text, &pos);
    if (c < 0) {
      // A character cut by the end is kept as it stands.
      out.append(text.data() + start, text.size() - start);
      break;
    }
    AppendUTF8Char(c, &out);
    if (IsUnsegmentedLanguageChar(c) && pos < text.size() && text[pos] != ' ') {
      out.push_back(' ');
    }
  }
  return out;
}

}  // namespace translating::native_app::mergeddict
