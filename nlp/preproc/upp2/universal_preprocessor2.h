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
#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "i18n/languages/languages.pb.h"
#include "nlp/preproc/upp2/token.h"
#include "nlp/preproc/upp2/universal_token_matcher.h"
#include "util/utf8/proptables/script_enum.h"

class OffsetMap;

namespace re2 {
class RE2;
}  // namespace re2

namespace nlp {
namespace universal_preprocessor {

class UniversalPreprocComponent;
class UniversalPreprocComponentFactory;

// The sub-components every instance creates: type/short name[:options],
// each followed by ",".
extern const char kUniversalPreprocComponents[];
// The word segmenter for Chinese, Japanese, Korean and Thai.
extern const char kUniversalPreprocKelpSlimSegmenter[];
// The same segmenter under the short name the default todos use, and the
// character segmenter that the package engine's todos name.
extern const char kUniversalPreprocSegmenters[];

// The script of a code point as the tokeniser sees it: a few code points
// keep the script they had when its models were trained, ASCII is answered
// directly, most of the BMP by block.
UnicodeScript GetUnicodeScript(int code_point);

// The script a script's text is cut and segmented with: kana and bopomofo go
// with Han, Greek and Cyrillic with Latin.
int ScriptClass(int script);

// Script classes written without spaces between words.
bool IsNoSpaceClass(int script_class);

class UniversalPreprocessor2 {
 public:
  // The constructor reads nothing from it.
  struct UPP2Options {};

  UniversalPreprocessor2();
  explicit UniversalPreprocessor2(const UPP2Options& options);
  ~UniversalPreprocessor2();

  UniversalPreprocessor2(const UniversalPreprocessor2&) = delete;
  UniversalPreprocessor2& operator=(const UniversalPreprocessor2&) = delete;

  // The process-wide instance, built on the first call; never destroyed.
  static UniversalPreprocessor2* GetSingleton();

  // ---- Tokenising ----
  //
  // Output tokens are exact byte ranges of the input: their texts are the
  // input bytes at [begin, end). Sub-components named by `todo` (short
  // names or option-less specifications, ':'-separated, empty items
  // ignored) are tried in order on every token not yet fixed. A todo item
  // nobody registered, or a sub-component breaking its contract, stops the
  // process; input text never does.

  // With UNKNOWN_LANGUAGE and the default todo.
  void Tokenize(absl::string_view text, std::vector<Token>* tokens) const;
  // With the default todo.
  void Tokenize(i18n::languages::Language language, absl::string_view text,
                std::vector<Token>* tokens) const;
  void Tokenize(i18n::languages::Language language, absl::string_view todo,
                absl::string_view text, std::vector<Token>* tokens) const;
  // Each input token is cut on its own; output offsets are those of the
  // input tokens (each token's begin is added). With UNKNOWN_LANGUAGE the
  // language is detected from the input's texts.
  void Tokenize(i18n::languages::Language language, absl::string_view todo,
                const std::list<Token>& input,
                std::vector<Token>* tokens) const;

  // The value of the flag universal_preproc_todo.
  static std::string GetDefaultTodo();
  // OK when every item of `todo` names a sub-component; otherwise
  // INVALID_ARGUMENT "Unable to get <type> for spec: '<item>'" for the
  // first that does not (the text GetOperations would stop with).
  absl::Status CheckTodo(absl::string_view todo) const;
  // The sub-components named by `todo`, in its order.
  std::vector<const UniversalPreprocComponent*> GetOperations(
      absl::string_view todo) const;

  // ---- Whole-text normalisation ----

  // With UNKNOWN_LANGUAGE, no offset map and no chillu rewriting.
  static void Normalize(std::string* text);
  // Ill-formed bytes become spaces, then NFC (edits recorded into
  // `offset_map` when given); Malayalam text (or any with
  // `malayalam_chillu`) gets atomic chillu letters. BURMESE and HAWAIIAN
  // are not supported: a call with them stops the process.
  static void Normalize(i18n::languages::Language language, std::string* text,
                        OffsetMap* offset_map, bool malayalam_chillu);

  // `text` normalised, tokenised with the default todo and joined by
  // GetText.
  static std::string GetTokenizedText(const std::string& text);
  // The token texts joined with single spaces.
  static std::string GetText(const std::vector<Token>& tokens);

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
  // The test of GetFixedTokenAnnotation on a token's text; `has_next` says
  // whether a token follows it.
  bool MustStayWhole(absl::string_view text, bool has_next) const;

  bool IsTag(absl::string_view text) const;
  bool IsGenericAbbreviation(absl::string_view text) const;
  bool IsUrlOrEmail(absl::string_view text) const;
  bool IsTwitterLink(absl::string_view text) const;
  bool EndsWithTrailingSymbol(absl::string_view text) const;

  // Characters that end a web address only as the text around it.
  static const char kSymbolsTrailingURL[];

 private:
  friend class UniversalPreprocessor2Peer;  // tests

  // Resolved todos, one entry per todo text.
  struct OperationsCache;
  // A resolved todo: its sub-components and which of them may cut a text.
  struct Operations;

  // MustStayWhole of a text whose bytes were read already: the classes
  // (of the fixed-token test) that some of them have and that all have.
  bool MustStayWhole(absl::string_view text, bool has_next,
                     uint8_t any_classes, uint8_t all_classes) const;

  // GetWhitespaceSeparatedTokens followed by GetScriptSeparatedTokens, on
  // a working copy.
  void GetSpaceAndScriptSeparatedTokens(std::list<Token>* tokens) const;

  // NormalizeCharacters with a map of one entry per byte of `normalized`
  // and one for its end.
  void MakeWorkingCopy(absl::string_view text, std::string* normalized,
                       std::vector<int>* map) const;
  // What a code point becomes in the working copy, without regard to its
  // neighbours.
  int NormalizedCharacter(int c) const;

  // GetOperations without a copy: the cached entry itself.
  const Operations& CachedOperations(absl::string_view todo) const;

  // Cuts the text of one input token, which starts at `begin`; appends the
  // pieces to `tokens`.
  void TokenizeOne(i18n::languages::Language language,
                   const Operations& operations, absl::string_view text,
                   bool is_fixed, int begin,
                   std::vector<Token>* tokens) const;

  UniversalTokenMatcher token_matcher_;
  std::unique_ptr<re2::RE2> phone_pattern_;
  std::unique_ptr<re2::RE2> abbreviation_pattern_;
  std::unique_ptr<re2::RE2> hashtag_pattern_;
  std::unique_ptr<re2::RE2> tag_pattern_;
  std::set<std::string> tag_names_;
  absl::flat_hash_map<int32_t, int32_t> normalization_map_;
  // NormalizedCharacter of every BMP code point.
  std::vector<uint16_t> bmp_normalization_;
  std::unique_ptr<UniversalPreprocComponentFactory> factory_;
  std::unique_ptr<OperationsCache> operations_cache_;
};

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UNIVERSAL_PREPROCESSOR2_H_
