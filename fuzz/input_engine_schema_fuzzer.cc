// Input-engine messages as model and setting files carry them. The first
// byte picks the message type (modulo the number of types, in the order of
// the table below); the rest is parsed as that type. Properties: what
// parses (partially) serialises deterministically to ByteSizeLong() bytes
// that parse to the same serialisation, unknown fields included; a copy
// serialises the same; a full parse succeeds exactly when the partial one
// does and the message is initialised.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/message_round_trip.h"
#include "google/protobuf/message_lite.h"
#include "google/protobuf/stubs/logging.h"
#include "i18n/input/engine/gesture/proto/config.pb.h"
#include "i18n/input/engine/gesture/proto/dictionary_based_lexicon_config.pb.h"
#include "i18n/input/engine/hmm/proto/correction_setting.pb.h"
#include "i18n/input/engine/hmm/proto/data_scheme.pb.h"
#include "i18n/input/engine/hmm/proto/data_setting.pb.h"
#include "i18n/input/engine/hmm/proto/decoder_setting.pb.h"
#include "i18n/input/engine/hmm/proto/dictionary_property.pb.h"
#include "i18n/input/engine/hmm/proto/generation_model_setting.pb.h"
#include "i18n/input/engine/hmm/proto/keyboard_setting.pb.h"
#include "i18n/input/engine/hmm/proto/language.pb.h"
#include "i18n/input/engine/hmm/proto/mutable_dictionary_accessor_setting.pb.h"
#include "i18n/input/engine/hmm/proto/runtime_status.pb.h"
#include "i18n/input/engine/hmm/proto/script_model_params.pb.h"
#include "i18n/input/engine/hmm/proto/setting_scheme.pb.h"
#include "i18n/input/engine/hmm/proto/setting_type.pb.h"
#include "i18n/input/engine/hmm/proto/sub_state_decoder_setting.pb.h"
#include "i18n/input/engine/lib/viterbi/proto/viterbi_runtime_status.pb.h"
#include "i18n/input/tf/runtime/proto/sequence_model.pb.h"
#include "keyboard/decoder/decoder_params.pb.h"
#include "keyboard/decoder/key_personalization.pb.h"
#include "keyboard/decoder/keyboard_layout.pb.h"
#include "keyboard/decoder/touch.pb.h"

namespace {

namespace decoder = ::keyboard::decoder;
namespace hmm = ::i18n_input::engine::hmm::proto;
namespace sequence = ::i18n_input::tf::runtime::proto;

using ::google::protobuf::MessageLite;
using ::lw_fuzz::ParseAndCheckRoundTrip;
using ::lw_fuzz::SerializeDeterministically;

// New types go at the end, so that the seeds keep their types.
const std::vector<const MessageLite*>& InputEngineMessageTypes() {
  static const auto* const kTypes = new std::vector<const MessageLite*>{
      &decoder::Key::default_instance(),
      &decoder::DynamicKey::default_instance(),
      &decoder::DynamicRule::default_instance(),
      &decoder::KeyboardLayout::default_instance(),
      &decoder::KeyboardLayoutRequest::default_instance(),
      &decoder::GestureAdaptiveScaleParams::default_instance(),
      &decoder::GestureSpatialScorerLinearModelData::default_instance(),
      &decoder::GestureSpatialScorerLinearModelData::Weight::
          default_instance(),
      &decoder::GestureSpatialParams::default_instance(),
      &decoder::TapSpatialParams::default_instance(),
      &decoder::DecoderParams::default_instance(),
      &decoder::TapSpatialRescoreParams::default_instance(),
      &decoder::GestureSpatialRescoreParams::default_instance(),
      &decoder::GaussianModelParam::default_instance(),
      &decoder::KeyPersonalizationParams::default_instance(),
      &decoder::KeyPersonalizationParams::PerKeyParams::default_instance(),
      &decoder::KeyPersonalizationParams::PerClusterParams::
          default_instance(),
      &decoder::RawMotionEvent::default_instance(),
      &decoder::TouchPoint::default_instance(),
      &decoder::TouchData::default_instance(),
      &decoder::TouchDataList::default_instance(),
      &decoder::KeyCorrectionData::default_instance(),
      &decoder::KeyCorrectionScore::default_instance(),
      &sequence::SequenceModelOptions::default_instance(),
      &sequence::Label::default_instance(),
      &sequence::SequencePath::default_instance(),
      &sequence::SequencePathList::default_instance(),
      &sequence::SequenceModelResult::default_instance(),
      &hmm::DataScheme::default_instance(),
      &hmm::DataInfo::default_instance(),
      &hmm::LoadOption::default_instance(),
      &hmm::LanguageModelData::default_instance(),
      &hmm::NGram::default_instance(),
      &hmm::DecoderSetting::default_instance(),
      &hmm::SuggestionSetting::default_instance(),
      &hmm::CandidateLimitByDataSource::default_instance(),
      &hmm::SubStateDecoderSetting::default_instance(),
      &hmm::CandidateSeparatorRule::default_instance(),
      &hmm::CorrectorSetting::default_instance(),
      &hmm::CorrectionModelSetting::default_instance(),
      &hmm::TokenDecoderSetting::default_instance(),
      &hmm::ScriptModelParams::default_instance(),
      &hmm::ScriptDistribution::default_instance(),
      &hmm::ModeTransitionParams::default_instance(),
      &::i18n_input::engine::hmm::internal::proto::DictionaryPropertyProto::
          default_instance(),
      &hmm::SettingScheme::default_instance(),
      &hmm::DataIdList::default_instance(),
      &hmm::TokenDictionaryDataSetting::default_instance(),
      &hmm::DictionaryDataSetting::default_instance(),
      &hmm::VersionSetting::default_instance(),
      &hmm::PredictionNgramModelDataSetting::default_instance(),
      &hmm::PredictionLstmModelDataSetting::default_instance(),
      &hmm::RerankLstmModelDataSetting::default_instance(),
      &hmm::ContextModelSetting::default_instance(),
      &hmm::GenerationModelSetting::default_instance(),
      &hmm::MutableDictionaryAccessorSetting::default_instance(),
      &hmm::KeyboardLayoutSetting::default_instance(),
      &hmm::TouchSpatialDecoderSetting::default_instance(),
      &hmm::GestureLstmModelSetting::default_instance(),
      &hmm::StringInputLstmModelSetting::default_instance(),
      &hmm::Seq2SeqInputDecoderSetting::default_instance(),
      &::i18n_input::engine::gesture::proto::Config::default_instance(),
      &hmm::DictionaryBasedLexiconConfig::default_instance(),
      &hmm::RuntimeStatus::default_instance(),
      &::i18n_input::engine::lib::viterbi::proto::ViterbiRuntimeStatus::
          default_instance(),
  };
  return *kTypes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The runtime logs every full parse that misses a required field.
  static const bool kQuiet = (google::protobuf::SetLogHandler(nullptr), true);
  (void)kQuiet;
  lw_fuzz::FuzzInput input(data, size);
  const std::vector<const MessageLite*>& types = InputEngineMessageTypes();
  const MessageLite& prototype = *types[input.Byte() % types.size()];
  const std::string bytes(input.TakeRest());

  std::unique_ptr<MessageLite> partial(prototype.New());
  const bool parsed =
      ParseAndCheckRoundTrip(bytes, partial.get(), /*partial=*/true);
  std::unique_ptr<MessageLite> full(prototype.New());
  CHECK_EQ(full->ParseFromString(bytes), parsed && partial->IsInitialized())
      << prototype.GetTypeName();
  if (!parsed) return 0;

  std::unique_ptr<MessageLite> copy(prototype.New());
  copy->CheckTypeAndMergeFrom(*partial);
  CHECK(SerializeDeterministically(*copy) ==
        SerializeDeterministically(*partial))
      << prototype.GetTypeName();
  return 0;
}
