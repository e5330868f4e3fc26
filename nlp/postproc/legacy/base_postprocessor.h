// The legacy postprocessor: turns the tokens of one translated sentence
// into spaced and punctuated output for a target language. PostProcess runs
// a fixed sequence of steps, each a virtual operation that a language
// family may override; every step keeps the number of units and tokens.
#ifndef NLP_POSTPROC_LEGACY_BASE_POSTPROCESSOR_H_
#define NLP_POSTPROC_LEGACY_BASE_POSTPROCESSOR_H_

#include <string>

#include "absl/container/flat_hash_map.h"
#include "absl/strings/string_view.h"
#include "i18n/languages/languages.pb.h"

class PreProcText;
class TextUnit;
class Token;

namespace nlp {
namespace legacy_postproc {

// True when s is not empty and every character of it is a digit of
// CharClasses::kDigitSet.
bool IsDigits(absl::string_view s);

class BasePostProcessor {
 public:
  using Language = i18n::languages::Language;
  using UnicodeMap = absl::flat_hash_map<std::string, std::string>;

  // Fatal for UNKNOWN_LANGUAGE.
  explicit BasePostProcessor(Language lang);
  virtual ~BasePostProcessor() = default;
  BasePostProcessor(const BasePostProcessor&) = delete;
  BasePostProcessor& operator=(const BasePostProcessor&) = delete;

  // Runs every step on `text` in place; returns true. `language` is the
  // call's language (the character-mapping, compound and contraction steps
  // use it); the spacing and case rules use GetLanguage().
  virtual bool PostProcess(Language language, absl::string_view source_sentence,
                           bool keep_initial_case, bool case_hint,
                           PreProcText* text) const;

  virtual bool SpacePrecedesDefault() const;
  virtual bool SpaceFollowsASCIIDefault() const;
  // An opening quote (odd count) has a space before it, a closing quote
  // (even count) one after it.
  virtual bool SpacePrecedesQuote(int count) const;
  virtual bool SpaceFollowsQuote(int count) const;
  // Spacing of all units; the apostrophe and quote counts carry over from
  // unit to unit.
  virtual void SetSpace(PreProcText* text) const;
  virtual void SetSpaceUnit(TextUnit* unit, int* apostrophes,
                            int* quotes) const;
  // Decides the spacing of `cur` from its text as TokenIsASCIILike gave it.
  virtual bool SetSpaceToken(bool odd_number_apostrophes, bool* space_precedes,
                             bool* space_follows, int* apostrophes, int* quotes,
                             bool is_ascii, bool prev_is_ascii,
                             const std::string& ascii_text,
                             const std::string& prev_ascii_text, ::Token* prev,
                             ::Token* cur, ::Token* next) const;
  virtual bool TokenIsASCIILike(const ::Token& token,
                                std::string* ascii_text) const;
  // "-" joins its neighbours; "--" becomes a spaced "-".
  virtual void DeHyphenate(PreProcText* text) const;
  virtual void RemoveSuffixes(PreProcText* text) const;
  virtual void SelectiveTrueCase(absl::string_view source_sentence,
                                 bool keep_initial_case, bool case_hint,
                                 PreProcText* text) const;
  virtual void SelectiveTitleCase(absl::string_view source_sentence,
                                  bool keep_initial_case, bool case_hint,
                                  PreProcText* text) const;
  virtual void Glue(PreProcText* text) const;
  // Replaces a token whose normalised text is a key of the character map.
  virtual void ApplyUnicodeMapping(PreProcText* text) const;
  virtual void MapCharactersInToken(Language language, std::string* s) const;
  virtual void MergeSpecialCharacters(PreProcText* text) const;
  virtual void Transliterate(PreProcText* text) const;
  virtual void MergeCompoundParts(Language language, PreProcText* text) const;
  virtual void MergeContractions(Language language, PreProcText* text) const;
  virtual bool FinishPostProcessing(::Token* token) const;
  // FinishPostProcessing on every token; false at the first false.
  virtual bool Finish(PreProcText* text) const;

  // Loads `text` as one unit of its space-separated words, then
  // PostProcess.
  bool PostProcessString(Language language, absl::string_view text,
                         absl::string_view source_sentence,
                         bool keep_initial_case, bool case_hint,
                         PreProcText* pptext) const;
  // MapCharactersInToken on the text and the raw text of every token.
  void MapCharacters(Language language, PreProcText* text) const;
  static bool OddNumberApostrophes(const TextUnit& unit);

  Language GetLanguage() const { return language_; }

 protected:
  // Not owned; one of the process-wide maps of ASCIIUTF8Utils.
  const UnicodeMap* unicode_map_ = nullptr;

 private:
  const Language language_;
};

}  // namespace legacy_postproc
}  // namespace nlp

#endif  // NLP_POSTPROC_LEGACY_BASE_POSTPROCESSOR_H_
