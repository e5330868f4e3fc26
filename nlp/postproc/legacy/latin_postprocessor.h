// Postprocessors of languages written with spaces between words: the Latin
// family (the default for every language without its own postprocessor)
// with its Kazakh, Danda and Polynesian variants, and the stand-alone
// title-casing class.
#ifndef NLP_POSTPROC_LEGACY_LATIN_POSTPROCESSOR_H_
#define NLP_POSTPROC_LEGACY_LATIN_POSTPROCESSOR_H_

#include <set>
#include <string>

#include "absl/container/flat_hash_set.h"
#include "nlp/postproc/legacy/base_postprocessor.h"

namespace nlp {
namespace legacy_postproc {

// A byline end inside the pipeline, and what is written for it.
extern const char kInternalBylineEndToken[];  // "#--#"
extern const char kTrueBylineEndToken[];      // "--"

// Rebuilds the token list, capitalises sentence starts when the source
// sentence did, writes Romanian comma-below letters and glues English
// negative contractions.
class LatinPostProcessor : public BasePostProcessor {
 public:
  explicit LatinPostProcessor(Language lang) : BasePostProcessor(lang) {}

  void RemoveSuffixes(PreProcText* text) const override;
  void SelectiveTrueCase(absl::string_view source_sentence,
                         bool keep_initial_case, bool case_hint,
                         PreProcText* text) const override;
  void SelectiveTitleCase(absl::string_view source_sentence,
                          bool keep_initial_case, bool case_hint,
                          PreProcText* text) const override;
  void MapCharactersInToken(Language language, std::string* s) const override;
  void MergeCompoundParts(Language language, PreProcText* text) const override;
  void MergeContractions(Language language, PreProcText* text) const override;
};

// Straight double quotes become guillemets, opening and closing in turn
// within each unit.
class KazakhPostProcessor : public LatinPostProcessor {
 public:
  static const char kASCIIQuotation[];
  static const char kUTF8LeftDoubleAngleQuotation[];
  static const char kUTF8RightDoubleAngleQuotation[];

  explicit KazakhPostProcessor(Language lang) : LatinPostProcessor(lang) {}

  bool Finish(PreProcText* text) const override;
};

// The full stop becomes the danda, except for Marathi.
class DandaPostProcessor : public LatinPostProcessor {
 public:
  explicit DandaPostProcessor(Language lang);
};

// Apostrophes before vowels become the ʻokina; a word-initial one only in
// the words of the language's whitelist.
class PolynesianPostProcessor : public LatinPostProcessor {
 public:
  explicit PolynesianPostProcessor(Language lang) : LatinPostProcessor(lang) {}

  bool FinishPostProcessing(::Token* token) const override;

  std::string NormalizeApostrophesToOkinas(const std::string& word) const;
  // The Hawaiian or Samoan list; for any other language an empty one.
  const std::set<std::string>& GetWhitelist() const;
};

// Title-cases units: every word except minor words in the middle.
class TitleCase {
 public:
  enum TokenClass {
    kNoLetters = 0,
    kMinorWord = 1,
    kCapitalize = 2,
    kKeep = 3
  };

  TitleCase();

  bool Process(PreProcText* text) const;
  bool ProcessTextUnit(TextUnit* unit) const;
  TokenClass DetermineTokenClass(const std::string& text) const;
  // An ASCII upper-case letter of length 1.
  static bool IsUpperChar(const char* c, int length);

 private:
  absl::flat_hash_set<std::string> minor_words_;
};

}  // namespace legacy_postproc
}  // namespace nlp

#endif  // NLP_POSTPROC_LEGACY_LATIN_POSTPROCESSOR_H_
