#include "nlp/sweet/translit/api/translit_model_interface.h"

#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "nlp/sweet/translit/api/transliterate_rapid_response.pb.h"

namespace translit {
namespace api {

absl::StatusOr<std::unique_ptr<TransliterateRapidResponse>>
TransliterateRapidResponse::Create(absl::string_view serialized_rules) {
  TransliterateRapidResponseRules rules;
  if (!rules.ParseFromArray(serialized_rules.data(),
                            static_cast<int>(serialized_rules.size()))) {
    return absl::InvalidArgumentError(
        "Failed to initialize transliteration rapid response");
  }
  std::unique_ptr<TransliterateRapidResponse> response(
      new TransliterateRapidResponse);
  for (const TransliterateRapidResponseRule& rule : rules.rules()) {
    if (!response->rules_.emplace(rule.source(), rule.target()).second) {
      return absl::InvalidArgumentError(
          absl::StrCat("Duplication of source: ", rule.source()));
    }
  }
  return response;
}

bool TransliterateRapidResponse::ApplyRules(absl::string_view text,
                                            std::string* target) const {
  CHECK(target != nullptr);
  auto it = rules_.find(text);
  if (it == rules_.end()) return false;
  *target = it->second;
  return true;
}

TranslitModelInterface::TranslitModelInterface(
    absl::string_view /*name*/, const TranslitModelConfig& /*config*/,
    absl::string_view rules) {
  if (rules.empty()) return;
  auto response = TransliterateRapidResponse::Create(rules);
  if (response.ok()) {
    transliterate_rr_ = std::move(response).value();
  } else {
    init_status_ = response.status();
  }
}

TranslitModelInterface::~TranslitModelInterface() = default;

std::string TranslitModelInterface::GetTransliteration(
    const std::string& text, bool post_process) const {
  std::string result;
  std::string current;
  for (absl::string_view piece :
       absl::StrSplit(text, ' ', absl::SkipEmpty())) {
    const std::string piece_text(piece);
    if (!ApplyRapidResponse(piece_text, &current)) {
      current = ApplyModel(piece_text);
      if (post_process) current = ApplyPostProcessing(current);
    }
    result += current;
    if (!current.empty()) result += ' ';
  }
  absl::StripAsciiWhitespace(&result);
  return result;
}

bool TranslitModelInterface::ApplyRapidResponse(const std::string& piece,
                                                std::string* out) const {
  return transliterate_rr_ != nullptr &&
         transliterate_rr_->ApplyRules(piece, out);
}

std::string TranslitModelInterface::ApplyPostProcessing(
    const std::string& text) const {
  std::string result;
  for (absl::string_view piece :
       absl::StrSplit(text, ' ', absl::SkipEmpty())) {
    if (piece.size() >= 2 && piece.back() == '_') piece.remove_suffix(1);
    absl::StrAppend(&result, piece);
  }
  return result;
}

absl::Status CannotTransliterate(absl::string_view language) {
  return absl::FailedPreconditionError(
      absl::StrCat("The ", language, " transliteration engine cannot decode."));
}

}  // namespace api
}  // namespace translit
