#include "nlp/postproc/legacy/arabic_postprocessor.h"

#include "absl/strings/match.h"
#include "i18n/utf8/encodingutils.h"
#include "nlp/preproc/internal/preproc_text.h"

namespace nlp {
namespace legacy_postproc {

ArabicPostProcessor::ArabicPostProcessor(Language lang)
    : BasePostProcessor(lang),
      denormalization_map_({{",", "\u060C"},
                            {";", "\u061B"},
                            {"?", "\u061F"},
                            {"%", "\u066A"}}) {}

bool ArabicPostProcessor::Finish(PreProcText* text) const {
  DeNormalize(text);
  return true;
}

void ArabicPostProcessor::DeNormalize(PreProcText* text) const {
  for (int u = 0; u < text->NUnits(); ++u) {
    TextUnit* unit = text->GetUnit(u);
    bool join = false;
    for (int t = 0; t < unit->NTokens(); ++t) {
      ::Token* token = unit->GetToken(t);
      std::string word = token->text;
      if (word != "@") {
        if (absl::StartsWith(word, "@")) {
          word.erase(0, 1);
          token->space_before = false;
        } else if (join) {
          token->space_before = false;
        }
        join = false;
        if (absl::EndsWith(word, "@")) {
          word.pop_back();
          join = true;
        }
      }
      std::string out;
      DeNormalizeToken(word, &out);
      token->text = out;
      token->raw = std::move(out);
    }
  }
}

bool ArabicPostProcessor::DeNormalizeToken(const std::string& word,
                                           std::string* out) const {
  out->clear();
  for (size_t i = 0; i < word.size();) {
    int c;
    int length =
        EncodingUtils::DecodeUTF8Char(word.data() + i, word.size() - i, &c);
    if (length <= 0) length = 1;
    const std::string character = word.substr(i, length);
    const auto entry = denormalization_map_.find(character);
    *out += entry != denormalization_map_.end() ? entry->second : character;
    i += length;
  }
  return *out != word;
}

}  // namespace legacy_postproc
}  // namespace nlp
