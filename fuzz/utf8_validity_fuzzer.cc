// UTF-8 validity, coercion and decoding of untrusted bytes: the validators
// of UniLib, EncodingUtils and ICU agree, repairs give valid text of the
// promised length, and decoders stay inside their input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/string_view.h"
#include "i18n/utf8/encodingutils.h"
#include "unicode/utf8.h"
#include "util/utf8/internal/unicodetext.h"
#include "util/utf8/internal/unilib.h"

namespace {

// ICU's reading of well-formed UTF-8.
bool IcuWellFormed(absl::string_view text) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int len = static_cast<int>(text.size());

  const bool valid = UniLib::IsStructurallyValid(text);
  CHECK_EQ(valid, IcuWellFormed(text));
  CHECK_EQ(valid, EncodingUtils::IsUTF8String(text.data(), len));
  CHECK_EQ(valid, UniLib::SpanStructurallyValid(text) == len);
  const bool interchange = UniLib::IsInterchangeValid(text);
  if (interchange) CHECK(valid);
  CHECK_EQ(interchange, UniLib::SpanInterchangeValid(text) == len);
  const int complete = UniLib::CompleteCharLength(text.data(), len);
  CHECK(complete >= 0 && complete <= len);

  // Decoding character by character agrees with the validators.
  bool all_decoded = true;
  std::vector<int> code_points;
  for (int i = 0; i < len;) {
    int n = 0, cp = 0;
    const bool ok = EncodingUtils::GetUnicodeForUTF8Char(
        text.data() + i, text.data() + len, &n, &cp);
    int n2 = 0;
    CHECK_EQ(ok, EncodingUtils::IsBeginWithUTF8Char(text.data() + i,
                                                     text.data() + len, &n2));
    CHECK_EQ(n, n2);
    CHECK(n >= 1 && n <= len - i) << n;
    if (ok) {
      CHECK(cp >= 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF));
      code_points.push_back(cp);
      unsigned short ucs2 = 0;
      const int used = EncodingUtils::UTF8CharToUCS2Char(text.data() + i, n,
                                                         &ucs2);
      CHECK_EQ(used, cp <= 0xFFFF ? n : 0);
    } else {
      all_decoded = false;
    }
    i += n;
  }
  CHECK_EQ(all_decoded, valid);
  std::vector<int> decoded;
  EncodingUtils::DecodeUTF8(text, &decoded);
  if (valid) {
    CHECK(decoded == code_points);
    CHECK_EQ(EncodingUtils::EncodeAsUTF8(decoded.data(), decoded.size()),
             text);
  }
  const std::string reencoded =
      EncodingUtils::EncodeAsUTF8(decoded.data(), decoded.size());
  CHECK(UniLib::IsStructurallyValid(reencoded));

  // Repairs.
  const std::string blanks = UniLib::CoerceToStructurallyValid(
      text.data(), len, ' ');
  CHECK_EQ(blanks.size(), text.size());
  CHECK(UniLib::IsStructurallyValid(blanks));
  if (valid) CHECK_EQ(blanks, text);
  std::string scratch;
  CHECK_EQ(UniLib::MaybeCoerceToStructurallyValid(text, &scratch, ' '),
           blanks);
  const std::string fffd = UniLib::CoerceToStructurallyValidWithFFFD(text);
  CHECK(UniLib::IsStructurallyValid(fffd));
  const std::string interchange_blanks =
      UniLib::CoerceToInterchangeValid(text, ' ');
  CHECK_EQ(interchange_blanks.size(), text.size());
  CHECK(UniLib::IsInterchangeValid(interchange_blanks));
  std::vector<char> buffer(len + 1);
  CHECK_EQ(UniLib::CoerceToStructurallyValid(text.data(), len, '?',
                                             buffer.data(), len),
           len);

  // Stepping, counting and cutting stay inside the text.
  CHECK_LE(EncodingUtils::UTF8StrLen(text.data(), len), len);
  int trailing = 0;
  EncodingUtils::IsTruncatedUTF8(text.data(), text.data() + len, &trailing);
  CHECK(trailing >= 0 && trailing <= len);
  const char* back =
      EncodingUtils::BackUpOneUTF8Character(text.data(), text.data() + len);
  CHECK(back >= text.data() && back <= text.data() + len);
  std::string truncated = text;
  EncodingUtils::TruncateUTF8String(&truncated, len / 2);
  CHECK_LE(truncated.size(), text.size());
  std::string clipped = text;
  const int max = len / 2 + 3;
  CHECK_LE(EncodingUtils::ClipUTF8String(&clipped, max), max);
  CHECK_LE(clipped.size(), static_cast<size_t>(max));
  std::string html;
  EncodingUtils::ConvertToHtmlEntityDetectCopyASCII(text.data(), len, &html);

  UnicodeText unicode;
  CHECK_EQ(unicode.PointToUTF8WithStatus(text).ok(), interchange);
  unicode.CopyUTF8(text.data(), len);
  CHECK(UniLib::IsInterchangeValid(unicode.utf8_data(), unicode.utf8_length()));
  return 0;
}
