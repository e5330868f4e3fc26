#include "nlp/preproc/internal/preproc_word_piece_model_mobile.h"

#include <utility>

#include "absl/strings/str_cat.h"
#include "nlp/components/component_utilities.h"
#include "nlp/pagelight/nmt_decoder/word_piece_preprocessor.h"
#include "strings/escaping.h"

namespace nlp {

PreprocWordPieceModelMobile::PreprocWordPieceModelMobile() {
  SetMode(PREPROC_TOKENIZE);
}

PreprocWordPieceModelMobile::~PreprocWordPieceModelMobile() = default;

void PreprocWordPieceModelMobile::Initialize(const std::string& options) {
  SetMode(PREPROC_ANNOTATE);
  wpm_.reset();
  ComponentUtilities::OptionList pairs;
  const absl::Status parsed =
      ComponentUtilities::ParseOptionsString(options, &pairs);
  if (!parsed.ok()) return SetConfigurationError(parsed.message());
  std::string model_pb_str;
  for (const auto& [key, value] : pairs) {
    if (key == "model_pb_base32_str") {
      if (!VANTRx_strings::Base32Unescape(value, &model_pb_str)) {
        return SetConfigurationError("Base32Unescape(value, &model_pb_str)");
      }
    } else if (key == "mode") {
      SetModeOption(value);
      if (!GetConfigurationStatus().ok()) return;
    } else {
      return SetConfigurationError(
          absl::StrCat("Unknown option: ", key, "=", value));
    }
  }
  if (model_pb_str.empty()) return;
  auto wpm = std::make_unique<WordPiecePreprocessor>();
  if (!wpm->LoadFromPbStr(model_pb_str)) {
    return SetConfigurationError("wpm_->LoadFromPbStr(model_pb_str)");
  }
  wpm_ = std::move(wpm);
}

bool PreprocWordPieceModelMobile::EncodeWord(
    absl::string_view word, std::vector<std::string>* pieces) const {
  return wpm_->Encode(word, pieces);
}

void PreprocWordPieceModelMobile::JoinPieces(
    std::vector<std::string>* pieces) const {
  wpm_->JoinUnkChars(pieces);
}

REGISTER_NLP_COMPONENT(PreprocComponent, PreprocWordPieceModelMobile);

}  // namespace nlp
