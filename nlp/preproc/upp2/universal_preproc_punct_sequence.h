// "punctseq": cuts the first run of three or more punctuation characters
// out of a token ("wait...what" gives "wait", "..." and "what"); web
// addresses ("://") are left alone.
#ifndef NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_PUNCT_SEQUENCE_H_
#define NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_PUNCT_SEQUENCE_H_

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/preproc/upp2/universal_preproc_component.h"

namespace nlp {
namespace universal_preprocessor {

class UniversalPreprocPunctSequence : public UniversalPreprocComponent {
 public:
  // The 29 characters, each preceded by a backslash: a ready-escaped body
  // of a character class (58 bytes).
  static const char kPuncts[];

  UniversalPreprocPunctSequence();
  ~UniversalPreprocPunctSequence() override;

  void Initialize(const std::string& options) override;
  void TokenizeText(i18n::languages::Language language,
                    absl::string_view text,
                    std::vector<Token>* new_tokens) const override;

  // The first run of three or more of the characters in `text`, greedy (the
  // match of "([<kPuncts>]{3,})"); a null view when there is none.
  absl::string_view FirstSequence(absl::string_view text) const;

 private:
  upp_internal::ByteSet punct_bytes_;
};

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_PUNCT_SEQUENCE_H_
