// Unicode normalisation of UTF-8 text over ICU, optionally recording every
// change into an OffsetMap so that positions in the result can be carried
// back to the input.
//
// - NormalizeForMatch: the form in which the system compares texts. It
//   composes canonically, folds case and applies selected compatibility
//   mappings (the embedded normalisation data "n4m").
// - NormalizeForMatchHtml: the matching form of HTML text; character
//   references are decoded, and the five HTML-significant characters (also
//   their full-width forms) are written as references.
// - NormalizeToGNFC: NFC that never composes "<" or ">" with what follows
//   and, for HTML text, decodes references outside the five significant
//   characters. NormalizeForDisplay: the same, also removing the
//   bidirectional embedding, override and isolate controls.
// - NormalizeDecimalDigits: every non-ASCII decimal digit becomes the ASCII
//   digit of the same value.
//
// Outputs are replaced, not appended to, and may be the string that holds
// the input. A given map is reset first. ICU failures are logged, never
// reported: the forms always produce text. Ill-formed UTF-8 is left to ICU.
#ifndef UTIL_UTF8_INTERNAL_NORMALIZEUTF8_H_
#define UTIL_UTF8_INTERNAL_NORMALIZEUTF8_H_

#include <string>

#include "absl/strings/string_view.h"
#include "unicode/edits.h"
#include "util/utf8/internal/offsetmap.h"

class NormalizeUTF8 {
 public:
  // plain_text false: the text is HTML, and "&" starts character references.
  static void NormalizeToGNFC(absl::string_view text, bool plain_text,
                              std::string* out, OffsetMap* map);
  static void NormalizeForDisplay(absl::string_view text, bool plain_text,
                                  std::string* out, OffsetMap* map);

  static std::string NormalizeForMatch(absl::string_view text);
  static void NormalizeForMatch(absl::string_view text, std::string* out,
                                OffsetMap* map);
  static void NormalizeForMatchHtml(absl::string_view text, std::string* out,
                                    OffsetMap* map);
  static bool IsNormalizedForMatch(absl::string_view text);
  // Whether NormalizeForMatch leaves `code_point` as it is and never joins
  // it with its neighbours: the matching form of a text that starts or ends
  // with it then starts or ends with it too.
  static bool IsInertForMatch(int code_point);

  static void NormalizeDecimalDigits(absl::string_view text, std::string* out,
                                     OffsetMap* map);
  static void NormalizeDecimalDigits(std::string* text, OffsetMap* map);

  // Null for null; otherwise resets the map and returns its edits, for a
  // writer that records straight into them.
  static icu::Edits* GetOffsetMapEdits(OffsetMap* map);
};

#endif  // UTIL_UTF8_INTERNAL_NORMALIZEUTF8_H_
