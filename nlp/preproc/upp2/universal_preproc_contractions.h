// "contractions" and "contractions_light": cut English contractions from a
// list ("don't" gives "do" and "n't", both fixed), elided articles written
// d' and l' ("l'homme" gives "l'", fixed, and "homme") and the possessive
// 's ("John's" gives "John" and "'s", fixed). With
// skip_contraction_list=true only articles and possessives are cut.
#ifndef NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_CONTRACTIONS_H_
#define NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_CONTRACTIONS_H_

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/preproc/upp2/universal_preproc_component.h"

namespace nlp {
namespace universal_preprocessor {

class UniversalPreprocContractions : public UniversalPreprocComponent {
 public:
  struct ContractionEntry {
    i18n::languages::Language language;
    // The original with one space inserted where it splits.
    std::string separated;
  };
  // Ignores the case of ASCII letters.
  struct ContractionComparator {
    using is_transparent = void;
    bool operator()(absl::string_view a, absl::string_view b) const;
  };
  using ContractionMap =
      std::map<std::string, ContractionEntry, ContractionComparator>;

  // The compiled-in list: "<language>\t<original>\t<separated>" lines,
  // '#' comments.
  static const char kContractionList[];

  UniversalPreprocContractions();
  ~UniversalPreprocContractions() override;

  // The only option is skip_contraction_list (bool, default false); any
  // other key, an unparsable value and a malformed list are fatal.
  void Initialize(const std::string& options) override;
  void TokenizeText(i18n::languages::Language language,
                    absl::string_view text,
                    std::vector<Token>* new_tokens) const override;

  // Replaces the map with the entries of `list`; a line that breaks the
  // format, and a key seen before (ignoring case), are fatal.
  void LoadContractionList(absl::string_view list);
  // The bytes TokenizeText needs, after the list changed.
  void SetNeededContractionBytes();

  const ContractionMap& contraction_map() const { return contraction_map_; }

 private:
  std::unique_ptr<re2::RE2> article_pattern_;
  std::unique_ptr<re2::RE2> possessive_pattern_;
  ContractionMap contraction_map_;
  // Keys compare equal only at equal length and with the same last byte up
  // to ASCII case: what every key has, for a test before the look-up.
  size_t shortest_key_ = 0;
  size_t longest_key_ = 0;
  upp_internal::ByteSet key_last_bytes_;
};

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_CONTRACTIONS_H_
