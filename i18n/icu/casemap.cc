#include "i18n/icu/casemap.h"

#include "i18n/icu/errorcode.h"
#include "unicode/bytestream.h"
#include "unicode/casemap.h"
#include "unicode/stringoptions.h"
#include "unicode/stringpiece.h"

namespace velkicu {
namespace {

icu::StringPiece ToStringPiece(absl::string_view text) {
  return icu::StringPiece(text.data(), static_cast<int32_t>(text.size()));
}

}  // namespace

std::string ToLower(absl::string_view locale, absl::string_view text) {
  const std::string locale_id(locale);
  std::string result;
  icu::StringByteSink<std::string> sink(&result);
  ErrorCode error(ErrorCode::kLogError);
  icu::CaseMap::utf8ToLower(locale_id.c_str(), 0, ToStringPiece(text), sink,
                            nullptr, error);
  return result;
}

std::string ToUpper(absl::string_view locale, absl::string_view text) {
  const std::string locale_id(locale);
  std::string result;
  icu::StringByteSink<std::string> sink(&result);
  ErrorCode error(ErrorCode::kLogError);
  icu::CaseMap::utf8ToUpper(locale_id.c_str(), 0, ToStringPiece(text), sink,
                            nullptr, error);
  return result;
}

std::string ToTitleFirst(absl::string_view locale, absl::string_view text) {
  const std::string locale_id(locale);
  std::string result;
  icu::StringByteSink<std::string> sink(&result);
  ErrorCode error(ErrorCode::kLogError);
  // The whole text is one "word": only its first cased-or-titlecasable
  // character changes, and nothing is lower-cased.
  icu::CaseMap::utf8ToTitle(locale_id.c_str(),
                            U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_LOWERCASE,
                            nullptr, ToStringPiece(text), sink, nullptr, error);
  return result;
}

void ToTitleFirst(absl::string_view locale, std::string* text) {
  *text = ToTitleFirst(locale, *text);
}

}  // namespace velkicu
