#include "nlp/preproc/upp2/universal_preproc_emoticons.h"

#include "absl/strings/match.h"

namespace nlp {
namespace universal_preprocessor {

const std::vector<std::string> UniversalPreprocEmoticons::kEmoticonStrings = {
    ":-)", ":-(", ":-p", ":-P", ";-)",   ";-(",    ";-p",
    ";-P", ";-D", ":)",  ":(",  "(^_^)", "(^_^;)",
};

UniversalPreprocEmoticons::UniversalPreprocEmoticons() = default;
UniversalPreprocEmoticons::~UniversalPreprocEmoticons() = default;

void UniversalPreprocEmoticons::Initialize(const std::string& options) {
  std::string last_bytes;
  for (const std::string& emoticon : kEmoticonStrings) {
    last_bytes.push_back(emoticon.back());
  }
  last_bytes_ = upp_internal::ByteSet(last_bytes);
  SetNeededBytes(upp_internal::ByteMask(last_bytes));
}

void UniversalPreprocEmoticons::TokenizeText(
    i18n::languages::Language language, absl::string_view text,
    std::vector<Token>* new_tokens) const {
  if (text.empty() || !last_bytes_.Contains(text.back())) return;
  for (const std::string& emoticon : kEmoticonStrings) {
    if (!absl::EndsWith(text, emoticon)) continue;
    upp_internal::PiecesOfBothSides(text, text.size() - emoticon.size(),
                                    new_tokens);
    new_tokens->back().is_fixed = true;
    return;
  }
}

REGISTER_NLP_COMPONENT(UniversalPreprocComponent, UniversalPreprocEmoticons);

}  // namespace universal_preprocessor
}  // namespace nlp
