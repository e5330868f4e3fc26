#include "translating/offline/prepostprocessor/spm_processor.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "platform/sentencepiece/sentencepiece_model.h"
#include "translating/offline/stashbox/file_handle.h"
#include "translating/offline/stashbox/package_path.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"

namespace translating {
namespace offline {
namespace prepostprocessor {
namespace {

// SentencePiece's codes use the canonical numbering.
absl::Status ToStatus(const platform::sentencepiece::Result& result) {
  if (result.ok()) return absl::OkStatus();
  return absl::Status(static_cast<absl::StatusCode>(result.code),
                      result.message);
}

}  // namespace

SpmProcessor::SpmProcessor(const SentencePieceModelParams& params,
                           std::shared_ptr<const FileHandle> model)
    : params_(params), model_(std::move(model)) {}

SpmProcessor::~SpmProcessor() = default;

absl::StatusOr<std::unique_ptr<SpmProcessor>> SpmProcessor::Create(
    const SentencePieceModelParams& params,
    std::shared_ptr<const FileHandle> model) {
  if (model == nullptr) {
    return util::InvalidArgumentErrorBuilder()
           << "No file handle for the SentencePiece model: "
           << params.model_file();
  }
  std::unique_ptr<SpmProcessor> processor(
      new SpmProcessor(params, std::move(model)));
  RETURN_IF_ERROR(processor->Load());
  return processor;
}

absl::StatusOr<std::unique_ptr<SpmProcessor>> SpmProcessor::Create(
    const SentencePieceModelParams& params, absl::string_view model_dir) {
  ASSIGN_OR_RETURN(const std::string path,
                   stashbox::JoinPackageFilePath(model_dir, params.model_file()));
  ASSIGN_OR_RETURN(std::shared_ptr<const stashbox::FileHandle> model,
                   stashbox::FileHandle::Create(path));
  return Create(params, std::move(model));
}

absl::Status SpmProcessor::Load() {
  processor_ = std::make_unique<platform::sentencepiece::SentencePieceModel>();
  RETURN_IF_ERROR(ToStatus(processor_->LoadFromSerializedProto(
      static_cast<const char*>(model_->data()), model_->length())));
  RETURN_IF_ERROR(ToStatus(processor_->SetEncodeExtraOptions("eos")));
  return absl::OkStatus();
}

absl::StatusOr<SpmProcessor::EncodeOutput> SpmProcessor::Encode(
    absl::string_view text) const {
  std::vector<platform::sentencepiece::EncodedPiece> pieces;
  RETURN_IF_ERROR(ToStatus(processor_->Encode(std::string(text), &pieces)));
  EncodeOutput output;
  output.pieces.reserve(pieces.size());
  output.ids.reserve(pieces.size());
  for (platform::sentencepiece::EncodedPiece& piece : pieces) {
    output.pieces.push_back(std::move(piece.surface));
    output.ids.push_back(piece.id);
  }
  return output;
}

absl::StatusOr<std::vector<std::string>> SpmProcessor::Decode(
    const std::vector<int>& ids) const {
  std::vector<platform::sentencepiece::DecodedPiece> pieces;
  RETURN_IF_ERROR(ToStatus(processor_->Decode(ids, &pieces)));
  std::vector<std::string> texts;
  texts.reserve(pieces.size());
  for (platform::sentencepiece::DecodedPiece& piece : pieces) {
    texts.push_back(piece.is_unknown ? "<unk>" : std::move(piece.surface));
  }
  return texts;
}

int SpmProcessor::EosId() const { return processor_->EosId(); }

}  // namespace prepostprocessor
}  // namespace offline
}  // namespace translating
