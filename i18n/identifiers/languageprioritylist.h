// Weighted lists of languages in the manner of the HTTP Accept-Language
// header: "en-US, fr;q=0.8, de;q=0.5".

#ifndef I18N_IDENTIFIERS_LANGUAGEPRIORITYLIST_H_
#define I18N_IDENTIFIERS_LANGUAGEPRIORITYLIST_H_

#include <list>
#include <ostream>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/identifiers/languagecode.h"

namespace i18n_identifiers {

struct LanguageWeightPair {
  LanguageCode code;
  double weight;
};

inline bool operator==(const LanguageWeightPair& a,
                       const LanguageWeightPair& b) {
  return a.code == b.code && a.weight == b.weight;
}
inline bool operator!=(const LanguageWeightPair& a,
                       const LanguageWeightPair& b) {
  return !(a == b);
}

// The pairs in insertion order.
class LanguageWeightPairList : public std::list<LanguageWeightPair> {
 public:
  // "en-US, fr;q=0.8": the codes in order, each weight other than exactly 1
  // as ";q=" and the shortest text that reads back as the same number.
  std::string ToString() const;
};

// No code occurs twice, and every weight w has 0 < w <= 1. The order is that
// of the latest addition of each code, not the order of the weights.
class LanguagePriorityList {
 public:
  // Removes the code if present, then appends it when 0 < weight <= 1; so a
  // weight outside that range (NaN included) only removes the code.
  LanguagePriorityList& AddLangAndWeight(LanguageCode&& code, double weight);
  LanguagePriorityList& AddLang(LanguageCode&& code);
  // Each code with weight 1, in order.
  LanguagePriorityList& AddLangSet(const std::vector<LanguageCode>& codes);
  // Each pair of `other` in its order.
  LanguagePriorityList& AddLangPriorityList(const LanguagePriorityList& other);
  // AddLangListStringGeneral(text, true).
  LanguagePriorityList& AddLangListString(absl::string_view text);
  // Adds the languages of a comma-separated list whose items are a tag,
  // optionally followed by ";q=" and a weight (1 when absent). Tags are
  // parsed strictly or, when `strict` is false, leniently; the names
  // "english", "french", "deutsch" and "italian" stand for their codes.
  // Items that give no language are skipped silently.
  LanguagePriorityList& AddLangListStringGeneral(absl::string_view text,
                                                 bool strict);

  const LanguageWeightPairList& GetList() const { return list_; }
  std::string ToString() const { return list_.ToString(); }

 private:
  LanguageWeightPairList list_;
};

std::ostream& operator<<(std::ostream& os, const LanguagePriorityList& list);

}  // namespace i18n_identifiers

#endif  // I18N_IDENTIFIERS_LANGUAGEPRIORITYLIST_H_
