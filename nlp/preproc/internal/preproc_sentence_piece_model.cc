#include "nlp/preproc/internal/preproc_sentence_piece_model.h"

#include <utility>

#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "nlp/components/component_utilities.h"
#include "platform/sentencepiece/sentencepiece_model.h"
#include "strings/escaping.h"

namespace nlp {

using platform::sentencepiece::EncodedPiece;
using platform::sentencepiece::Result;
using platform::sentencepiece::SentencePieceModel;

PreprocSentencePieceModel::PreprocSentencePieceModel() {
  SetMode(PREPROC_TOKENIZE);
}

PreprocSentencePieceModel::~PreprocSentencePieceModel() = default;

void PreprocSentencePieceModel::Initialize(const std::string& options) {
  SetMode(PREPROC_ANNOTATE);
  spm_.reset();
  ComponentUtilities::OptionList pairs;
  const absl::Status parsed =
      ComponentUtilities::ParseOptionsString(options, &pairs);
  if (!parsed.ok()) return SetConfigurationError(parsed.message());
  std::string serialized_model;
  for (const auto& [key, value] : pairs) {
    if (key == "serialized_model") {
      if (!VANTRx_strings::Base32Unescape(value, &serialized_model)) {
        return SetConfigurationError(
            "Base32Unescape(value, &serialized_model)");
      }
    } else if (key == "mode") {
      SetModeOption(value);
      if (!GetConfigurationStatus().ok()) return;
    } else {
      return SetConfigurationError(
          absl::StrCat("Unknown option: ", key, "=", value));
    }
  }
  if (serialized_model.empty()) return;
  auto spm = std::make_unique<SentencePieceModel>();
  const Result loaded = spm->LoadFromSerializedProto(serialized_model.data(),
                                                     serialized_model.size());
  if (!loaded.ok()) {
    return SetConfigurationError(
        absl::StrCat("Could not load the SentencePiece model: ",
                     loaded.message));
  }
  spm_ = std::move(spm);
}

bool PreprocSentencePieceModel::EncodeWord(
    absl::string_view word, std::vector<std::string>* pieces) const {
  std::vector<EncodedPiece> encoded;
  const Result result = spm_->Encode(std::string(word), &encoded);
  if (!result.ok()) {
    LOG(ERROR) << "SentencePiece could not encode '" << word
               << "': " << result.message;
    return false;
  }
  for (EncodedPiece& piece : encoded) {
    if (!piece.piece.empty()) pieces->push_back(std::move(piece.piece));
  }
  return true;
}

REGISTER_NLP_COMPONENT(PreprocComponent, PreprocSentencePieceModel);

}  // namespace nlp
