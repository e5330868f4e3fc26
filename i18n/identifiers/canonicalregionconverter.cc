#include "i18n/identifiers/canonicalregionconverter.h"

#include <utility>

#include "absl/log/check.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"

namespace i18n_identifiers {
namespace {

constexpr const char* kNonCanonicalRegions[] = {
    "AN", "BU", "CS", "DD", "FX", "NT", "QU", "SU", "TP", "YD", "YU", "ZR",
};

// Dates from which codes are in use; every other code is in use from
// kDefaultRegionCodeStartDate.
constexpr std::pair<const char*, const char*> kCanonicalDates[] = {
    {"TP", "19751128"}, {"MM", "19891205"}, {"HR", "19910626"},
    {"BA", "19920615"}, {"BY", "19920615"}, {"AM", "19920615"},
    {"AZ", "19920615"}, {"EE", "19920615"}, {"KZ", "19920615"},
    {"KG", "19920615"}, {"LV", "19920615"}, {"LT", "19920615"},
    {"MD", "19920615"}, {"RU", "19920615"}, {"TJ", "19920615"},
    {"TM", "19920615"}, {"UZ", "19920615"}, {"GE", "19920828"},
    {"SI", "19930615"}, {"CZ", "19930615"}, {"SK", "19930615"},
    {"FX", "19930618"}, {"YT", "19930716"}, {"MK", "19930716"},
    {"GS", "19930723"}, {"PS", "19991001"}, {"CD", "19970714"},
    {"TL", "20020520"}, {"CS", "20030723"}, {"RS", "20061005"},
    {"ME", "20061005"}, {"BL", "20070921"}, {"MF", "20070921"},
};

constexpr std::pair<const char*, const char*> kNonCanonicalDates[] = {
    {"BU", "19891205"}, {"YD", "19900814"}, {"DD", "19901030"},
    {"SU", "19920830"}, {"NT", "19930712"}, {"FX", "19970714"},
    {"ZR", "19970714"}, {"TP", "20020520"}, {"YU", "20030204"},
    {"CS", "20061005"},
};

constexpr char kDefaultRegionCodeStartDate[] = "19741215";

std::string Capitalize(absl::string_view text) {
  std::string result(text);
  absl::AsciiStrToUpper(&result);
  return result;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

CanonicalRegionConverter::CanonicalRegionConverter() {
  // The list holds each code once, and the iterator repeats "ZZ" after its
  // end, so the first text seen twice ends the list.
  for (RegionCode::Iterator it;;) {
    RegionCode code = it.Next();
    std::string text = AbslUnparseFlag(code);
    if (!text_to_code_.emplace(text, code).second) break;
    code_to_text_.emplace(code, std::move(text));
  }
  for (const char* text : kNonCanonicalRegions) {
    non_canonical_regions_.insert(text_to_code_.at(text));
  }
  text_to_code_.emplace("UK", text_to_code_.at("GB"));
  for (const auto& [text, date] : kCanonicalDates) {
    canonical_dates_[text_to_code_.at(text)] = date;
  }
  for (const auto& [text, date] : kNonCanonicalDates) {
    non_canonical_dates_[text_to_code_.at(text)] = date;
  }
  unknown_text_ = &code_to_text_.at(RegionCode());
}

const CanonicalRegionConverter* CanonicalRegionConverter::GetSingleton() {
  static const CanonicalRegionConverter* const converter =
      new CanonicalRegionConverter;
  return converter;
}

const std::string& CanonicalRegionConverter::ToOther(RegionCode code) const {
  auto it = code_to_text_.find(code);
  return it != code_to_text_.end() ? it->second : *unknown_text_;
}

RegionCode CanonicalRegionConverter::FromOther(absl::string_view text) const {
  auto it = text_to_code_.find(Capitalize(text));
  return it != text_to_code_.end() ? it->second : RegionCode();
}

RegionCode CanonicalRegionConverter::FromOther(const std::string& text) const {
  return FromOther(absl::string_view(text));
}

CodeStatus CanonicalRegionConverter::GetStatusFromOther(
    absl::string_view text) const {
  auto it = text_to_code_.find(Capitalize(text));
  if (it != text_to_code_.end()) return GetStatus(it->second);
  if (text.size() == 3 && IsDigit(text[0]) && IsDigit(text[1]) &&
      IsDigit(text[2])) {
    return UNKNOWN;
  }
  if (text.size() == 2 && absl::ascii_isalpha(text[0]) &&
      absl::ascii_isalpha(text[1])) {
    return UNKNOWN;
  }
  return ILL_FORMED;
}

CodeStatus CanonicalRegionConverter::GetStatusFromOther(
    const std::string& text) const {
  return GetStatusFromOther(absl::string_view(text));
}

CodeStatus CanonicalRegionConverter::GetStatus(RegionCode code) const {
  return non_canonical_regions_.contains(code) ? DEPRECATED : VALID;
}

std::string CanonicalRegionConverter::GetCanonicalDate(RegionCode code) const {
  auto it = canonical_dates_.find(code);
  return it != canonical_dates_.end() ? it->second
                                      : kDefaultRegionCodeStartDate;
}

std::string CanonicalRegionConverter::GetNoncanonicalDate(
    RegionCode code) const {
  auto it = non_canonical_dates_.find(code);
  return it != non_canonical_dates_.end() ? it->second : std::string();
}

bool AbslParseFlag(absl::string_view text, RegionCode* out,
                   std::string* error) {
  const CanonicalRegionConverter* converter =
      CanonicalRegionConverter::GetSingleton();
  RegionCode code = converter->FromOther(text);
  if (code == converter->GetUnknown()) {
    CodeStatus status = converter->GetStatusFromOther(text);
    if (status == ILL_FORMED || status == UNKNOWN) {
      absl::StrAppend(error, "Can't convert '", text,
                      "' to a valid region code. ");
      return false;
    }
  }
  *out = code;
  return true;
}

bool AbslParseFlag(absl::string_view text,
                   std::vector<RegionCode>* region_codes, std::string* error) {
  CHECK(region_codes);
  region_codes->clear();
  for (absl::string_view piece :
       absl::StrSplit(text, ',', absl::SkipWhitespace())) {
    RegionCode code;
    if (!AbslParseFlag(absl::StripAsciiWhitespace(piece), &code, error)) {
      return false;
    }
    region_codes->push_back(code);
  }
  return true;
}

std::string AbslUnparseFlag(const std::vector<RegionCode>& region_codes) {
  return absl::StrJoin(region_codes, ",",
                       [](std::string* out, RegionCode code) {
                         out->append(AbslUnparseFlag(code));
                       });
}

}  // namespace i18n_identifiers
