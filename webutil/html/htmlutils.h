// HtmlUtils: static helpers for text taken from web pages: rough and exact
// tag stripping, text cleaning, judging page titles, skipping tags and
// script or style bodies, plausibility checks of URLs and host names,
// quoted links in script text, legacy font sizes and humanised numbers.
//
// Ranges are a start and an end pointer (end excluded) or a pointer and a
// length; nothing is read outside them.
#ifndef WEBUTIL_HTML_HTMLUTILS_H_
#define WEBUTIL_HTML_HTMLUTILS_H_

#include <cstdint>
#include <string>

#include "absl/flags/declare.h"
#include "absl/strings/string_view.h"

// The last label of a host name must be a known top-level domain.
ABSL_DECLARE_FLAG(bool, validate_tld);
// A single-label Windows network name is accepted as a URL host.
ABSL_DECLARE_FLAG(bool, allow_wins_names_in_url);

class HtmlUtils {
 public:
  // Copies src to dst without anything from a "<" to the next ">" (markup
  // is not understood: quotes, comments and scripts are not recognised).
  // The last byte of dst is kept for a NUL, so at most dstn - 1 bytes of
  // text are written; returns their number. In place (dst == src) with no
  // tag nothing is written and the result is min(dstn, srcn). A null dst
  // or a negative size is a programming error and stops the process.
  static int64_t ApproximateRemoveHtmlTags(const char* src, int srcn,
                                           char* dst, int dstn);
  static std::string ApproximateRemoveHtmlTags(absl::string_view text);

  // Strips tags roughly, decodes character references and turns each run
  // of Unicode white space into one blank (none at either end). Stops at a
  // NUL or at the first malformed UTF-8 character. `out` is replaced.
  static void ApproximateCleanText(const char* src, int srcn,
                                   std::string* out);
  static std::string ApproximateCleanText(absl::string_view text);

  // Removes the tags and comments the tag reader recognises; a "<" that
  // starts no tag is kept.
  static std::string RemoveHtmlTags(absl::string_view text);

  // False for an empty title and for the usual placeholders ("Untitled
  // Document", "New Page 1", ...).
  static bool IsMeaningfulTitle(const char* title, int len);

  // The position after the tag at p (p itself when p is not at "<", p + 1
  // when no tag starts there), past a script or style body.
  static const char* SkipPastTag(const char* p, const char* end);
  // The "<" of the closing tag, or end. A script's closing tag inside an
  // HTML comment counts only at the start of a line.
  static const char* SkipToScriptEndTag(const char* p, const char* end,
                                        bool case_sensitive);
  static const char* SkipToStyleEndTag(const char* p, const char* end,
                                       bool case_sensitive);

  // Plausible URLs: an optional (absolute: required) http, https, ftp or
  // app scheme and a plausible host. `strict_two_part` asks, for a URL
  // without scheme, that a two-label host under a country code use one
  // where names are registered at the second level. The 8-bit forms allow
  // bytes 0x80-0xFF in host names.
  static bool IsValidUrl(const char* start, const char* end,
                         bool strict_two_part);
  static bool IsValidAbsoluteUrl(const char* start, const char* end,
                                 bool strict_two_part);
  static bool IsValid8BitUrl(const char* start, const char* end,
                             bool strict_two_part);
  static bool IsValid8BitAbsoluteUrl(const char* start, const char* end,
                                     bool strict_two_part);
  static bool IsValidUrlImpl(const char* start, const char* end,
                             bool strict_two_part, bool eight_bit,
                             bool absolute);

  static bool IsValidDNSName(const char* name, int len, bool strict_two_part,
                             bool eight_bit);
  static bool IsValidWINSName(const char* name, int len);
  static bool IsLegalHostname(const char* name, int len, bool eight_bit);

  static bool IsValidTLD(absl::string_view tld, bool eight_bit);
  // The range starts with the dot.
  static bool IsValidInternationalizedCCTLD(const char* start,
                                            const char* end);

  // The country-code table entry of the first two bytes: 0 when they are
  // not two letters, ' ' for no country code, a lower-case letter for a
  // country code, an upper-case one for a popular single-part code.
  static char LookupCCTLD(absl::string_view code);
  static bool IsValidCCTLD(absl::string_view code);
  static bool IsPopularSinglePartCCTLD(absl::string_view code);

  // Finds the first quoted string in script text that is a good URL (not
  // the argument of a tracking call): `url` and `url_len` the string,
  // `next` the byte after its closing quote. None: null, 0 and end.
  static bool ParseLinkFromText(const char* start, const char* end,
                                const char** url, int* url_len,
                                const char** next);
  // A relative path ("/", "./", "../") or a valid absolute URL.
  static bool IsGoodUrl(const char* start, const char* end,
                        bool strict_two_part);

  // The legacy <font size> in 1..7 ("+1" is relative to 3); 3 without a
  // number, 0 for null.
  static int ParseHtmlFontSize(const char* s);

  // "1.5 kB" (base 1000), "1.5 KiB" (base 1024); base 0 prints the plain
  // number. Fill `out` and return its characters.
  static const char* HumanizeUint64(uint64_t value, int base,
                                    const char* suffix, std::string* out);
  static const char* HumanizeDouble(double value, int base,
                                    const char* suffix, std::string* out);

 private:
  static const char valid_cctlds_[26][27];
};

#endif  // WEBUTIL_HTML_HTMLUTILS_H_
