// "symboldquot", "symbolbrack", "symbolsep", "symbolmisc", "symbolcons":
// cut runs of the symbols of one character set from their neighbours. The
// option "set" names the set: "doublequotes" (not between Hebrew letters),
// "brackets", "separators", "misc", or "constrained" (a comma between
// digits and a middle dot between two "l" stay).
#ifndef NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_SYMBOL_SEPARATOR_H_
#define NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_SYMBOL_SEPARATOR_H_

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/preproc/upp2/universal_preproc_component.h"

namespace nlp {
namespace universal_preprocessor {

// Puts a space before and after every run of one character of a set: the
// rewrite " \\1 " of the pattern of BuildRegexp, matched byte by byte.
class SymbolRunSeparator {
 public:
  explicit SymbolRunSeparator(absl::string_view characters);

  // Writes the rewritten `text` to `cut`; false when nothing matched.
  bool Separate(absl::string_view text, std::string* cut) const;

 private:
  // The characters of the set by lead byte.
  std::vector<std::string> characters_by_lead_byte_[256];
};

class UniversalPreprocSymbolSeparator : public UniversalPreprocComponent {
 public:
  static const char kDoubleQuotes[];
  static const char kBrackets[];
  static const char kSeparators[];
  // 99 characters in 267 bytes.
  static const char kMiscSymbols[];
  static const char kConstrained[];

  UniversalPreprocSymbolSeparator();
  ~UniversalPreprocSymbolSeparator() override;

  // "set=<name>"; another key, and an unknown or missing set, are fatal.
  void Initialize(const std::string& options) override;
  void TokenizeText(i18n::languages::Language language,
                    absl::string_view text,
                    std::vector<Token>* new_tokens) const override;

  // The distinct lead bytes of the UTF-8 characters of `characters`.
  static std::string GetStringOfFirstBytesOfUTF8(absl::string_view characters);
  // One alternative "(<c>+)" per character, all in one group: group 1 is a
  // maximal run of one character of the set.
  static std::string BuildRegexp(absl::string_view characters);

 private:
  // Tried in order; pattern i goes with rewrite i.
  std::vector<std::unique_ptr<re2::RE2>> res_;
  std::vector<std::string> replacements_;
  // Set for the sets cut at every run, in place of res_.
  std::unique_ptr<SymbolRunSeparator> run_separator_;
  std::string trigger_;
  upp_internal::ByteSet trigger_bytes_;
};

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_SYMBOL_SEPARATOR_H_
