// The translator's SentencePiece front and back end: a sentence becomes
// pieces and ids ending with the end-of-sentence piece, and decoded ids
// become one text per piece, with "<unk>" for the unknown piece.
//
//   ASSIGN_OR_RETURN(std::unique_ptr<SpmProcessor> spm,
//                    SpmProcessor::Create(params, files.at(params.model_file())));
//   ASSIGN_OR_RETURN(SpmProcessor::EncodeOutput encoded, spm->Encode(text));
#ifndef TRANSLATING_OFFLINE_PREPOSTPROCESSOR_SPM_PROCESSOR_H_
#define TRANSLATING_OFFLINE_PREPOSTPROCESSOR_SPM_PROCESSOR_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "translating/offline/prepostprocessor/sentencepiece_model_params.pb.h"
#include "wordferry/device/mt/embedded/file_handle.h"

namespace platform {
namespace sentencepiece {
class SentencePieceModel;
}  // namespace sentencepiece
}  // namespace platform

namespace translating {
namespace offline {
namespace prepostprocessor {

class SpmProcessor {
 public:
  using FileHandle = wordferry::device::mt::embedded::FileHandle;

  // Parallel lists, one entry per piece: the span of the input it covers
  // and its id. The last entry is the end-of-sentence piece.
  struct EncodeOutput {
    std::vector<std::string> pieces;
    std::vector<int32_t> ids;
  };

  // Loads the model from the handle's bytes; the handle is kept.
  static absl::StatusOr<std::unique_ptr<SpmProcessor>> Create(
      const SentencePieceModelParams& params,
      std::shared_ptr<const FileHandle> model);
  // Maps `model_file` below `model_dir`; a name that reaches outside it is
  // refused with INVALID_ARGUMENT.
  static absl::StatusOr<std::unique_ptr<SpmProcessor>> Create(
      const SentencePieceModelParams& params, absl::string_view model_dir);

  ~SpmProcessor();
  SpmProcessor(const SpmProcessor&) = delete;
  SpmProcessor& operator=(const SpmProcessor&) = delete;

  // (Re)loads from the same handle.
  absl::Status Load();
  absl::StatusOr<EncodeOutput> Encode(absl::string_view text) const;
  // One text per piece; an id outside the vocabulary fails.
  absl::StatusOr<std::vector<std::string>> Decode(
      const std::vector<int>& ids) const;
  int EosId() const;

 private:
  SpmProcessor(const SentencePieceModelParams& params,
               std::shared_ptr<const FileHandle> model);

  std::unique_ptr<platform::sentencepiece::SentencePieceModel> processor_;
  const SentencePieceModelParams params_;
  const std::shared_ptr<const FileHandle> model_;
};

}  // namespace prepostprocessor
}  // namespace offline
}  // namespace translating

#endif  // TRANSLATING_OFFLINE_PREPOSTPROCESSOR_SPM_PROCESSOR_H_
