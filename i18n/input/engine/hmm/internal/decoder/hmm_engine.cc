#include "i18n/input/engine/hmm/internal/decoder/hmm_engine.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "absl/log/log.h"
#include "absl/strings/str_format.h"
#include "absl/strings/str_split.h"
#include "i18n/input/engine/hmm/internal/decoder/candidate.h"
#include "i18n/input/engine/hmm/internal/decoder/candidate_list.h"
#include "i18n/input/engine/hmm/internal/decoder/composition_manager.h"
#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"
#include "i18n/input/engine/hmm/internal/decoder/input_decoder.h"
#include "i18n/input/engine/hmm/internal/decoder/ngram_viterbi_decoder_delegate.h"
#include "i18n/input/engine/hmm/internal/decoder/prediction_candidate_list.h"
#include "i18n/input/engine/hmm/internal/decoder/segment.h"
#include "i18n/input/engine/hmm/internal/decoder/sensitive_word_filter.h"
#include "i18n/input/engine/hmm/internal/decoder/separator_manager.h"
#include "i18n/input/engine/hmm/internal/decoder/state_compatible_filter.h"
#include "i18n/input/engine/hmm/internal/decoder/state_decoder.h"
#include "i18n/input/engine/hmm/internal/decoder/state_selection_manager.h"
#include "i18n/input/engine/hmm/internal/decoder/token.h"
#include "i18n/input/engine/hmm/internal/decoder/token_candidate_list.h"
#include "i18n/input/engine/hmm/internal/decoder/token_decoder_base.h"
#include "i18n/input/engine/hmm/internal/decoder/token_selection_manager.h"
#include "i18n/input/engine/hmm/internal/decoder/touch_spatial_decoder.h"
#include "i18n/input/engine/hmm/internal/decoder/viterbi_decoder.h"
#include "i18n/input/engine/hmm/internal/decoder/zevozara_data_model_interface.h"
#include "i18n/input/engine/hmm/internal/storage/annotation_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/bloom_filter_blacklist.h"
#include "i18n/input/engine/hmm/internal/storage/data_manager.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/generation_model.h"
#include "i18n/input/engine/hmm/internal/storage/language_model_reader_base.h"
#include "i18n/input/engine/hmm/internal/storage/lstm_model.h"
#include "i18n/input/engine/hmm/internal/storage/polyphone_word_dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/setting_manager.h"
#include "i18n/input/engine/hmm/internal/storage/setting_utils.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_manager.h"
#include "i18n/input/engine/hmm/internal/storage/token_expander_manager.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_from_start_recorder.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_to_end_recorder.h"
#include "i18n/input/engine/hmm/proto/data_setting.pb.h"
#include "i18n/input/engine/hmm/proto/runtime_status.pb.h"
#include "i18n/input/engine/hmm/proto/token_feature_type.pb.h"
#include "i18n/input/engine/hmm/public/input_normalizer_interface.h"
#include "i18n/input/engine/lib/internal/string_utils.h"
#include "i18n/utf8/encodingutils.h"
#include "keyboard/decoder/touch.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using Range = lib::lattice::Range;

constexpr Range kRefusedRange = {-1, -1};
constexpr int kSettingTypeCount =
    sizeof(kHmmEngineSettingTypes) / sizeof(kHmmEngineSettingTypes[0]);
}  // namespace

HmmEngine::HmmEngine(const std::string& engine_id, const std::string& user_id,
                     DataManager* data_manager,
                     SettingManager* setting_manager)
    : engine_id_(engine_id),
      data_manager_(data_manager),
      setting_client_(setting_manager, engine_id, user_id,
                      kHmmEngineSettingTypes, kSettingTypeCount, this),
      token_dictionary_manager_(std::make_unique<TokenDictionaryManager>(
          data_manager, setting_manager, engine_id, user_id, false)),
      forward_token_dictionary_manager_(
          std::make_unique<TokenDictionaryManager>(
              data_manager, setting_manager, engine_id, user_id, true)),
      token_expander_manager_(std::make_unique<TokenExpanderManager>(
          data_manager, setting_manager, engine_id, user_id)),
      prediction_lstm_model_(std::make_unique<PredictionLstmModel>(
          data_manager, setting_manager, engine_id, user_id)),
      rerank_lstm_model_(std::make_unique<RerankLstmModel>(
          data_manager, setting_manager, engine_id, user_id)),
      input_decoder_(std::make_unique<InputDecoder>()),
      separator_manager_(std::make_unique<SeparatorManager>()),
      input_best_path_recorder_(
          std::make_unique<LatticeBestPathToEndRecorder>()),
      token_best_path_recorder_(
          std::make_unique<LatticeBestPathToEndRecorder>()),
      decoding_generation_model_(std::make_unique<GenerationModel>(
          data_manager, setting_manager, engine_id, user_id,
          proto::DECODING_DICTIONARY_DATA_SETTING)),
      state_from_start_recorder_(
          std::make_unique<LatticeBestPathFromStartRecorder>()),
      state_to_end_recorder_(std::make_unique<LatticeBestPathToEndRecorder>()),
      ngram_delegate_(std::make_unique<NGramViterbiDecoderDelegate>()),
      viterbi_decoder_(std::make_unique<ViterbiDecoder>()),
      prediction_generation_model_(std::make_unique<GenerationModel>(
          data_manager, setting_manager, engine_id, user_id,
          proto::PREDICTION_DICTIONARY_DATA_SETTING)),
      token_score_provider_(
          std::make_unique<CompositionFirstTokenScoreProvider>()),
      sensitive_word_filter_(std::make_unique<SensitiveWordFilter>(
          &input_decoder_->input_lattice(), viterbi_decoder_.get(),
          prediction_generation_model_.get(), separator_manager_.get())),
      prediction_candidate_list_(std::make_unique<PredictionCandidateList>(
          input_decoder_->input_lattice(), viterbi_decoder_.get(),
          prediction_generation_model_.get(), separator_manager_.get(),
          state_from_start_recorder_.get(), sensitive_word_filter_.get())),
      touch_spatial_decoder_(std::make_unique<TouchSpatialDecoder>(
          engine_id, user_id, setting_manager)) {}

HmmEngine::~HmmEngine() = default;

void HmmEngine::Initialize() { RefreshData(); }

// ---------------------------------------------------------------------------
// Settings and data.

void HmmEngine::RefreshData() {
  Reset();
  setting_client_.RefreshSetting();
  if (!initialized_) {
    LOG(ERROR) << "Engine not initialized. Check whether decoder settings are "
                  "specified completely.";
    return;
  }
  if (token_dictionary_manager_->RefreshData()) {
    token_decoder_->SetTokenDictionary(token_dictionary_manager_.get());
    state_decoder_->SetTokenDictionary(token_dictionary_manager_.get());
  }
  if (forward_token_dictionary_manager_->RefreshData()) {
    token_decoder_->SetForwardOrderTokenDictionary(
        forward_token_dictionary_manager_.get());
  }
  if (prediction_lstm_model_->RefreshData()) {
    prediction_candidate_list_->set_lstm_model(
        prediction_lstm_model_.get(),
        prediction_lstm_model_->min_lstm_context_words(),
        prediction_lstm_model_->min_prediction_score());
  }
  if (rerank_lstm_model_->RefreshData()) {
    candidate_list_->set_rerank_model(rerank_lstm_model_.get());
  }
  RefreshLanguageModels();
  if (token_language_model_ != nullptr) {
    token_decoder_->SetTokenLanguageModel(token_language_model_.get());
  }
  if (IsObsolete(zevozara_)) {
    if (const std::string* setting =
            setting_client_.GetSetting(proto::ZEVOZARA_DATA_SETTING)) {
      ReloadZevozara(*setting);
    }
  }
  if (IsObsolete(blacklist_)) {
    if (const std::string* setting =
            setting_client_.GetSetting(proto::BLACKLIST_DATA_SETTING)) {
      ReloadBlacklist(*setting);
    }
  }
  token_expander_manager_->RefreshData();
  token_decoder_->SetTokenExpanderManager(token_expander_manager_.get());
  decoding_generation_model_->RefreshData();
  prediction_generation_model_->RefreshData();
  state_decoder_->SetGenerationModel(decoding_generation_model_.get());
  ReloadCandidateLimitSetting();
  touch_spatial_decoder_->RefreshData();
}

void HmmEngine::RefreshLanguageModels() {
  if (decoder_setting_.viterbi_nodes_per_vertex() != 0 &&
      IsObsolete(language_model_)) {
    const std::string* setting =
        setting_client_.GetSetting(proto::LANGUAGE_MODEL_DATA_SETTING);
    if (setting == nullptr) {
      LOG(ERROR) << "Unable to get language model data setting";
    } else {
      ReloadLanguageModel(*setting);
    }
  }
  if (IsObsolete(prediction_language_model_)) {
    if (const std::string* setting = setting_client_.GetSetting(
            proto::PREDICTION_LANGUAGE_MODEL_DATA_SETTING)) {
      ReloadPredictionLanguageModel(*setting);
    }
    if (IsObsolete(prediction_language_model_)) {
      if (const std::string* setting = setting_client_.GetSetting(
              proto::PREDICTION_NGRAM_MODEL_DATA_SETTING)) {
        ReloadPredictionNgramModel(*setting);
      }
    }
  }
  if (IsObsolete(token_language_model_)) {
    if (const std::string* setting = setting_client_.GetSetting(
            proto::TOKEN_LANGUAGE_MODEL_DATA_SETTING)) {
      ReloadTokenLanguageModel(*setting);
    }
  }
}

void HmmEngine::ResetUserId(const std::string& user_id) {
  token_expander_manager_->ResetUserId(user_id);
  decoding_generation_model_->ResetUserId(user_id);
  prediction_generation_model_->ResetUserId(user_id);
  setting_client_.ResetUserId(user_id);
  RefreshData();
}

void HmmEngine::OnSettingChanged(proto::SettingType type,
                                 const std::string& setting) {
  switch (type) {
    case proto::LANGUAGE_MODEL_DATA_SETTING:
      ReloadLanguageModel(setting);
      break;
    case proto::ZEVOZARA_DATA_SETTING:
      ReloadZevozara(setting);
      break;
    case proto::DECODER_SETTING:
      ResetDecoderSetting(setting);
      break;
    case proto::PREDICTION_LANGUAGE_MODEL_DATA_SETTING:
      ReloadPredictionLanguageModel(setting);
      break;
    case proto::EMOJI_DICTIONARY_DATA_SETTING:
      ReloadEmojiDictionary(setting);
      break;
    case proto::BLACKLIST_DATA_SETTING:
      ReloadBlacklist(setting);
      break;
    case proto::TOKEN_LANGUAGE_MODEL_DATA_SETTING:
      ReloadTokenLanguageModel(setting);
      break;
    case proto::ANNOTATION_DICTIONARY_DATA_SETTING:
      ReloadAnnotationDictionary(setting);
      break;
    case proto::PREDICTION_NGRAM_MODEL_DATA_SETTING:
      ReloadPredictionNgramModel(setting);
      break;
    default:
      break;
  }
}

template <typename Model>
void HmmEngine::ReloadModel(const std::string& setting,
                            const std::string& error,
                            ModelPtr<Model>* model) {
  std::vector<std::string> ids;
  if (!setting_utils::ParseDataIds(setting, &ids)) LOG(ERROR) << error;
  // The ids read so far still apply: none drops the model.
  *model = ids.empty()
               ? ModelPtr<Model>()
               : ModelPtr<Model>(data_manager_->RefAndGetDataModel(ids[0]),
                                 ids[0]);
}

template <typename Model>
bool HmmEngine::IsObsolete(const ModelPtr<Model>& model) {
  // The engine's reference is the last one: the data manager let it go.
  return model.handle() == nullptr || model.handle()->refcount() == 1;
}

void HmmEngine::ReloadLanguageModel(const std::string& setting) {
  if (decoder_setting_.viterbi_nodes_per_vertex() == 0) return;
  ReloadModel(setting, "Parsing language model setting failed.",
              &language_model_);
  ngram_delegate_->SetNGramModelReader(language_model_.get());
  viterbi_decoder_->RefreshData();
}

void HmmEngine::ReloadZevozara(const std::string& setting) {
  ReloadModel(setting, "Parsing zevozara setting failed.", &zevozara_);
  if (candidate_list_ != nullptr) candidate_list_->set_zevozara(zevozara_.get());
}

void HmmEngine::ReloadPredictionLanguageModel(const std::string& setting) {
  ReloadModel(setting, "Parsing prediction language model setting failed.",
              &prediction_language_model_);
  prediction_candidate_list_->set_ngram_model(prediction_language_model_.get(),
                                              0.0f);
  prediction_candidate_list_->Reset();
}

void HmmEngine::ReloadEmojiDictionary(const std::string& setting) {
  ReloadModel(setting, "Parsing emoji dictionary setting failed: " + setting,
              &emoji_dictionary_);
  if (candidate_list_ != nullptr) {
    candidate_list_->set_emoji_dictionary(emoji_dictionary_.get());
  }
  prediction_candidate_list_->set_emoji_dictionary(emoji_dictionary_.get());
}

void HmmEngine::ReloadBlacklist(const std::string& setting) {
  ReloadModel(setting, "Parsing blacklist setting failed.", &blacklist_);
  sensitive_word_filter_->set_blacklist(blacklist_.get());
}

void HmmEngine::ReloadTokenLanguageModel(const std::string& setting) {
  ReloadModel(setting, "Parsing token language model setting failed.",
              &token_language_model_);
}

void HmmEngine::ReloadAnnotationDictionary(const std::string& setting) {
  ReloadModel(setting,
              "Parsing annotation dictionary setting failed: " + setting,
              &annotation_dictionary_);
  if (candidate_list_ != nullptr) {
    candidate_list_->set_annotation_dictionary(annotation_dictionary_.get());
  }
}

void HmmEngine::ReloadPredictionNgramModel(const std::string& setting) {
  proto::PredictionNgramModelDataSetting parsed;
  if (!parsed.ParseFromString(setting)) {
    LOG(ERROR) << "Parsing prediction ngram model data setting failed.";
    parsed.Clear();
  }
  if (parsed.model_data_id_size() == 0) {
    prediction_language_model_ = ModelPtr<LanguageModelReaderBase>();
  } else {
    const std::string& id = parsed.model_data_id(0);
    prediction_language_model_ =
        ModelPtr<LanguageModelReaderBase>(data_manager_->RefAndGetDataModel(id),
                                          id);
  }
  prediction_candidate_list_->set_ngram_model(prediction_language_model_.get(),
                                              parsed.min_prediction_score());
  prediction_candidate_list_->Reset();
}

void HmmEngine::ResetDecoderSetting(const std::string& serialized) {
  proto::DecoderSetting setting;
  if (!setting.ParseFromString(serialized)) {
    LOG(ERROR) << "Parse decoder setting failed.";
    return;
  }
  if (setting.max_input_length() > kLongestInput) {
    LOG(WARNING) << "The decoder setting allows inputs of "
                 << setting.max_input_length() << " steps; the engine takes "
                 << kLongestInput << " at most.";
    setting.set_max_input_length(kLongestInput);
  }
  decoder_setting_.Swap(&setting);
  const proto::DecoderSetting& current = decoder_setting_;
  // Without a chain nothing below has anything to configure; a later
  // decoder setting tries again.
  if (!initialized_ && !InitByDecoderSetting(current)) return;

  input_decoder_->ResetDecoderSetting(current);
  input_best_path_recorder_->ResetMaxInEdgeNum(
      current.max_token_lattice_in_edges());
  token_best_path_recorder_->ResetMaxInEdgeNum(
      current.max_token_lattice_in_edges());
  token_decoder_->ResetDecoderSetting(current.token_decoder_setting());
  state_to_end_recorder_->ResetMaxInEdgeNum(
      current.max_state_lattice_in_edges());

  if (current.has_polyphone_dictionary_data_id()) {
    const std::string& id = current.polyphone_dictionary_data_id();
    polyphone_dictionary_ = ModelPtr<PolyphoneWordDictionaryInterface>(
        data_manager_->RefAndGetDataModel(id), id);
    if (polyphone_dictionary_ != nullptr) {
      polyphone_dictionary_->SetFallbackFactor(
          current.polyphone_fallback_factor());
    }
    std::unique_ptr<ContextualNGramViterbiDecoderDelegate> delegate;
    if (current.use_rt13n_delegate()) {
      delegate = std::make_unique<ContextualRt13nViterbiDecoderDelegate>();
    } else {
      delegate = std::make_unique<ContextualNGramViterbiDecoderDelegate>();
    }
    delegate->SetNGramModelReader(language_model_.get());
    delegate->SetPolyphoneWordDictionary(polyphone_dictionary_.get());
    delegate->SetTokenBuilder(token_builder_.get());
    ngram_delegate_ = std::move(delegate);
  }
  ngram_delegate_->ResetDecoderSetting(current);

  ViterbiDecoder::Options options;
  options.n_best_size = current.viterbi_nodes_per_vertex();
  options.transition_offset = current.state_score_offset();
  options.pruning_beam = current.viterbi_prune_beam();
  options.prune_floor = current.viterbi_prune_keeps_node_count();
  viterbi_decoder_->Initialize(options, ngram_delegate_.get(),
                               current.secondary_viterbi_nodes());

  state_decoder_->ResetDecoderSetting(current);
  state_selection_manager_->ResetMaxInEdgeNum(
      current.max_state_lattice_in_edges());
  candidate_list_->ResetDecoderSetting(current);
  prediction_candidate_list_->ResetDecoderSetting(current);

  input_normalizer_.reset();
  if (!current.token_encoding().empty()) {
    input_normalizer_ = CreateInputNormalizer(current.token_encoding());
    if (input_normalizer_ == nullptr) {
      LOG(ERROR) << "No input normalizer registered as \""
                 << current.token_encoding()
                 << "\"; input is appended as it is.";
    }
  }
  initialized_ = true;
  ReloadNoTokenCandidateLanguageSetting();
  ReloadCandidateSeparatorSetting();
}

bool HmmEngine::InitByDecoderSetting(const proto::DecoderSetting& setting) {
  absl::StatusOr<std::unique_ptr<TokenDecoderBase>> token_decoder =
      CreateTokenDecoder(&input_decoder_->input_lattice(),
                         separator_manager_.get(),
                         input_best_path_recorder_.get(),
                         token_best_path_recorder_.get(),
                         setting.token_decoder_setting());
  if (!token_decoder.ok()) {
    LOG(ERROR) << "Unable to create the token decoder \""
               << setting.token_decoder_setting().token_decoder_name()
               << "\": " << token_decoder.status().message();
    return false;
  }
  token_decoder_ = std::move(*token_decoder);
  const TokenLattice& token_lattice = token_decoder_->token_lattice();
  token_selection_manager_ =
      std::make_unique<TokenSelectionManager>(&token_lattice);
  state_decoder_ = std::make_unique<StateDecoder>(
      token_lattice, decoding_generation_model_.get(),
      prediction_generation_model_.get(), *separator_manager_,
      viterbi_decoder_.get(), *token_selection_manager_,
      state_from_start_recorder_.get(), state_to_end_recorder_.get(),
      token_best_path_recorder_.get());
  state_selection_manager_ = std::make_unique<StateSelectionManager>(
      &state_decoder_->state_lattice());
  state_decoder_->set_state_selection_manager(state_selection_manager_.get());
  token_builder_ = std::make_unique<TokenBuilder>(
      &input_decoder_->input_lattice(), &token_lattice, token_decoder_.get(),
      state_decoder_.get(), token_selection_manager_.get(),
      token_dictionary_manager_.get());
  state_decoder_->set_token_builder(token_builder_.get());
  segment_builder_ = std::make_unique<SegmentBuilder>(
      state_selection_manager_.get(), token_builder_.get());
  state_compatible_filter_ =
      std::make_unique<StateCompatibleFilter>(state_selection_manager_.get());
  candidate_list_ = std::make_unique<CandidateList>(
      &state_decoder_->state_lattice(), state_to_end_recorder_.get(),
      state_compatible_filter_.get(), viterbi_decoder_.get(),
      token_builder_.get(), segment_builder_.get(),
      decoding_generation_model_.get());
  candidate_list_->set_zevozara(zevozara_.get());
  candidate_list_->set_emoji_dictionary(emoji_dictionary_.get());
  candidate_list_->set_annotation_dictionary(annotation_dictionary_.get());
  token_string_provider_ = std::make_unique<TokenStringProvider>(
      *token_decoder_, token_dictionary_manager_.get());
  token_candidate_list_ = std::make_unique<TokenCandidateList>(
      &token_lattice, token_decoder_.get(), token_string_provider_.get(),
      token_best_path_recorder_.get(), token_score_provider_.get());
  composition_manager_ = std::make_unique<CompositionManager>(
      &input_decoder_->input_lattice(), &state_decoder_->state_lattice(),
      viterbi_decoder_.get(), state_selection_manager_.get(),
      segment_builder_.get(), token_score_provider_.get());
  token_decoder_->SetTokenSelectionManager(token_selection_manager_.get());
  token_selection_manager_->SetTokenStringProvider(
      token_string_provider_.get());
  return true;
}

void HmmEngine::ReloadCandidateLimitSetting() {
  candidate_list_->ClearCandidatesCountLimits();
  for (const proto::CandidateLimitByDataSource& limit :
       decoder_setting_.candidate_limit_by_data_source()) {
    const int index =
        decoding_generation_model_->GetDictionaryIndex(limit.data_id());
    if (index >= 0) {
      candidate_list_->AddCandidatesCountLimits(index, limit.limit());
    }
  }
}

void HmmEngine::ReloadCandidateSeparatorSetting() {
  candidate_list_->ClearCandidatesSeparators();
  for (const proto::CandidateSeparatorRule& rule :
       decoder_setting_.candidate_separator_rule()) {
    candidate_list_->AddCandidatesSeparator(
        rule.previous_language(), rule.next_language(), rule.separator());
  }
}

void HmmEngine::ReloadNoTokenCandidateLanguageSetting() {
  token_candidate_list_->SetNoTokenCandidateLanguages(
      {decoder_setting_.no_token_candidate_languages().begin(),
       decoder_setting_.no_token_candidate_languages().end()});
}

// ---------------------------------------------------------------------------
// Input.

int HmmEngine::Append(const std::vector<ScoredInput>& inputs,
                      InputType input_type) {
  if (!initialized_) return -1;
  if (LastInputVertex() >= decoder_setting_.max_input_length() ||
      inputs.empty()) {
    return -1;
  }
  if (input_type == 4) {
    if (inputs.size() != 1) return -1;
    return AppendStr(inputs[0]);
  }
  EndBulkInput();
  const int vertex = input_decoder_->Push(inputs, input_type);
  if (vertex < 0) return -1;
  if (input_mark_ == 0) input_mark_ = vertex;
  DecodeFromInputLattice(vertex);
  return vertex;
}

int HmmEngine::AppendStr(const ScoredInput& input) {
  const bool word_tags = decoder_setting_.use_word_boundary_tags();
  const bool insert_tags =
      word_tags && decoder_setting_.insert_word_boundary_tags();
  const int vertex_count = input_decoder_->input_lattice().vertex_count();
  const int start = vertex_count == 0 ? 1 : vertex_count;
  auto append_one = [this, &input](absl::string_view text) {
    ScoredInput step;
    step.text = std::string(text);
    step.score = input.score;
    step.second_score = input.second_score;
    return Append({step}, 0);
  };
  int reached = 0;
  for (absl::string_view word :
       absl::StrSplit(input.text, ' ', absl::SkipEmpty())) {
    if (!word_tags) {
      SetSeparator(reached, WORD_SEPARATOR);
    } else if (insert_tags) {
      reached = append_one(kBOWToken);
    }
    std::string text(word);
    if (input_normalizer_ != nullptr) {
      std::string normalized = input_normalizer_->NormalizeInput(text);
      if (!normalized.empty()) text = std::move(normalized);
    }
    const char* position = text.c_str();
    const char* const end = position + text.size();
    while (position < end) {
      const char* const next = EncodingUtils::AdvanceOneUTF8Character(position);
      // Appended one character at a time, as typed.
      reached = append_one(absl::string_view(
          position, static_cast<size_t>(std::min(next, end) - position)));
      if (reached == -1) {
        ResetFrom(start);
        break;
      }
      position = next;
    }
    if (insert_tags) reached = append_one(kEOWToken);
  }
  return reached;
}

int HmmEngine::AppendTouchPoint(const keyboard::decoder::TouchPoint& point) {
  if (!initialized_) return -1;
  const std::vector<ScoredInput> inputs =
      touch_spatial_decoder_->GetNearestInputs(point);
  const auto is_space = [](const ScoredInput& input) {
    return input.text == " ";
  };
  const auto space = std::find_if(inputs.begin(), inputs.end(), is_space);
  if (space == inputs.end()) return Append(inputs, 0);

  const int vertex = LastInputVertex();
  if (vertex >= decoder_setting_.max_input_length()) return -1;
  int reached = vertex + 1;
  if (decoder_setting_.use_word_boundary_tags()) {
    ScoredInput end_tag;
    end_tag.text = kEOWToken;
    AddInputEdge(vertex, vertex + 1, end_tag, 0, true, "");
    ScoredInput begin_tag;
    begin_tag.text = kBOWToken;
    begin_tag.score = space->score;
    AddInputEdge(vertex + 1, vertex + 2, begin_tag, 0, true, "");
    reached = vertex + 2;
  }
  const ScoredInput* best = nullptr;
  float best_score = std::numeric_limits<float>::lowest();
  for (const ScoredInput& input : inputs) {
    if (is_space(input) || (best != nullptr && input.score <= best_score)) {
      continue;
    }
    best = &input;
    best_score = input.score;
  }
  for (const ScoredInput& input : inputs) {
    if (is_space(input)) continue;
    AddInputEdge(vertex, reached, input, 0, input.score == best_score,
                 best == nullptr ? std::string() : best->text);
  }
  return reached;
}

int HmmEngine::AddInputEdge(int from, int to, const ScoredInput& input,
                            InputType input_type) {
  if (!initialized_) return -1;
  return AddInputEdge(from, to, input, input_type, true, std::string());
}

int HmmEngine::AddInputEdge(int from, int to, const ScoredInput& input,
                            InputType input_type, bool best,
                            const std::string& best_text) {
  const int reached = input_decoder_->AddInputEdge(
      from, to, input, input_type, best,
      best_text.empty() ? nullptr : &best_text);
  if (reached == -1) return -1;
  EndBulkInput();
  if (input_mark_ == 0 || input_mark_ > reached) input_mark_ = reached;
  DecodeFromInputLattice(reached);
  return reached;
}

HmmEngine::Range HmmEngine::BulkInput(
    const std::vector<ScoredTokenSequence>& sequences, const Range& range) {
  return BulkInputInternal(sequences, range, 1);
}

HmmEngine::Range HmmEngine::BulkInputTargetTokens(
    const std::vector<ScoredTokenSequence>& sequences, const Range& range) {
  return BulkInputInternal(sequences, range, 2);
}

HmmEngine::Range HmmEngine::BulkInputInternal(
    const std::vector<ScoredTokenSequence>& sequences, const Range& range,
    InputType kind) {
  if (!initialized_ ||
      LastInputVertex() >= decoder_setting_.max_input_length() ||
      sequences.empty()) {
    return kRefusedRange;
  }
  const int last = LastInputVertex();
  Range normalized = {Normalize(range.start, last), Normalize(range.end, last)};
  if (normalized.start != bulk_input_start_) EndBulkInput();
  int decode_from = 0;
  if (!input_decoder_->BulkInput(sequences, kind, &normalized,
                                 &decode_from)) {
    return kRefusedRange;
  }
  DecodeFromInputLattice(decode_from);
  bulk_input_start_ = normalized.start;
  return normalized;
}

void HmmEngine::EndBulkInput() {
  if (bulk_input_start_ == -1 || bulk_input_start_ >= LastInputVertex()) {
    return;
  }
  input_decoder_->EndBulkInput();
  CompactLattice({bulk_input_start_, LastInputVertex()});
  bulk_input_start_ = -1;
}

bool HmmEngine::CompactLattice(const Range& range) {
  if (!state_decoder_->Compact(range)) return false;
  // The states of the dead ends inside the range are gone.
  DropStatesFrom(range.start + 1);
  return token_decoder_->Compact(range) && input_decoder_->Compact(range);
}

bool HmmEngine::SetTokenSeparator(int position) {
  return SetSeparator(position, TOKEN_SEPARATOR);
}

bool HmmEngine::RemoveTokenSeparator(int position) {
  return SetSeparator(position, NO_SEPARATOR);
}

bool HmmEngine::HasTokenSeparator(int position) {
  if (!initialized_) return false;
  const int last = LastInputVertex();
  position = Normalize(position, last);
  if (position < 0 || position > last) return false;
  return separator_manager_->separator_at(position) == TOKEN_SEPARATOR;
}

bool HmmEngine::SetSeparator(int position, int level) {
  if (!initialized_) return false;
  const int last = LastInputVertex();
  position = Normalize(position, last);
  if (position < 0 || position > last) return false;
  if (separator_manager_->separator_at(position) == level) return true;
  EndBulkInput();
  separator_manager_->set_separator_at(position,
                                       static_cast<SeparatorLevel>(level));
  DecodeFromInputLattice(position + 1);
  return true;
}

int HmmEngine::GetSeparator(int position) {
  if (!initialized_) return 0;
  return separator_manager_->separator_at(Normalize(position, LastInputVertex()));
}

bool HmmEngine::Delete(const Range& range) {
  if (!initialized_) return false;
  const int last = LastInputVertex();
  const int start = Normalize(range.start, last);
  const int end = Normalize(range.end, last);
  if (start < 0 || start > end || end != last) return false;
  ResetFrom(start + 1);
  const DecodingStateLattice& states = state_decoder_->state_lattice();
  if (start < states.vertex_count() &&
      (states.in_edges(static_cast<int16_t>(start)) == nullptr ||
       states.in_edges(static_cast<int16_t>(start))->empty()) &&
      !decoder_setting_.segment_by_viterbi()) {
    DecodeFromTokenLattice(start);
  }
  EndBulkInput();
  if (decoder_setting_.token_decoding_only()) return true;
  return UpdateDefaultComposition(LastStateVertex());
}

void HmmEngine::Reset() {
  if (!initialized_) return;
  ResetFrom(0);
  decoding_generation_model_->UpdateInterpolationQuota();
  prediction_generation_model_->UpdateInterpolationQuota();
  batch_editing_ = false;
}

void HmmEngine::ResetFrom(int vertex) {
  bulk_input_start_ = -1;
  vertex = std::clamp(vertex, 0, kLastVertex);
  prediction_candidate_list_->Reset();
  composition_manager_->Reset();
  input_decoder_->ResetFrom(vertex);
  separator_manager_->reset_separator_from(vertex);
  input_best_path_recorder_->ResetFrom(vertex);
  token_decoder_->ResetFrom(vertex);
  state_decoder_->ResetFrom(vertex);
  state_from_start_recorder_->ResetFrom(vertex);
  state_to_end_recorder_->ResetFrom(vertex);
  viterbi_decoder_->ResetFrom(vertex);
  candidate_list_->Reset();
  state_compatible_filter_->Reset();
  state_selection_manager_->ResetFrom(static_cast<int16_t>(vertex));
  token_selection_manager_->ResetFrom(static_cast<int16_t>(vertex));
  input_mark_ = std::min(input_mark_, vertex);
  viterbi_mark_ = std::min(viterbi_mark_, input_mark_);
}

void HmmEngine::BeginBatchEditing() { batch_editing_ = true; }

void HmmEngine::EndBatchEditing() {
  batch_editing_ = false;
  if (initialized_) DecodeFromInputLattice(input_mark_);
}

HmmEngine::Range HmmEngine::GetDecodingRange() {
  return {0, initialized_ ? LastInputVertex() : 0};
}

HmmEngine::Range HmmEngine::GetConvertedSegmentsRange() {
  if (!initialized_) return {0, 0};
  return state_selection_manager_->GetSelectedRange();
}

// ---------------------------------------------------------------------------
// Vertices and indices.

int HmmEngine::LastInputVertex() const {
  return input_decoder_->input_lattice().last_vertex();
}

int HmmEngine::LastStateVertex() const {
  return state_decoder_ == nullptr ? 0
                                   : state_decoder_->state_lattice().last_vertex();
}

int HmmEngine::LastTokenVertex() const {
  return token_decoder_ == nullptr ? 0
                                   : token_decoder_->token_lattice().last_vertex();
}

bool HmmEngine::IsValidCandidateIndex(int index) const {
  return candidate_list_ != nullptr && index >= 0 &&
         index < candidate_list_->GetCandidateCount();
}

bool HmmEngine::IsValidPredictionIndex(int index) const {
  return index >= 0 &&
         index < prediction_candidate_list_->GetPredictionCandidateCount();
}

bool HmmEngine::IsValidTokenCandidateIndex(int index) const {
  return token_candidate_list_ != nullptr && index >= 0 &&
         index < token_candidate_list_->GetTokenCandidateCount();
}

bool HmmEngine::StripsWordTags() const {
  return decoder_setting_.use_word_boundary_tags() &&
         decoder_setting_.insert_word_boundary_tags();
}

std::string HmmEngine::StripTags(std::string text) const {
  if (StripsWordTags()) {
    string_utils::StripWordSeparatorTags(kBOWToken, kEOWToken, &text);
  }
  return text;
}

bool HmmEngine::SelectsTokensByString() const {
  return decoder_setting_.enable_least_initial_filter() ||
         decoder_setting_.pinyin_initial_optimization_level() == 1;
}

void HmmEngine::DebugLogScoredInputVector(
    int level, const std::vector<ScoredInput>& inputs) {
  VLOG(level) << ">>>>>>>> Scored Input Vector >>>>>>>>";
  for (size_t i = 0; i < inputs.size(); ++i) {
    VLOG(level) << absl::StrFormat("[%d] %-2s(%8.4f)", static_cast<int>(i),
                                   inputs[i].text, inputs[i].score);
  }
  VLOG(level) << "<<<<<<<< Scored Input Vector <<<<<<<<";
}

void HmmEngine::DebugLogScoredInputSequenceVector(
    int level, const std::vector<ScoredTokenSequence>& sequences) {
  for (const ScoredTokenSequence& sequence : sequences) {
    std::vector<ScoredInput> inputs;
    for (const InputToken& token : sequence.tokens) {
      ScoredInput input;
      input.text = token.text;
      input.score = sequence.score;
      input.second_score = sequence.second_score;
      inputs.push_back(std::move(input));
    }
    DebugLogScoredInputVector(level, inputs);
  }
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
