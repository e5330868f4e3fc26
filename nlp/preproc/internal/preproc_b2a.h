// PreprocB2A: rewrites British spellings of English words into American
// ones ("colour" -> "color", "Centre" -> "Center", "TYRE" -> "TIRE") from
// the built-in list, keeping all-capital and first-capital forms. Only
// English segments change. In the tokenize pass the tokens' texts are
// rewritten; in the annotate pass the spelling is recorded as a surface
// replacement.
//
//   PreprocB2A/b2a[:mode=annotate|tokenize][:use_tokenizer=<b>]
#ifndef NLP_PREPROC_INTERNAL_PREPROC_B2A_H_
#define NLP_PREPROC_INTERNAL_PREPROC_B2A_H_

#include <string>
#include <vector>

#include "absl/container/node_hash_map.h"
#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "nlp/preproc/internal/preproc_component.h"
#include "nlp/protos/segment.pb.h"

namespace nlp {

class PreprocB2A : public PreprocComponent {
 public:
  using SpellingMap = absl::node_hash_map<std::string, std::string>;

  PreprocB2A() { SetMode(PREPROC_TOKENIZE); }

  void Initialize(const std::string& options) override;
  void Tokenize(const ExtendedPreprocOptions& options,
                const std::vector<TokenizableSegment*>& segments)
      const override;
  void Annotate(const ExtendedPreprocOptions& options,
                const std::vector<AnnotatableSegment*>& segments)
      const override;

  // The pieces of a token that are looked up one by one: its surface.
  std::vector<std::string> GetTokenParts(const Token& token) const;

  // Adds the pairs of a word list (the form of GetB2AWordList) to the map.
  // INVALID_ARGUMENT for a line that is not two tab-separated fields
  // ("Could not parse '<line>'") and for a key already present
  // ("duplicate key: <key>"); the pairs before it stay.
  absl::Status LoadSpellings(absl::string_view word_list);
  const SpellingMap& spellings() const { return spellings_; }

 private:
  // The American spelling of `word` in the case form of `word`, or "" when
  // the list does not have it.
  std::string Americanize(absl::string_view word) const;

  SpellingMap spellings_;
  // Accepted and checked against the mode; nothing else depends on it.
  bool use_tokenizer_ = false;
};

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_PREPROC_B2A_H_
