// The translator's word-piece front and back end: the tokens of a sentence
// become the vocabulary ids the neural model reads, ending with the
// end-of-sentence id; decoded ids become words again.
//
//   WpmProcessor processor;
//   RETURN_IF_ERROR(processor.Load(params, files));
//   std::vector<int32_t> ids;
//   RETURN_IF_ERROR(processor.ConvertTokensToSequence(tokens, &ids));
//
// After Load, both conversions only read, so threads may share a processor.
#ifndef TRANSLATING_OFFLINE_PREPOSTPROCESSOR_WPM_PROCESSOR_H_
#define TRANSLATING_OFFLINE_PREPOSTPROCESSOR_WPM_PROCESSOR_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "absl/types/span.h"
#include "wordferry/device/mt/embedded/file_handle.h"
#include "wordferry/device/ops/wpm_processor_params.pb.h"

namespace nlp {
class WordPiecePreprocessor;
}  // namespace nlp
namespace corvin_nmt {
class Vocab;
}  // namespace corvin_nmt

namespace translating {
namespace offline {
namespace prepostprocessor {

class WpmProcessor {
 public:
  using FileHandle = wordferry::device::mt::embedded::FileHandle;
  using FileMap =
      absl::flat_hash_map<std::string, std::shared_ptr<const FileHandle>>;

  WpmProcessor();
  ~WpmProcessor();
  WpmProcessor(const WpmProcessor&) = delete;
  WpmProcessor& operator=(const WpmProcessor&) = delete;

  // Reads `model_file` and `vocab_file` below `model_dir`; names that reach
  // outside it are refused with INVALID_ARGUMENT.
  absl::Status Load(const wordferry::device::ops::WpmProcessorParams& params,
                    absl::string_view model_dir);
  // Takes `model_file` and `vocab_file` from the map of open files.
  absl::Status Load(const wordferry::device::ops::WpmProcessorParams& params,
                    const FileMap& files);

  // The ids of every token, then the end-of-sentence id. `offsets`, when
  // given, receives the index in `ids` of each token's first id.
  absl::Status ConvertTokensToSequence(absl::Span<const std::string> tokens,
                                       std::vector<int32_t>* ids,
                                       std::vector<int32_t>* offsets =
                                           nullptr) const;
  // Words rebuilt from the ids' pieces; "</s>" pieces are skipped. `starts`,
  // when given, receives the index of each word's first id.
  absl::Status ConvertSequenceToTokens(absl::Span<const int32_t> ids,
                                       std::vector<std::string>* tokens,
                                       std::vector<int32_t>* starts =
                                           nullptr) const;

 private:
  absl::Status CheckLoaded() const;

  wordferry::device::ops::WpmProcessorParams params_;
  std::unique_ptr<nlp::WordPiecePreprocessor> wpm_;
  std::unique_ptr<corvin_nmt::Vocab> vocab_;
};

}  // namespace prepostprocessor
}  // namespace offline
}  // namespace translating

#endif  // TRANSLATING_OFFLINE_PREPOSTPROCESSOR_WPM_PROCESSOR_H_
