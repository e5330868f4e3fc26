// The interface shared by every identifier converter (language, region,
// script and currency codes), its status scale, and the table-driven bases
// of the converters whose mapping is a fixed two-way table.

#ifndef I18N_IDENTIFIERS_CODECONVERTER_H_
#define I18N_IDENTIFIERS_CODECONVERTER_H_

#include <string>

#include "absl/container/flat_hash_map.h"
#include "absl/log/check.h"
#include "absl/strings/string_view.h"

namespace i18n_identifiers {

enum CodeStatus {
  // The other representation does not have the syntax of the value kind.
  ILL_FORMED = 0,
  // Well-formed, but not a value the converter recognises.
  UNKNOWN = 1,
  // A private-use value.
  PRIVATE_USE = 2,
  // A recognised value that has a preferred replacement.
  DEPRECATED = 3,
  // A recognised, current value.
  VALID = 4,
};

// Converts between codes and one other representation. Conversions never
// fail: what cannot be converted maps to the unknown value (FromOther) or to
// its representation (ToOther); the status queries say why.
template <typename CodeParam, typename OtherResult, typename CodeResult,
          typename OtherParam>
class CodeConverter {
 public:
  virtual OtherResult ToOther(CodeParam code) const = 0;
  virtual CodeResult FromOther(OtherParam other) const = 0;
  virtual CodeStatus GetStatusFromOther(OtherParam other) const = 0;
  virtual CodeStatus GetStatus(CodeParam code) const = 0;
  virtual CodeParam GetUnknown() const = 0;
  virtual ~CodeConverter() = default;
};

// A converter over a two-way table filled by Add() while the converter is
// built. The table must hold the converter's unknown value.
template <typename Code, typename Other, typename CodeResult,
          typename OtherParam>
class BasicCodeConverter
    : public CodeConverter<Code, const Other&, CodeResult, OtherParam> {
 public:
  const Other& ToOther(Code code) const override {
    auto result = map_to_other_.find(code);
    if (result == map_to_other_.end()) {
      result = map_to_other_.find(this->GetUnknown());
    }
    CHECK(result != map_to_other_.end()) << "... no unknown in mapping...";
    return result->second;
  }

  CodeResult FromOther(OtherParam other) const override {
    auto it = map_from_other_.find(other);
    return it != map_from_other_.end() ? it->second : this->GetUnknown();
  }

  // The last Add for a key wins, in each direction.
  virtual void Add(OtherParam other, Code code) {
    map_from_other_.insert_or_assign(other, code);
    map_to_other_.insert_or_assign(code, other);
  }

  virtual bool ContainsOther(OtherParam other) const {
    return map_from_other_.contains(other);
  }

  virtual bool ContainsQuillonCode(Code code) const {
    return map_to_other_.contains(code);
  }

 private:
  absl::flat_hash_map<Other, Code> map_from_other_;
  absl::flat_hash_map<Code, Other> map_to_other_;
};

namespace codeconverter_internal {

// The text in the letter case `letter_case` (see
// CaseNormalizingStringConverter). A non-ASCII text is logged and returned
// unchanged.
std::string NormalizeCase(absl::string_view text, int letter_case);

bool IsNonEmptyAscii(absl::string_view text);

}  // namespace codeconverter_internal

// A table-driven converter between codes and short texts that brings every
// text to one letter case before storing or looking it up, so that look-ups
// ignore case.
template <typename Code, typename CodeResult>
class CaseNormalizingStringConverter
    : public BasicCodeConverter<Code, std::string, CodeResult,
                                const std::string&> {
 public:
  enum LetterCase {
    kUpperCase = 0,
    kTitleCase = 1,  // first letter upper, the rest lower
    kLowerCase = 2,
  };

  explicit CaseNormalizingStringConverter(LetterCase letter_case)
      : case_(letter_case) {}

  // Empty and non-ASCII texts give the unknown value.
  CodeResult FromOther(const std::string& other) const override {
    if (!codeconverter_internal::IsNonEmptyAscii(other)) {
      return this->GetUnknown();
    }
    return Base::FromOther(Normalize(other));
  }

  void Add(const std::string& other, Code code) override {
    Base::Add(Normalize(other), code);
  }

  // A view of ToOther(code), valid for the converter's life.
  virtual absl::string_view ToOtherAsStringView(Code code) const {
    return this->ToOther(code);
  }

  std::string Normalize(absl::string_view text) const {
    return codeconverter_internal::NormalizeCase(text, case_);
  }

 private:
  using Base = BasicCodeConverter<Code, std::string, CodeResult,
                                  const std::string&>;

  int case_;
};

}  // namespace i18n_identifiers

#endif  // I18N_IDENTIFIERS_CODECONVERTER_H_
