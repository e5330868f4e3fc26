#include "nlp/pagelight/decoder/pagelight_decoder.h"

#include <cstdint>
#include <ostream>
#include <utility>

#include "absl/base/const_init.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/numbers.h"
#include "absl/synchronization/mutex.h"
#include "nlp/corvin/base/registerer.h"
#include "nlp/corvin/mt/feature_function.h"
#include "nlp/pagelight/decoder/decoder_options.pb.h"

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
