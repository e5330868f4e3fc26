// Converts region codes to and from their texts, grades them, and knows the
// dates on which codes came into use or were withdrawn.

#ifndef I18N_IDENTIFIERS_CANONICALREGIONCONVERTER_H_
#define I18N_IDENTIFIERS_CANONICALREGIONCONVERTER_H_

#include <string>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/strings/string_view.h"
#include "i18n/identifiers/codeconverter.h"
#include "i18n/identifiers/regioncode.h"

namespace i18n_identifiers {

// Knows the 307 listed codes and the alias "UK" for GB. Texts are matched
// after ASCII capitalisation, without trimming.
class CanonicalRegionConverter
    : public CodeConverter<RegionCode, const std::string&, RegionCode,
                           const std::string&> {
 public:
  // The process-wide converter, built on first use and never destroyed.
  static const CanonicalRegionConverter* GetSingleton();

  // The text of the code; "ZZ" for a code outside the list. The reference
  // stays valid for the life of the process.
  const std::string& ToOther(RegionCode code) const override;
  // The code of the text; "ZZ" when the text is not a known code.
  RegionCode FromOther(absl::string_view text) const;
  RegionCode FromOther(const std::string& text) const override;
  // A known text gives the status of its code; otherwise UNKNOWN for two
  // ASCII letters or three digits, ILL_FORMED for anything else.
  CodeStatus GetStatusFromOther(absl::string_view text) const;
  CodeStatus GetStatusFromOther(const std::string& text) const override;
  // DEPRECATED for the withdrawn codes, VALID for every other code.
  CodeStatus GetStatus(RegionCode code) const override;
  RegionCode GetUnknown() const override { return RegionCode(); }

  // The eight-digit date ("19930618") from which the code is in use.
  std::string GetCanonicalDate(RegionCode code) const;
  // The date on which the code was withdrawn; empty when it was not, or when
  // the date is not known.
  std::string GetNoncanonicalDate(RegionCode code) const;

 private:
  CanonicalRegionConverter();

  absl::flat_hash_map<RegionCode, std::string> canonical_dates_;
  absl::flat_hash_map<RegionCode, std::string> non_canonical_dates_;
  absl::flat_hash_map<std::string, RegionCode> text_to_code_;
  absl::flat_hash_map<RegionCode, std::string> code_to_text_;
  absl::flat_hash_set<RegionCode> non_canonical_regions_;
  const std::string* unknown_text_;
};

// Flag support. One code: true when the capitalised text is a known code or
// "UK"; otherwise false, `out` untouched and a message appended to `error`.
bool AbslParseFlag(absl::string_view text, RegionCode* out,
                   std::string* error);
// A comma-separated list; blank pieces are skipped and pieces are trimmed.
// Stops at the first piece that fails, keeping the codes before it.
bool AbslParseFlag(absl::string_view text,
                   std::vector<RegionCode>* region_codes, std::string* error);
// The codes' texts joined by ",".
std::string AbslUnparseFlag(const std::vector<RegionCode>& region_codes);

}  // namespace i18n_identifiers

#endif  // I18N_IDENTIFIERS_CANONICALREGIONCONVERTER_H_
