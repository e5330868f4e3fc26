// Sentence boundaries between white-space-separated segments of Thai, Lao,
// Khmer and Myanmar text. These scripts mark sentences by spacing rather
// than punctuation, so the decision rests on segment length, trailing
// punctuation and an opening bracket.
//
// The strategy string is searched by substring and may name several rules:
// "noneshort" (the length-sensitive rule), "after25ng" (the alternative,
// used only without "noneshort") and "add_periods" (ShouldAddPeriodAfter
// may answer true).
#ifndef NLP_PREPROC_INTERNAL_THAI_SENTENCE_BREAKER_H_
#define NLP_PREPROC_INTERNAL_THAI_SENTENCE_BREAKER_H_

#include <memory>
#include <string>

class PreProcText;
class TextUnit;
class UnicodeText;

namespace i18n_utils {
class UnicodeSet;
}  // namespace i18n_utils

class ThaiSentenceBreaker {
 public:
  ThaiSentenceBreaker();
  virtual ~ThaiSentenceBreaker();
  ThaiSentenceBreaker(const ThaiSentenceBreaker&) = delete;
  ThaiSentenceBreaker& operator=(const ThaiSentenceBreaker&) = delete;

  // Regroups the units of `in` into sentences in `out` (cleared first).
  // With `check_letters`, two neighbouring units without any applicable
  // letter are always separated; without it every unit starts a sentence.
  // An input without units leaves `out` empty.
  virtual void Break(const PreProcText& in, const std::string& strategy,
                     bool check_letters, PreProcText* out) const;

  // Whether a sentence boundary lies between the two segments. Fatal for a
  // strategy naming neither "noneshort" nor "after25ng".
  virtual bool ShouldBeBroken(const std::string& left,
                              const std::string& right,
                              const std::string& strategy) const;
  // The same on the units' texts (tokens joined with no separator).
  virtual bool ShouldBeBroken(const TextUnit& left, const TextUnit& right,
                              const std::string& strategy) const;
  virtual bool ShouldAddPeriodAfter(const TextUnit& unit,
                                    const std::string& strategy) const;

  // Fewer than 13 code points.
  virtual bool IsShort(const UnicodeText& text) const;
  // Opens (or closes) with one of ( ) [ ] { }.
  virtual bool IsParen(const UnicodeText& text) const;
  // Ends with ! . ; or ?.
  virtual bool EndsWithSentenceEnd(const UnicodeText& text) const;
  // Ends with ASCII or Latin-1 punctuation or symbols, or typographic
  // quotes (not the backslash).
  virtual bool EndsWithPunctuation(const UnicodeText& text) const;
  virtual bool EndsWithPeriod(const UnicodeText& text) const;

  // True when `name` is empty or occurs in `strategy`.
  static bool HasStrategy(const std::string& name,
                          const std::string& strategy);
  // Some character of `text` is a Thai letter or of the Lao, Khmer or
  // Myanmar script.
  bool ContainsApplicableLetter(const std::string& text) const;

 private:
  std::unique_ptr<i18n_utils::UnicodeSet> applicable_letters_;
};

#endif  // NLP_PREPROC_INTERNAL_THAI_SENTENCE_BREAKER_H_
