// PreprocLowercaser: lower-cases tokens by the case rules of the segment's
// language (Turkish "I" -> "ı"). In inference every token is lower-cased;
// in training each token is, on its own, with probability
// proportion_train. Meta and context tokens are left alone, and so are
// languages without a converter (the excluded ones, and those outside
// activate_languages when it is given). Tokenize pass.
//
//   PreprocLowercaser/lc[:activate_languages=<list>][:proportion_train=<p>]
//       [:skip_in_inference=<b>]
#ifndef NLP_PREPROC_INTERNAL_PREPROC_LOWERCASER_H_
#define NLP_PREPROC_INTERNAL_PREPROC_LOWERCASER_H_

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "i18n/languages/languages.pb.h"
#include "nlp/preproc/internal/preproc_component.h"

struct UCaseMap;

namespace nlp {

class PreprocLowercaser : public PreprocComponent {
 public:
  // One case map for one language's rules.
  class LowerCaseConverter {
   public:
    explicit LowerCaseConverter(i18n::languages::Language language);
    ~LowerCaseConverter();
    LowerCaseConverter(const LowerCaseConverter&) = delete;
    LowerCaseConverter& operator=(const LowerCaseConverter&) = delete;

    std::string ToLower(absl::string_view text) const;

   private:
    UCaseMap* casemap_;
  };

  PreprocLowercaser();
  ~PreprocLowercaser() override;

  void Initialize(const std::string& options) override;
  void Tokenize(const ExtendedPreprocOptions& options,
                const std::vector<TokenizableSegment*>& segments)
      const override;

  // Rebuilds the converters: one per language value, none for excluded
  // languages or, when `languages` (a comma-separated list of codes or
  // names) is not empty, for languages it does not name.
  absl::Status InitializeCaseConverters(const std::string& languages);

 private:
  // Null when the language gets no converter.
  const LowerCaseConverter* GetConverter(
      i18n::languages::Language language) const;

  float proportion_train_ = 1.0f;
  bool skip_in_inference_ = false;
  const std::set<i18n::languages::Language> excluded_languages_;
  std::vector<std::unique_ptr<LowerCaseConverter>> converters_;
};

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_PREPROC_LOWERCASER_H_
