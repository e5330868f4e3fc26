// Maps variant forms of punctuation (full-width, small, typographic,
// box-drawing and similar) to one ASCII character, so that text code can
// recognise quotes, brackets and sentence marks in any of their forms.
#ifndef NEWS_REPOSITORY_PUNCTUATION_MAPPER_H_
#define NEWS_REPOSITORY_PUNCTUATION_MAPPER_H_

#include <string>

class PunctuationMapper {
 public:
  // The mapped form when the whole of `ch` (one character) is a variant,
  // else `ch` itself. The UTF-16 byte-order marks (also as the byte pairs
  // FF FE and FE FF) map to the empty string. Thread-safe; the table is
  // built on first use and never freed.
  static const std::string& MapPunctuation(const std::string& ch);
};

#endif  // NEWS_REPOSITORY_PUNCTUATION_MAPPER_H_
