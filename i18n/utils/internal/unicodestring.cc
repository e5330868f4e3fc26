#include "i18n/utils/internal/unicodestring.h"

#include "absl/log/check.h"
#include "i18n/icu/errorcode.h"
#include "unicode/bytestream.h"
#include "unicode/ustring.h"
#include "unicode/utf16.h"

namespace i18n_utils {

icu::UnicodeString UnicodeStringFromUTF8(const char* p, int len) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(p, len));
}

icu::UnicodeString UnicodeStringFromStringPiece(absl::string_view text) {
  return UnicodeStringFromUTF8(text.data(), text.size());
}

icu::UnicodeString UnicodeStringFromUTF32(const std::u32string& text) {
  return icu::UnicodeString::fromUTF32(
      reinterpret_cast<const UChar32*>(text.data()), text.size());
}

icu::UnicodeString UnicodeStringFromUnicodeText(const UnicodeText& text) {
  icu::UnicodeString s;
  const int len = text.utf8_length();
  if (len == 0) return s;
  // UTF-16 never needs more units than UTF-8 has bytes.
  UChar* buffer = s.getBuffer(len + 1);
  int32_t produced = 0;
  velkicu::ErrorCode error(velkicu::ErrorCode::kLogError);
  u_strFromUTF8Lenient(buffer, len + 1, &produced, text.utf8_data(), len,
                       error);
  s.releaseBuffer(error.isSuccess() ? produced : 0);
  return s;
}

std::string StringFromUnicodeString(const icu::UnicodeString& s) {
  std::string out;
  out.reserve(3 * s.length());
  s.toUTF8String(out);
  return out;
}

std::u32string UTF32FromUnicodeString(const icu::UnicodeString& s) {
  const int32_t count = s.countChar32();
  if (count == 0) return std::u32string();
  std::u32string out(count, U'\0');
  velkicu::ErrorCode error(velkicu::ErrorCode::kLogError);
  s.toUTF32(reinterpret_cast<UChar32*>(&out[0]), count, error);
  return out;
}

UnicodeText UnicodeTextFromUnicodeString(const icu::UnicodeString& s) {
  const int capacity = 3 * s.length();
  char* buffer = new char[capacity];
  icu::CheckedArrayByteSink sink(buffer, capacity);
  s.toUTF8(sink);
  UnicodeText text;
  text.TakeOwnershipOfUTF8(buffer, sink.NumberOfBytesWritten(), capacity);
  return text;
}

int SpanStructurallyValid(const icu::UnicodeString& s, int start) {
  const int length = s.length();
  int i = start < 0 ? 0 : start;
  while (i < length) {
    const UChar unit = s.charAt(i);
    if (!U16_IS_SURROGATE(unit)) {
      ++i;
    } else if (U16_IS_SURROGATE_LEAD(unit) && i + 1 < length &&
               U16_IS_TRAIL(s.charAt(i + 1))) {
      i += 2;
    } else {
      return i;
    }
  }
  return length;
}

bool IsStructurallyValid(const icu::UnicodeString& s) {
  return SpanStructurallyValid(s) == s.length();
}

void CoerceToStructurallyValid(icu::UnicodeString* s, UChar32 replace_char) {
  CHECK(U_IS_BMP(replace_char) && !U_IS_SURROGATE(replace_char))
      << "replace_char must be a non-surrogate BMP code point";
  for (int i = SpanStructurallyValid(*s); i < s->length();
       i = SpanStructurallyValid(*s, i + 1)) {
    s->setCharAt(i, static_cast<UChar>(replace_char));
  }
}

}  // namespace i18n_utils
