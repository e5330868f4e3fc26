// The hybrid model's decoder: runs the initial network "decoder_init_0"
// once per batch and the step network "decoder_step_0" once per step, with
// the CPU beam search choosing every row's next token in between. The
// recurrent state is every step input whose name begins with "beam_state";
// the step network returns each under the same name, and the decoder
// reorders its rows to follow the chosen parents.
#ifndef TRANSLATING_OFFLINE_TRANSLATOR_HYBRID_DECODER_H_
#define TRANSLATING_OFFLINE_TRANSLATOR_HYBRID_DECODER_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/span.h"
#include "platform/tflite/common.h"
#include "translating/offline/translator/hybrid/encoder.h"
#include "translating/offline/translator/hybrid/hybrid_model_params.pb.h"
#include "wordferry/device/mt/embedded/batch.h"
#include "wordferry/device/mt/embedded/decoded_sequence.h"

namespace translating {
namespace offline {
namespace translator {
namespace hybrid {

inline constexpr char kInitMethod[] = "decoder_init_0";
inline constexpr char kInitEncodings[] = "feeds:src_encs:00";
inline constexpr char kInitPaddings[] = "feeds:src_enc_paddings:00";
inline constexpr char kInitNumHyps[] = "feeds:num_hyps:00";
inline constexpr char kSourceContext[] = "atten_init:source_contexts:00";
inline constexpr char kSourceVecs[] = "atten_init:source_vecs:00";
inline constexpr char kAttenContext[] = "beam_state:atten_context:00";
inline constexpr char kStepMethod[] = "decoder_step_0";
inline constexpr char kStepIds[] = "feeds:step_ids:00";
inline constexpr char kSourcePaddings[] = "atten_init:source_padding:00";
inline constexpr char kRnnCState0[] = "beam_state:rnn_state_0_c:00";
inline constexpr char kLogProbs[] = "fetches:log_probs:00";
inline constexpr char kAttenProbs[] = "fetches:atten_probs:00";
inline constexpr char kStatePrefix[] = "beam_state";

class Decoder {
 public:
  // INVALID_ARGUMENT naming the field for decoder parameters under which
  // nothing could be decoded: fewer than one hypothesis per beam, no step
  // bound or one below 1, an end-score margin at 0 or below, and whatever
  // the beam search itself refuses.
  static absl::Status CheckParams(const DecoderParams& params);

  // Refuses decoder parameters that make decoding impossible (no hypothesis
  // per beam, no step bound, an end-score margin that lets nothing finish).
  // `context` may be null; it must outlive the decoder.
  static absl::StatusOr<std::unique_ptr<Decoder>> Create(
      const FileMap& files, const HybridModelParams& params,
      tflite::ExternalCpuBackendContext* context);
  // Reads the networks from the directory; names reaching outside it are
  // refused.
  static absl::StatusOr<std::unique_ptr<Decoder>> Create(
      absl::string_view model_dir, const HybridModelParams& params,
      tflite::ExternalCpuBackendContext* context);

  Decoder(int encoder_model_dim, int decoder_model_dim, bool batch_major,
          const std::vector<std::string>& state_names,
          DecoderParams decoder_params,
          std::unique_ptr<tflite::FlatBufferModel> init_model,
          std::unique_ptr<tflite::FlatBufferModel> step_model,
          std::unique_ptr<tflite::Interpreter> init_interpreter,
          std::unique_ptr<tflite::Interpreter> step_interpreter);
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  void TakeOwnership(
      const std::string& path,
      const std::shared_ptr<const wordferry::device::mt::embedded::FileHandle>&
          file);

  absl::Status MaybeResizeAndAllocateTensors(int batch_size,
                                             int num_hyps_per_beam,
                                             int source_length);

  // Appends one entry per sentence of the batch to `results`, best
  // hypothesis first; appends nothing on failure. `paddings` must hold
  // batch size x sequence length values.
  absl::Status Run(
      const wordferry::device::mt::embedded::Batch& batch,
      const TfLiteTensor& encodings, absl::Span<const float> paddings,
      std::vector<std::vector<wordferry::device::mt::embedded::DecodedSequence>>*
          results);

  // Zeroes every state input of the step network.
  absl::Status ResetStates();
  // New row r of every state input takes row parent_ids[r] of that state's
  // step output.
  absl::Status ShuffleAndCopyStates(const std::vector<int>& parent_ids);

  int encoder_model_dim() const { return encoder_model_dim_; }
  int decoder_model_dim() const { return decoder_model_dim_; }
  const std::vector<std::string>& state_names() const { return state_names_; }
  // For tests.
  tflite::Interpreter* step_interpreter() { return step_interpreter_.get(); }

 private:
  int StateWidth(const std::string& state_name) const;

  const int encoder_model_dim_;
  const int decoder_model_dim_;
  const bool batch_major_;
  const std::vector<std::string> state_names_;
  const DecoderParams decoder_params_;
  std::unique_ptr<tflite::FlatBufferModel> init_model_;
  std::unique_ptr<tflite::FlatBufferModel> step_model_;
  std::unique_ptr<tflite::Interpreter> init_interpreter_;
  std::unique_ptr<tflite::Interpreter> step_interpreter_;
  absl::Mutex mutex_;
  FileMap owned_files_;
};

}  // namespace hybrid
}  // namespace translator
}  // namespace offline
}  // namespace translating

#endif  // TRANSLATING_OFFLINE_TRANSLATOR_HYBRID_DECODER_H_
