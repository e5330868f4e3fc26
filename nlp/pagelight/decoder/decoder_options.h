// The phrase-based decoder's options as the package engine keeps them: the
// language pair, the target language model and the options of each process
// mode. Parsing the serialised options is done by the decoder's library, which
// registers its parser at start-up.
#ifndef NLP_PAGELIGHT_DECODER_DECODER_OPTIONS_H_
#define NLP_PAGELIGHT_DECODER_DECODER_OPTIONS_H_

#include <functional>
#include <map>
#include <string>

#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "i18n/languages/internal/languages.h"

class OfflineLMApproxMap;

namespace pagelight {

enum ProcessMode : int {
  CAMERA = 0,
  TEXT = 1,
  SPEECH = 2,
};

}  // namespace pagelight

struct DecoderModeOptions {
  // Colon-separated preprocessing steps of the mode.
  std::string preproc_todo;
};

struct DecoderOptions {
  // No modes and no language model.
  DecoderOptions() = default;
  // Parses "<byte count>:<serialised options>"; *ok tells whether it parsed
  // (false when no parser is registered).
  DecoderOptions(absl::string_view data, bool* ok);

  i18n::languages::Language source_language = i18n::languages::ENGLISH;
  i18n::languages::Language target_language = i18n::languages::ENGLISH;
  OfflineLMApproxMap* lm = nullptr;  // not owned
  std::map<pagelight::ProcessMode, DecoderModeOptions> mode_options;
};

// Seam for the options parser of the decoder's library.
using DecoderOptionsParser =
    std::function<absl::Status(absl::string_view data, DecoderOptions* out)>;
void RegisterDecoderOptionsParser(DecoderOptionsParser parser);
// FailedPrecondition when no parser is registered.
absl::Status ParseDecoderOptions(absl::string_view data, DecoderOptions* out);

#endif  // NLP_PAGELIGHT_DECODER_DECODER_OPTIONS_H_
