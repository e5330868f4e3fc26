// Region subtags: two-letter country and area codes and three-digit UN M.49
// area codes. Values come from CanonicalRegionConverter::FromOther or from
// the list of known codes; the default value is "ZZ", the unknown region.

#ifndef I18N_IDENTIFIERS_REGIONCODE_H_
#define I18N_IDENTIFIERS_REGIONCODE_H_

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>

namespace i18n_identifiers {

class RegionCode {
 public:
  // Walks the 307 known codes in list order: the two-letter codes
  // alphabetically ("AC" first), then the three-digit codes numerically
  // ("419" last). Every call after the last code returns "ZZ".
  class Iterator {
   public:
    RegionCode Next();

   private:
    int32_t position_ = 0;
  };

  RegionCode() : RegionCode("ZZ") {}

  friend bool operator==(const RegionCode& a, const RegionCode& b) {
    return std::memcmp(a.code_, b.code_, 3) == 0;
  }
  friend bool operator!=(const RegionCode& a, const RegionCode& b) {
    return !(a == b);
  }
  template <typename H>
  friend H AbslHashValue(H h, const RegionCode& code) {
    return H::combine(std::move(h), code.code_[0], code.code_[1],
                      code.code_[2]);
  }
  friend std::ostream& operator<<(std::ostream& os, const RegionCode& code) {
    return os << code.code_;
  }
  friend std::string AbslUnparseFlag(RegionCode code);

 private:
  // Two letters or three digits; shorter texts are padded with NULs.
  explicit RegionCode(const char* text);

  char code_[4];
};

// The code's text ("US", "419").
std::string AbslUnparseFlag(RegionCode code);

}  // namespace i18n_identifiers

#endif  // I18N_IDENTIFIERS_REGIONCODE_H_
