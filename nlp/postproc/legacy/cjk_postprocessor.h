// Postprocessors of scripts written without spaces between words: no space
// between two tokens of the script, Latin spacing among ASCII-like tokens.
// Chinese and Japanese also map ASCII punctuation to their own; the Thai
// family (Thai, Lao, Khmer, Burmese) adds word-boundary rules.
#ifndef NLP_POSTPROC_LEGACY_CJK_POSTPROCESSOR_H_
#define NLP_POSTPROC_LEGACY_CJK_POSTPROCESSOR_H_

#include <string>

#include "absl/container/flat_hash_set.h"
#include "nlp/postproc/legacy/base_postprocessor.h"

namespace nlp {
namespace legacy_postproc {

extern const char kLeftDoubleQuotation[];   // U+201C
extern const char kRightDoubleQuotation[];  // U+201D

class CJKPostProcessor : public BasePostProcessor {
 public:
  // `no_space_between_scripts`: no space either where script and ASCII-like
  // tokens meet.
  CJKPostProcessor(Language lang, bool no_space_between_scripts)
      : BasePostProcessor(lang),
        no_space_between_scripts_(no_space_between_scripts) {}

  bool SpacePrecedesDefault() const override;
  bool SpaceFollowsASCIIDefault() const override;
  bool SetSpaceToken(bool odd_number_apostrophes, bool* space_precedes,
                     bool* space_follows, int* apostrophes, int* quotes,
                     bool is_ascii, bool prev_is_ascii,
                     const std::string& ascii_text,
                     const std::string& prev_ascii_text, ::Token* prev,
                     ::Token* cur, ::Token* next) const override;
  // ASCII, or a compatibility form of something other than the script's
  // own form; `ascii_text` receives the normalised text.
  bool TokenIsASCIILike(const ::Token& token,
                        std::string* ascii_text) const override;

 private:
  const bool no_space_between_scripts_;
};

class ChinesePostProcessor : public CJKPostProcessor {
 public:
  explicit ChinesePostProcessor(Language lang);

  bool SpacePrecedesQuote(int count) const override;
  bool SpaceFollowsQuote(int count) const override;
  bool FinishPostProcessing(::Token* token) const override;
  // Straight double quotes become “ and ” in turn within each unit.
  bool Finish(PreProcText* text) const override;
};

class JapanesePostProcessor : public CJKPostProcessor {
 public:
  explicit JapanesePostProcessor(Language lang);
};

class ThaiPostProcessor : public CJKPostProcessor {
 public:
  explicit ThaiPostProcessor(Language lang);

  // Spaces around repetition marks, abbreviations and a few words; a
  // zero-width space between Khmer and Lao words.
  bool Finish(PreProcText* text) const override;

  // Longer than one byte and ending in ".", or a space-offset token.
  bool SpaceOffset(const std::string& text) const;
  bool SpaceBefore(const std::string& text) const;
  bool SpaceAfter(const std::string& text) const;

 private:
  const absl::flat_hash_set<std::string> space_offset_tokens_;
  const absl::flat_hash_set<std::string> space_before_tokens_;
  const absl::flat_hash_set<std::string> space_after_tokens_;
};

}  // namespace legacy_postproc
}  // namespace nlp

#endif  // NLP_POSTPROC_LEGACY_CJK_POSTPROCESSOR_H_
