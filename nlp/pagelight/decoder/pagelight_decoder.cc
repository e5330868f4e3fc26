#include "nlp/pagelight/decoder/pagelight_decoder.h"

#include <utility>

#include "absl/base/const_init.h"
#include "absl/status/status.h"
#include "absl/synchronization/mutex.h"

namespace {

absl::Mutex seam_mutex(absl::kConstInit);

DecoderOptionsParser* options_parser ABSL_GUARDED_BY(seam_mutex) = nullptr;
PagelightDecoderFactory* decoder_factory ABSL_GUARDED_BY(seam_mutex) = nullptr;

}  // namespace

DecoderOptions::DecoderOptions(absl::string_view data, bool* ok) {
  *ok = ParseDecoderOptions(data, this).ok();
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
