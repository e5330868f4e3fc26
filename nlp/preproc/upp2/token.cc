#include "nlp/preproc/upp2/token.h"


namespace nlp {
namespace universal_preprocessor {
namespace {

constexpr int kMaxLoggedTokens = 100;

template <typename Range>
std::ostream& WriteTokens(std::ostream& os, const Range& tokens) {
  int count = 0;
  for (const Token& token : tokens) {
    if (count == kMaxLoggedTokens) return os << " ...";
    if (count > 0) os << ' ';
    os << token;
    ++count;
  }
  return os;
}

}  // namespace

void TextToTokens(absl::string_view text, std::vector<Token>* tokens) {
  // Pieces are short: a byte loop beats searching for each space.
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ' ') continue;
    if (i > start) tokens->emplace_back(text.substr(start, i - start));
    start = i + 1;
  }
}

std::ostream& operator<<(std::ostream& os, const Token& token) {
  return os << token.text << '\t' << token.begin << '\t' << token.end << '\t'
            << (token.is_fixed ? "true" : "false");
}

std::ostream& operator<<(std::ostream& os, const std::vector<Token>& tokens) {
  return WriteTokens(os, tokens);
}

std::ostream& operator<<(std::ostream& os, const std::list<Token>& tokens) {
  return WriteTokens(os, tokens);
}

}  // namespace universal_preprocessor
}  // namespace nlp
