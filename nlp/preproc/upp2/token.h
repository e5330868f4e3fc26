// The unit that the universal preprocessor and its sub-components pass
// around: a piece of text, a flag that protects it from further splitting,
// and its byte span [begin, end) in the original sentence.
#ifndef NLP_PREPROC_UPP2_TOKEN_H_
#define NLP_PREPROC_UPP2_TOKEN_H_

#include <cstdint>
#include <list>
#include <ostream>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"

namespace nlp {
namespace universal_preprocessor {

struct Token {
  Token() = default;
  explicit Token(absl::string_view text)
      : Token(text, false, 0, static_cast<int32_t>(text.size())) {}
  Token(absl::string_view text, bool is_fixed)
      : Token(text, is_fixed, 0, static_cast<int32_t>(text.size())) {}
  Token(absl::string_view text, bool is_fixed, int32_t begin)
      : Token(text, is_fixed, begin,
              begin + static_cast<int32_t>(text.size())) {}
  Token(absl::string_view text, bool is_fixed, int32_t begin, int32_t end)
      : text(text), is_fixed(is_fixed), begin(begin), end(end) {}

  int32_t GetBegin() const { return begin; }
  int32_t GetEnd() const { return end; }

  std::string text;
  // No sub-component may split a fixed token further.
  bool is_fixed = false;
  int32_t begin = 0;
  int32_t end = 0;
};

// Appends one unfixed token per piece of `text` cut at the space character
// (empty pieces dropped). Offsets are placeholders, [0, piece length): the
// preprocessor places the tokens when it splices them into its list.
void TextToTokens(absl::string_view text, std::vector<Token>* tokens);

// "text\tbegin\tend\ttrue|false".
std::ostream& operator<<(std::ostream& os, const Token& token);
// Tokens separated by one space; after 100 tokens, " ..." ends the output.
std::ostream& operator<<(std::ostream& os, const std::vector<Token>& tokens);
std::ostream& operator<<(std::ostream& os, const std::list<Token>& tokens);

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_TOKEN_H_
