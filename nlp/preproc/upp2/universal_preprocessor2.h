// The universal preprocessor: the rule-driven tokeniser of the translation
// road. It finds token boundaries on a character-normalised working copy of
// a text, cuts it at markup tags, spaces and script changes, marks tokens
// that must stay whole, and maps every token back onto the input bytes.
#ifndef NLP_PREPROC_UPP2_UNIVERSAL_PREPROCESSOR2_H_
#define NLP_PREPROC_UPP2_UNIVERSAL_PREPROCESSOR2_H_

#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "i18n/languages/languages.pb.h"
#include "nlp/preproc/upp2/token.h"
#include "nlp/preproc/upp2/universal_token_matcher.h"
#include "util/utf8/proptables/script_enum.h"

namespace re2 {
class RE2;
}  // namespace re2

namespace nlp {
namespace universal_preprocessor {

// The script of a code point as the tokeniser sees it: a few code points
// keep the script they had when its models were trained, ASCII is answered
// directly, most of the BMP by block.
UnicodeScript GetUnicodeScript(int code_point);

class UniversalPreprocessor2 {
 public:
  // The constructor reads nothing from it.
  struct UPP2Options {};

  UniversalPreprocessor2();
  explicit UniversalPreprocessor2(const UPP2Options& options);
  ~UniversalPreprocessor2();

  UniversalPreprocessor2(const UniversalPreprocessor2&) = delete;
  UniversalPreprocessor2& operator=(const UniversalPreprocessor2&) = delete;

  // ---- Character normalisation ----

  // Writes the working copy of `text` (look-alike characters become plain
  // ones, every kind of space " ", half-width katakana full width) and the
  // map from its byte positions to those of `text`: 4 * text.size() + 1
  // entries, -1 where no character starts. `language` is not used.
  void NormalizeCharacters(i18n::languages::Language language,
                           const std::string& text, std::string* normalized,
                           std::vector<int>* norm_to_orig_position_map) const;
  // Replaces each token's text by the bytes of `orig_text` it covers and
  // moves its offsets from the working copy into `orig_text`, plus `offset`.
  void UnNormalizeCharacters(const std::string& orig_text,
                             const std::vector<int>& norm_to_orig_position_map,
                             int offset, std::list<Token>* tokens) const;
  void FillNormalizationMap();

  // JAPANESE when a hiragana or katakana character comes before any
  // bopomofo, CHINESE when a bopomofo character comes first, else
  // UNKNOWN_LANGUAGE; Han characters alone decide nothing.
  i18n::languages::Language DetectTextLanguage(const std::string& text) const;

  // ---- Splitting and fixed tokens ----

  // Replaces the token at `position` by the tokens of `splice`, trimmed of
  // ASCII whitespace and laid end to end from its begin offset (the splice's
  // own offsets are ignored); they must cover it exactly. Returns the first
  // new token, or the element after the last one when `advance`.
  std::list<Token>::iterator SplitToken(const std::vector<Token>& splice,
                                        std::list<Token>* tokens,
                                        std::list<Token>::iterator position,
                                        bool advance) const;

  // Cuts the markup tags "a" and "br" out of unfixed tokens as fixed tokens.
  void GetTagSeparatedTokens(std::list<Token>* tokens) const;
  // Cuts unfixed tokens at spaces.
  void GetWhitespaceSeparatedTokens(std::list<Token>* tokens) const;
  // Cuts unfixed tokens where neighbouring characters belong to scripts
  // that are written apart.
  void GetScriptSeparatedTokens(std::list<Token>* tokens) const;

  // Marks the token at `position` fixed when it must stay whole: a single
  // character, a word, a number, a listed token, an abbreviation, a web or
  // e-mail address, a hashtag or user name.
  void GetFixedTokenAnnotation(const std::list<Token>& tokens,
                               std::list<Token>::iterator position) const;

  bool IsTag(const std::string& text) const;
  bool IsGenericAbbreviation(const std::string& text) const;
  bool IsUrlOrEmail(const std::string& text) const;
  bool IsTwitterLink(const std::string& text) const;
  bool EndsWithTrailingSymbol(const std::string& text) const;

  // Characters that end a web address only as the text around it.
  static const char kSymbolsTrailingURL[];

 private:
  friend class UniversalPreprocessor2Peer;  // tests

  UniversalTokenMatcher token_matcher_;
  std::unique_ptr<re2::RE2> word_pattern_;
  std::unique_ptr<re2::RE2> number_pattern_;
  std::unique_ptr<re2::RE2> cardinal_pattern_;
  std::unique_ptr<re2::RE2> fraction_pattern_;
  std::unique_ptr<re2::RE2> time_pattern_;
  std::unique_ptr<re2::RE2> phone_pattern_;
  std::unique_ptr<re2::RE2> abbreviation_pattern_;
  std::unique_ptr<re2::RE2> hashtag_pattern_;
  std::unique_ptr<re2::RE2> tag_pattern_;
  std::set<std::string> tag_names_;
  absl::flat_hash_map<int32_t, int32_t> normalization_map_;
};

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UNIVERSAL_PREPROCESSOR2_H_
