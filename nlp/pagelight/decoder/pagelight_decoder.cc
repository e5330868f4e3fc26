#include "nlp/pagelight/decoder/pagelight_decoder.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <utility>

#include "absl/base/const_init.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/synchronization/mutex.h"
#include "nlp/corvin/base/registerer.h"
#include "nlp/common/internal/wordid_simple_fingerprint_map.h"
#include "nlp/corvin/mt/chart.h"
#include "nlp/corvin/mt/decoder.h"
#include "nlp/corvin/mt/feature_function.h"
#include "nlp/corvin/mt/phrase_tablet.h"
#include "nlp/corvin/nlp/config.h"
#include "nlp/pagelight/decoder/decoder_options.pb.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "nlp/prodlm/internal/offline_lm_approx_map.h"
#include "nlp/prodlm/internal/prodlm_metadata.pb.h"
#include "util/ztl/map_util.h"

namespace {

absl::Mutex seam_mutex(absl::kConstInit);

DecoderOptionsParser* options_parser ABSL_GUARDED_BY(seam_mutex) = nullptr;
PagelightDecoderFactory* decoder_factory ABSL_GUARDED_BY(seam_mutex) = nullptr;

// The real options parser is there as soon as the library is linked.
const bool options_parser_registered = [] {
  RegisterDecoderOptionsParser(ParseDecoderOptionsSegment);
  return true;
}();

using FeatureFunctionRegistration =
    corvin::base::RegistererWrapper<corvin_mt::FeatureFunctionRegisterer>;
template <typename T>
using FeatureFunctionClass =
    corvin::base::ClassRegisterer<corvin_mt::FeatureFunction, T,
                                  corvin_mt::FFSpec_FF>;

const FeatureFunctionRegistration offline_cdefault_registration(
    "OfflineCDefault", "OFFLINE_CDEFAULT",
    "nlp/pagelight/decoder/pagelight_decoder", 0,
    &FeatureFunctionClass<corvin_mt::OfflineCDefault>::Create);
const FeatureFunctionRegistration offline_phrase_registration(
    "OfflinePhrase", "OFFLINE_PHRASE",
    "nlp/pagelight/decoder/pagelight_decoder", 0,
    &FeatureFunctionClass<corvin_mt::OfflinePhrase>::Create);

// The decoders of package data are made through the seam from the start.
const bool decoder_factory_registered = [] {
  RegisterPagelightDecoderFactory(&PagelightDecoder::Create);
  return true;
}();

constexpr double kCopyThroughWeight = -100.0;
// Positions and the distortion state hold 16 bits.
constexpr size_t kMaxSearchTokens = 32767;
constexpr int kMaxLoggedItems = 100;

// The blank-separated words of `text` into `*words`, whose strings keep
// their memory: a sentence's phrases are read word by word into the same
// few strings.
void AssignWordsAtBlanks(absl::string_view text, std::vector<std::string>* words) {
  size_t count = 0;
  for (absl::string_view word : absl::StrSplit(text, ' ', absl::SkipEmpty())) {
    if (count == words->size()) words->emplace_back();
    (*words)[count++].assign(word.data(), word.size());
  }
  words->resize(count);
}

// Items separated by blanks, cut off after 100 with " ...".
template <typename Container, typename Format>
std::string LogList(const Container& items, Format format) {
  std::string out;
  int count = 0;
  for (const auto& item : items) {
    if (count > 0) out += ' ';
    if (count++ == kMaxLoggedItems) {
      out += "...";
      break;
    }
    format(&out, item);
  }
  return out;
}

absl::Status CheckWeight(absl::string_view name, float weight) {
  if (std::isfinite(weight)) return absl::OkStatus();
  return absl::InvalidArgumentError(
      absl::StrCat(name, " ", weight, " is not finite"));
}

void AddModeOptions(const pagelight::DecoderModeOptions& message,
                    DecoderModeOptions* out) {
  out->pt_weight = message.pt_weight();
  out->lm_weight.insert(out->lm_weight.end(), message.lm_weight().begin(),
                        message.lm_weight().end());
  out->monotone_weight = message.monotone_weight();
  out->ngram_order = message.ngram_order();
  out->jump_width = message.jump_width();
  out->beamsize_cardinality = message.beamsize_cardinality();
  out->beamsize_coverage = message.beamsize_coverage();
  out->preproc_todo = message.preproc_todo();
  out->option_flag = message.option_flag();
}

}  // namespace

DecoderOptions::DecoderOptions(absl::string_view segment) {
  CHECK(ParseFromString(segment));
}

DecoderOptions::DecoderOptions(absl::string_view segment, bool* ok) {
  *ok = ParseDecoderOptions(segment, this).ok();
  if (!*ok) mode_options.clear();
}

bool DecoderOptions::ParseFromString(absl::string_view segment) {
  const size_t colon = segment.find(':');
  const absl::string_view head = segment.substr(0, colon);
  const absl::string_view rest = colon == absl::string_view::npos
                                     ? absl::string_view()
                                     : segment.substr(colon + 1);
  int32_t length = 0;
  if (!absl::SimpleAtoi(head, &length)) {
    LOG(INFO) << "Could not parse number from '" << head << "'";
    return false;
  }
  // A length outside the bytes after the colon is refused rather than read
  // past the segment's end.
  pagelight::DecoderOptions message;
  if (length < 0 || static_cast<size_t>(length) > rest.size() ||
      !message.ParseFromArray(rest.data(), length)) {
    LOG(INFO) << "Could not parse proto buffer.";
    return false;
  }
  source_language = static_cast<i18n::languages::Language>(message.src_lang());
  target_language = static_cast<i18n::languages::Language>(message.trg_lang());
  for (const pagelight::DecoderModeOptions& entry : message.mode_options()) {
    AddModeOptions(entry, &mode_options[entry.mode()]);
  }
  return true;
}

std::ostream& operator<<(std::ostream& out, const DecoderOptions& options) {
  out << "src_lang: " << static_cast<int>(options.source_language) << "\n"
      << "trg_lang: " << static_cast<int>(options.target_language) << "\n";
  for (const auto& [mode, mode_options] : options.mode_options) {
    const char* name = mode == pagelight::CAMERA ? "CAMERA"
                       : mode == pagelight::TEXT ? "TEXT"
                                                 : "SPEECH";
    out << "Mode: " << name << "\n" << mode_options;
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const DecoderModeOptions& options) {
  out << "pt_weight: " << options.pt_weight << "\n";
  for (float weight : options.lm_weight) out << "lm_weight: " << weight << " ";
  out << "monotone_weight: " << options.monotone_weight << "\n"
      << "jump_width: " << options.jump_width << "\n"
      << "beamsize_cardinality: " << options.beamsize_cardinality << "\n"
      << "beamsize_coverage: " << options.beamsize_coverage << "\n"
      << "preproc_todo: " << options.preproc_todo << "\n";
  return out;
}

absl::Status ParseDecoderOptionsSegment(absl::string_view data,
                                        DecoderOptions* out) {
  if (!out->ParseFromString(data)) {
    return absl::InvalidArgumentError("decoder options do not parse");
  }
  return absl::OkStatus();
}

void RegisterDecoderOptionsParser(DecoderOptionsParser parser) {
  absl::MutexLock lock(&seam_mutex);
  delete options_parser;
  options_parser = new DecoderOptionsParser(std::move(parser));
}

absl::Status ParseDecoderOptions(absl::string_view data, DecoderOptions* out) {
  DecoderOptionsParser parser;
  {
    absl::MutexLock lock(&seam_mutex);
    if (options_parser != nullptr) parser = *options_parser;
  }
  if (!parser) {
    return absl::FailedPreconditionError(
        "no phrase-based decoder options parser is registered");
  }
  return parser(data, out);
}

void RegisterPagelightDecoderFactory(PagelightDecoderFactory factory) {
  absl::MutexLock lock(&seam_mutex);
  delete decoder_factory;
  decoder_factory = new PagelightDecoderFactory(std::move(factory));
}

absl::StatusOr<std::unique_ptr<PagelightDecoder>> CreatePagelightDecoder(
    const DecoderOptions& options) {
  PagelightDecoderFactory factory;
  {
    absl::MutexLock lock(&seam_mutex);
    if (decoder_factory != nullptr) factory = *decoder_factory;
  }
  if (!factory) {
    return absl::FailedPreconditionError(
        "no phrase-based decoder is registered");
  }
  return factory(options);
}

absl::Status PagelightDecoder::CheckOptions(const DecoderOptions& options) {
  const auto text = options.mode_options.find(pagelight::TEXT);
  if (text == options.mode_options.end()) {
    return absl::InvalidArgumentError(absl::StrCat(
        "it != m.end(): Map key not found: ", static_cast<int>(pagelight::TEXT)));
  }
  const DecoderModeOptions& mode = text->second;
  constexpr uint32_t kMaxInt32 = std::numeric_limits<int32_t>::max();
  if (mode.beamsize_cardinality == 0 || mode.beamsize_cardinality > kMaxInt32) {
    return absl::InvalidArgumentError(
        absl::StrCat("0 < config.beamsize_cardinality(): beam size ",
                     mode.beamsize_cardinality, " is not a positive int32"));
  }
  if (mode.beamsize_coverage == 0 || mode.beamsize_coverage > kMaxInt32) {
    return absl::InvalidArgumentError(
        absl::StrCat("0 < config.beamsize_coverage(): beam size ",
                     mode.beamsize_coverage, " is not a positive int32"));
  }
  if (mode.jump_width > kMaxInt32) {
    return absl::InvalidArgumentError(
        absl::StrCat("0 <= config.max_jump_width(): jump width ",
                     mode.jump_width, " is not a non-negative int32"));
  }
  absl::Status status = CheckWeight("pt_weight", mode.pt_weight);
  if (status.ok() && mode.monotone_weight != 0.0f) {
    status = CheckWeight("monotone_weight", mode.monotone_weight);
  }
  if (!status.ok() || options.lm == nullptr) return status;

  for (float weight : mode.lm_weight) {
    status.Update(CheckWeight("lm_weight", weight));
  }
  if (!status.ok()) return status;
  constexpr int kLmValues = 3;
  if (mode.lm_weight.size() != kLmValues) {
    return absl::InvalidArgumentError(absl::StrCat(
        "ff_pb.weights_size() == ff.value_size: the language model needs ",
        kLmValues, " lm_weight entries, not ", mode.lm_weight.size()));
  }
  const ProdLMMetaData& metadata = options.lm->metadata();
  if (mode.ngram_order < 1 || mode.ngram_order > metadata.maxorder()) {
    return absl::InvalidArgumentError(absl::StrCat(
        "spec.ngram_order() <= max_order: ngram_order ", mode.ngram_order,
        " is outside 1 to the model's maxorder ", metadata.maxorder()));
  }
  if (!metadata.has_fingerprint_vocabinfo()) {
    return absl::InvalidArgumentError(
        "metadata.has_fingerprint_vocabinfo(): the language model has no "
        "word-id configuration");
  }
  WordIdSimpleFingerprintMap word_ids;
  if (!word_ids.Initialize(metadata.fingerprint_vocabinfo())) {
    // Initialize has logged why.
    return absl::InvalidArgumentError(
        "WordIdSimpleFingerprintMap::Initialize refuses the model's "
        "fingerprint_vocabinfo");
  }
  return absl::OkStatus();
}

absl::StatusOr<std::unique_ptr<PagelightDecoder>> PagelightDecoder::Create(
    const DecoderOptions& options) {
  absl::Status status = CheckOptions(options);
  if (!status.ok()) return status;
  return std::make_unique<PagelightDecoder>(options);
}

PagelightDecoder::PagelightDecoder() = default;

PagelightDecoder::PagelightDecoder(const DecoderOptions& options) {
  options_.source_language = options.source_language;
  options_.target_language = options.target_language;
  options_.lm = options.lm;
  options_.mode_options = options.mode_options;
  mode_ = pagelight::TEXT;
  VLOG(1) << options_;
  mode_options_ = &ztl::FindOrDie(options_.mode_options, mode_);
  InitDecoder();
}

PagelightDecoder::~PagelightDecoder() = default;

void PagelightDecoder::InitDecoder() {
  OfflineDecoderBase::InitDecoder();
  const DecoderModeOptions& mode = *mode_options_;
  language_pair_.emplace(options_.source_language, options_.target_language);
  corvin_mt::DecoderSpec spec;
  spec.mutable_ff_spec();
  corvin_mt::DecoderSpec::Config* config = spec.add_configs();
  config->set_label(language_pair_->label());
  config->set_max_jump_width(static_cast<int32_t>(mode.jump_width));
  config->set_beamsize_cardinality(
      static_cast<int32_t>(mode.beamsize_cardinality));
  config->set_beamsize_coverage(static_cast<int32_t>(mode.beamsize_coverage));
  config->set_single_best_decoding_only(true);

  // Name order puts the copy-through feature first.
  const std::map<std::string, float> phrase_features = {
      {"OFFLINE_CDEFAULT", kCopyThroughWeight},
      {"OFFLINE_PHRASE", mode.pt_weight}};
  const bool with_lm = options_.lm != nullptr;
  const bool with_distortion = mode.monotone_weight != 0.0f;
  feature_messages_.clear();
  num_features_ = 2 + (with_lm ? static_cast<int32_t>(mode.lm_weight.size()) : 0) +
                  (with_distortion ? 1 : 0);
  weights_ = corvin_base::HybridVectorT<unsigned long long, double>(
      static_cast<size_t>(num_features_));

  int32_t weight_idx = 0;
  const auto add_feature = [&](const std::string& alias,
                               const std::vector<float>& weights) {
    corvin_mt::FFSpec_FF* function = spec.mutable_ff_spec()->add_ffs();
    function->set_name(alias);
    corvin_mt::FFSpec_FF_Config* function_config = function->add_configs();
    function_config->set_label(language_pair_->label());
    corvin_mt::FF message;
    message.set_name(alias);
    for (float weight : weights) {
      function_config->add_weights(weight);
      message.add_weights(weight);
      weights_.mutable_dense()[weight_idx++] = weight;
    }
    *config->add_ffs() = message;
    feature_messages_.push_back(std::move(message));
    return function_config;
  };
  for (const auto& [alias, weight] : phrase_features) {
    add_feature(alias, {weight});
  }
  if (with_lm) {
    corvin_mt::FFOfflineLmSpec* lm_spec =
        add_feature("OFFLINE_LM", mode.lm_weight)
            ->MutableExtension(corvin_mt::ff_offline_lm_spec);
    const OfflineLMApproxMap* lm = options_.lm;
    lm_spec->set_lm_pointer(
        std::string(reinterpret_cast<const char*>(&lm), sizeof(lm)));
    lm_spec->set_ngram_order(static_cast<uint32_t>(mode.ngram_order));
  }
  if (with_distortion) add_feature("OFFLINE_DISTORTION", {mode.monotone_weight});
  CHECK(weight_idx == num_features_);
  decoder_ = std::make_unique<corvin_mt::Decoder>(spec);
  chart_ = std::make_unique<corvin_mt::Chart>(corvin_mt::ChartSpec());
}

std::vector<TranslationEntry> PagelightDecoder::WordByWord(
    const std::vector<std::pair<int, std::string>>& tokens) const {
  std::vector<TranslationEntry> entries;
  entries.reserve(tokens.size());
  for (const auto& [position, text] : tokens) {
    entries.push_back({static_cast<int16_t>(position), 1, text});
  }
  return entries;
}

std::vector<TranslationEntry> PagelightDecoder::EntriesFromTraceback(
    const std::vector<std::pair<std::string, int16_t>>& traceback) {
  std::vector<TranslationEntry> entries;
  if (traceback.size() < 3) return entries;
  int16_t start = 0;
  for (size_t i = 1; i + 1 < traceback.size(); ++i) {
    entries.push_back({start, traceback[i].second, traceback[i].first});
    start = static_cast<int16_t>(start + traceback[i].second);
  }
  return entries;
}

std::vector<TranslationEntry> PagelightDecoder::Decode2(
    const std::vector<std::pair<int, std::string>>& tokens,
    const PhraseTable& phrases, bool word_by_word) {
  if (phrases.empty() || word_by_word) return WordByWord(tokens);
  if (tokens.size() > kMaxSearchTokens) {
    LOG(WARNING) << "A sentence of " << tokens.size()
                 << " tokens is too long to decode: its tokens are copied "
                    "through untranslated.";
    return WordByWord(tokens);
  }
  VLOG(1) << "Input: "
          << LogList(tokens, [](std::string* out, const auto& token) {
               absl::StrAppend(out, "(", token.first, ", ", token.second, ")");
             });
  VLOG(1) << "Phrases: "
          << LogList(phrases, [](std::string* out, const auto& entry) {
               absl::StrAppend(out, "(", entry.first, ", ");
               for (const DecoderTargetAndCost& candidate : entry.second) {
                 absl::StrAppend(out, "[", candidate.cost, "] ",
                                 candidate.target);
               }
               out->append(")");
             });
  std::vector<absl::string_view> words;
  words.reserve(tokens.size());
  for (const auto& token : tokens) words.push_back(token.second);
  const std::string text = absl::StrJoin(words, " ");
  VLOG(1) << text;
  // The last sentence's segment, refilled, lends this one its memory.
  nlp::Segment segment = chart_->TakeSegment();
  nlp::PreprocUtilities::ConvertTextToSegment(text, &segment, false, false);
  // The language pair was read once; the segment moves into the tablet.
  corvin_mt::PhraseTablet tablet(*language_pair_, text, std::move(segment),
                                 feature_messages_);

  corvin_mt::TrgPhrase scratch;
  scratch.ffs = corvin_base::HybridVectorT<unsigned long long, double>(
      static_cast<size_t>(num_features_));
  corvin_mt::SrcPhrase source_phrase;
  for (const auto& [source, candidates] : phrases) {
    AssignWordsAtBlanks(source, &source_phrase.words);
    // A key of blanks only matches no stretch of the sentence.
    if (source_phrase.words.empty()) continue;
    corvin_mt::PhraseOptions& options = tablet[source_phrase];
    for (const DecoderTargetAndCost& candidate : candidates) {
      AssignWordsAtBlanks(candidate.target, &scratch.words);
      scratch.ffs.mutable_dense()[1] = static_cast<double>(candidate.cost);
      const double score = scratch.ffs.DotProduct(weights_);
      // The first of equal targets stays; a later one copies nothing.
      options.try_emplace(scratch, static_cast<float>(score));
    }
  }

  scratch.ffs = corvin_base::HybridVectorT<unsigned long long, double>(
      static_cast<size_t>(num_features_));
  scratch.ffs.mutable_dense()[0] = 1.0;
  const float copy_score = static_cast<float>(scratch.ffs.DotProduct(weights_));
  for (absl::string_view word : words) {
    if (phrases.count(std::string(word)) > 0) continue;
    scratch.words = {std::string(word)};
    tablet[corvin_mt::SrcPhrase{scratch.words}][scratch] = copy_score;
  }
  VLOG(1) << tablet.ToString();

  // The chart of the last sentence gives way to this one's.
  chart_->Reset(std::move(tablet));
  decoder_->Reset(*chart_, nullptr);
  decoder_->Decode();
  const std::vector<corvin_mt::Decoder::Phrase> traceback =
      decoder_->Traceback();
  if (traceback.empty()) {
    LOG(WARNING) << "No complete translation of \"" << text
                 << "\"; its tokens are copied through untranslated.";
    return WordByWord(tokens);
  }
  std::vector<TranslationEntry> entries = EntriesFromTraceback(traceback);
  VLOG(1) << "RESULT: "
          << LogList(entries, [](std::string* out, const TranslationEntry& e) {
               absl::StrAppend(out, e.src_start, ",", e.src_length, ": ",
                               e.target);
             });
  return entries;
}

std::vector<TranslationEntry> PagelightDecoder::Decode(
    const std::vector<std::pair<int, std::string>>& tokens,
    const PhraseStringTable& phrases) {
  PhraseTable converted;
  for (const auto& [source, targets] : phrases) {
    const float cost =
        source.find(' ') == std::string::npos ? 65536.0f : 32768.0f;
    auto& candidates = converted[source];
    for (const std::string& target : targets) {
      candidates.insert({target, cost});
    }
  }
  return Decode2(tokens, converted, false);
}

const DecoderModeOptions& PagelightDecoder::GetModeOptions() const {
  return *mode_options_;
}

const DecoderOptions& PagelightDecoder::GetOptions() const { return options_; }
