// Helpers over UTF-8 bytes in string views and std::strings: stepping by
// one character, first-character script tests, whitespace stripping,
// trimming and collapsing, property-run replacement, a common-prefix count,
// and delimiters for absl::StrSplit.
//
// White space is UnicodeProps::Whitespace(). The std::string helpers log
// text that is not structurally valid at error severity and work on a copy
// with every bad byte replaced by a blank.
#ifndef I18N_UTF8_STRUTIL_H_
#define I18N_UTF8_STRUTIL_H_

#include <cstddef>
#include <string>

#include "absl/strings/string_view.h"
#include "util/utf8/internal/unicodeproperty.h"

class UTF8StringUtils {
 public:
  // Moves *p past one character and lowers *len; nothing when *len is 0. An
  // ill-formed sequence counts as one character per maximal subpart (one
  // byte for a bad lead or second byte, else the valid prefix).
  static void AdvanceOneChar(const char** p, int* len);

  // The Chinese, Japanese or Korean letter class of the first character
  // (its length from the lead byte, cut off at len).
  static bool IsFirstCharChinese(const char* p, int len);
  static bool IsFirstCharJapanese(const char* p, int len);
  static bool IsFirstCharKorean(const char* p, int len);

  // Writes `text` without any whitespace character to dest and a NUL after
  // it; dest must hold text.size() + 1 bytes and must not be text.data().
  static void StripUTF8Whitespace(absl::string_view text, char* dest);
  static std::string StripUTF8Whitespace(absl::string_view text);

  // Without leading and trailing white space.
  static std::string TrimUTF8Whitespace(const char* p, int len);
  static std::string TrimUTF8Whitespace(absl::string_view text);

  // Without the leading and trailing runs of characters of `property`.
  static std::string TrimPropertySequences(absl::string_view text,
                                           const UnicodeProperty& property);
  // The same as a view into `text`, without a validity check.
  static absl::string_view TrimPropertySequencesFast(
      absl::string_view text, const UnicodeProperty& property);

  // In place: strips leading and trailing white space and collapses every
  // inner run to one blank. `s` must not be null.
  static void RemoveExtraUTF8Whitespace(std::string* s);

  // Number of leading characters that a and b share.
  static int CommonUTF8PrefixLength(absl::string_view a, absl::string_view b);

  // Every maximal run of characters of `property` replaced by `replacement`.
  // Bytes that the property can neither match nor skip are copied.
  static std::string ReplacePropertySequences(absl::string_view text,
                                              const UnicodeProperty& property,
                                              absl::string_view replacement);

  // Delimiters for absl::StrSplit. Find returns the next delimiter at or
  // after pos, or an empty view at the end of the text when there is none.

  // A run of characters of a property; the property is not owned and must
  // outlive the delimiter.
  class UnicodePropertyDelimiter {
   public:
    explicit UnicodePropertyDelimiter(const UnicodeProperty& property)
        : property_(&property) {}
    absl::string_view Find(absl::string_view text, size_t pos) const;

   private:
    const UnicodeProperty* property_;
  };

  // A run of white space.
  class UTF8WhitespaceDelimiter : public UnicodePropertyDelimiter {
   public:
    UTF8WhitespaceDelimiter();
  };

  // Any one of the characters of `delimiters` (UTF-8).
  class AnyOfUTF8Delimiter {
   public:
    explicit AnyOfUTF8Delimiter(absl::string_view delimiters)
        : delimiters_(delimiters) {}
    absl::string_view Find(absl::string_view text, size_t pos) const;

   private:
    std::string delimiters_;
  };

  // Cuts after every `length` characters (counted as by AdvanceOneChar);
  // the last piece holds what remains. `length` must be positive.
  class FixedUTF8Length {
   public:
    explicit FixedUTF8Length(int length);
    absl::string_view Find(absl::string_view text, size_t pos) const;

   private:
    int length_;
  };
};

#endif  // I18N_UTF8_STRUTIL_H_
