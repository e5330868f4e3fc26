#include "translating/offline/prepostprocessor/wpm_processor.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/string_view.h"
#include "nlp/pagelight/nmt_decoder/vocab.h"
#include "nlp/pagelight/nmt_decoder/word_piece_preprocessor.h"
#include "translating/offline/stashbox/file_utils.h"
#include "translating/offline/stashbox/package_path.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "util/utf8/internal/textutils.h"
#include "util/utf8/internal/unicodetext.h"

namespace translating {
namespace offline {
namespace prepostprocessor {
namespace {

using ::wordferry::device::ops::WpmProcessorParams;

absl::StatusOr<std::string> ReadPackageFile(absl::string_view model_dir,
                                            absl::string_view file_name,
                                            std::string* path) {
  ASSIGN_OR_RETURN(*path,
                   stashbox::JoinPackageFilePath(model_dir, file_name));
  ASSIGN_OR_RETURN(const std::vector<uint8_t> bytes,
                   stashbox::FileUtils::GetInstance().Read(*path));
  return std::string(bytes.begin(), bytes.end());
}

std::string Lowercase(const std::string& text) {
  UnicodeText unicode;
  unicode.PointToUTF8(text.data(), static_cast<int>(text.size()));
  const UnicodeText lower = UnicodeToLower(unicode);
  return std::string(lower.utf8_data(), lower.utf8_length());
}

}  // namespace

WpmProcessor::WpmProcessor() = default;
WpmProcessor::~WpmProcessor() = default;

absl::Status WpmProcessor::Load(const WpmProcessorParams& params,
                                absl::string_view model_dir) {
  params_ = params;
  std::string model_path;
  ASSIGN_OR_RETURN(const std::string model,
                   ReadPackageFile(model_dir, params_.model_file(),
                                   &model_path));
  wpm_ = std::make_unique<nlp::WordPiecePreprocessor>();
  if (!wpm_->LoadFromPbStr(model)) {
    return util::InvalidArgumentErrorBuilder()
           << "Failed to initialize WPM from file: " << model_path;
  }
  std::string vocab_path;
  ASSIGN_OR_RETURN(const std::string vocab,
                   ReadPackageFile(model_dir, params_.vocab_file(),
                                   &vocab_path));
  ASSIGN_OR_RETURN(vocab_, corvin_nmt::Vocab::Create(vocab.data(), vocab.size()));
  return absl::OkStatus();
}

absl::Status WpmProcessor::Load(const WpmProcessorParams& params,
                                const FileMap& files) {
  params_ = params;
  const auto model = files.find(params_.model_file());
  if (model == files.end() || model->second == nullptr) {
    return util::NotFoundErrorBuilder()
           << "Failed to find file handle for the file: "
           << params_.model_file();
  }
  wpm_ = std::make_unique<nlp::WordPiecePreprocessor>();
  const std::string model_bytes(
      static_cast<const char*>(model->second->data()),
      model->second->length());
  if (!wpm_->LoadFromPbStr(model_bytes)) {
    return util::InvalidArgumentErrorBuilder()
           << "Failed to initialize WPM from memory region.";
  }
  const auto vocab = files.find(params_.vocab_file());
  if (vocab == files.end() || vocab->second == nullptr) {
    return util::NotFoundErrorBuilder()
           << "Failed to find file handle for the file: "
           << params_.vocab_file();
  }
  ASSIGN_OR_RETURN(
      vocab_,
      corvin_nmt::Vocab::Create(static_cast<const char*>(vocab->second->data()),
                                vocab->second->length()));
  return absl::OkStatus();
}

absl::Status WpmProcessor::CheckLoaded() const {
  if (wpm_ == nullptr || vocab_ == nullptr) {
    return util::FailedPreconditionErrorBuilder()
           << "Word-piece processor is not loaded.";
  }
  return absl::OkStatus();
}

absl::Status WpmProcessor::ConvertTokensToSequence(
    absl::Span<const std::string> tokens, std::vector<int32_t>* ids,
    std::vector<int32_t>* offsets) const {
  RETURN_IF_ERROR(CheckLoaded());
  ids->clear();
  if (offsets != nullptr) offsets->clear();
  for (const std::string& token : tokens) {
    absl::string_view trimmed = token;
    if (trimmed.size() >= 4 && absl::EndsWith(trimmed, "</s>")) {
      trimmed.remove_suffix(4);
    }
    if (trimmed.size() >= 3 && absl::StartsWith(trimmed, "<s>")) {
      trimmed.remove_prefix(3);
    }
    std::string word(trimmed);
    absl::RemoveExtraAsciiWhitespace(&word);
    for (const int step : params_.normalization_steps()) {
      if (step == WpmProcessorParams::LOWERCASE) word = Lowercase(word);
    }

    std::vector<std::string> pieces;
    if (!wpm_->Encode(word, &pieces)) {
      return util::InvalidArgumentErrorBuilder()
             << "Could not encode word with WPM";
    }
    wpm_->JoinUnkChars(&pieces);
    const std::vector<int32_t> token_ids = vocab_->WordsToIds(pieces);
    if (offsets != nullptr) offsets->push_back(static_cast<int32_t>(ids->size()));
    ids->insert(ids->end(), token_ids.begin(), token_ids.end());
  }
  ids->push_back(vocab_->eos_id_);
  return absl::OkStatus();
}

absl::Status WpmProcessor::ConvertSequenceToTokens(
    absl::Span<const int32_t> ids, std::vector<std::string>* tokens,
    std::vector<int32_t>* starts) const {
  RETURN_IF_ERROR(CheckLoaded());
  static const size_t kBowStrSize =
      std::strlen(nlp::WordPiecePreprocessor::kBOWSTR);
  tokens->clear();
  if (starts != nullptr) starts->clear();
  for (size_t i = 0; i < ids.size(); ++i) {
    const std::string text = vocab_->IdToWord(ids[i]);
    if (text == "</s>") continue;
    const bool starts_word =
        absl::StartsWith(text, nlp::WordPiecePreprocessor::kBOWSTR);
    if (starts_word || tokens->empty()) {
      tokens->push_back(starts_word ? text.substr(kBowStrSize) : text);
      if (starts != nullptr) starts->push_back(static_cast<int32_t>(i));
    } else {
      tokens->back() += text;
    }
  }
  return absl::OkStatus();
}

}  // namespace prepostprocessor
}  // namespace offline
}  // namespace translating
