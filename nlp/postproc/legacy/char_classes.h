// Character classes of the postprocessors: punctuation, digits, quotes,
// sentence punctuation and Latin letters, each a sorted constant table of
// code points. Every test has a code-point form and a string form; the
// string form holds only for a text of exactly one UTF-8 character.
#ifndef NLP_POSTPROC_LEGACY_CHAR_CLASSES_H_
#define NLP_POSTPROC_LEGACY_CHAR_CLASSES_H_

#include <array>

#include "absl/strings/string_view.h"

class CharClasses {
 public:
  CharClasses() = delete;

  static bool IsPunctuation(int c);
  static bool IsPunctuation(absl::string_view s);
  static bool IsDigit(int c);
  static bool IsDigit(absl::string_view s);
  static bool IsOpenQuote(int c);
  static bool IsOpenQuote(absl::string_view s);
  static bool IsCloseQuote(int c);
  static bool IsCloseQuote(absl::string_view s);
  static bool IsEndSentencePunctuation(int c);
  static bool IsEndSentencePunctuation(absl::string_view s);
  static bool IsOpenExpressionPunctuation(int c);
  static bool IsOpenExpressionPunctuation(absl::string_view s);
  static bool IsCloseExpressionPunctuation(int c);
  static bool IsCloseExpressionPunctuation(absl::string_view s);
  static bool IsOpenPunctuation(int c);
  static bool IsOpenPunctuation(absl::string_view s);
  static bool IsClosePunctuation(int c);
  static bool IsClosePunctuation(absl::string_view s);
  static bool IsLeadingSentencePunctuation(int c);
  static bool IsLeadingSentencePunctuation(absl::string_view s);
  static bool IsTrailingSentencePunctuation(int c);
  static bool IsTrailingSentencePunctuation(absl::string_view s);
  // Only the inverted exclamation and question marks.
  static bool IsStartSentencePunctuation(int c);
  static bool IsStartSentencePunctuation(absl::string_view s);
  // Below U+0250, U+1E00-U+1EFF and U+2C60-U+2C7F.
  static bool IsLatin(int c);
  static bool IsLatin(absl::string_view s);

  static const std::array<int, 242> kPunctuationSet;
  static const std::array<int, 30> kDigitSet;
  static const std::array<int, 23> kOpenQuoteSet;
  static const std::array<int, 20> kCloseQuoteSet;
  static const std::array<int, 39> kEndSentencePunctuationSet;
  static const std::array<int, 36> kOpenExpressionPunctuation;
  static const std::array<int, 36> kCloseExpressionPunctuationSet;
  // Unions of the sets above.
  static const std::array<int, 59> kOpenPunctuationSet;
  static const std::array<int, 56> kClosePunctuationSet;
  static const std::array<int, 61> kLeadingSentencePunctuationSet;
  static const std::array<int, 95> kTrailingSentencePunctuationSet;
};

#endif  // NLP_POSTPROC_LEGACY_CHAR_CLASSES_H_
