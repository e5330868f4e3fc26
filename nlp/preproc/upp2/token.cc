#include "nlp/preproc/upp2/token.h"

#include "absl/strings/str_split.h"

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
  for (absl::string_view piece : absl::StrSplit(text, ' ', absl::SkipEmpty())) {
    tokens->emplace_back(piece);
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
