// The phrase-based decoder's options as the package engine keeps them: the
// language pair, the target language model and the options of each process
// mode, parsed from a package's options segment
// "<byte count>:<serialised pagelight.DecoderOptions>".
#ifndef NLP_PAGELIGHT_DECODER_DECODER_OPTIONS_H_
#define NLP_PAGELIGHT_DECODER_DECODER_OPTIONS_H_

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "i18n/languages/internal/languages.h"
#include "nlp/pagelight/decoder/process_mode.pb.h"

class OfflineLMApproxMap;

struct DecoderModeOptions {
  float pt_weight = 0;
  std::vector<float> lm_weight;
  float monotone_weight = 0;
  int32_t ngram_order = 0;
  uint32_t jump_width = 0;
  uint32_t beamsize_cardinality = 0;
  uint32_t beamsize_coverage = 0;
  // Colon-separated preprocessing steps of the mode.
  std::string preproc_todo;
  bool option_flag = false;
};

struct DecoderOptions {
  // No modes and no language model.
  DecoderOptions() = default;
  // Parses an options segment; a segment that does not parse is fatal.
  explicit DecoderOptions(absl::string_view segment);
  // Parses through the registered parser; *ok tells whether it parsed (false
  // when no parser is registered). After a failure no mode is set.
  DecoderOptions(absl::string_view segment, bool* ok);

  // Adds the segment's languages and modes; false (logged) when the segment
  // does not parse. A later entry of a mode overwrites the earlier one's
  // scalars and appends its LM weights.
  bool ParseFromString(absl::string_view segment);

  i18n::languages::Language source_language = i18n::languages::ENGLISH;
  i18n::languages::Language target_language = i18n::languages::ENGLISH;
  OfflineLMApproxMap* lm = nullptr;  // not owned; copies share it
  std::map<pagelight::ProcessMode, DecoderModeOptions> mode_options;
};

std::ostream& operator<<(std::ostream& out, const DecoderOptions& options);
std::ostream& operator<<(std::ostream& out, const DecoderModeOptions& options);

// Seam for the options parser; the decoder's library registers the real one
// (DecoderOptions::ParseFromString) at start-up, tests may swap in doubles.
using DecoderOptionsParser =
    std::function<absl::Status(absl::string_view data, DecoderOptions* out)>;
void RegisterDecoderOptionsParser(DecoderOptionsParser parser);
// The real parser as a seam parser: InvalidArgument when the segment does
// not parse.
absl::Status ParseDecoderOptionsSegment(absl::string_view data,
                                        DecoderOptions* out);
// FailedPrecondition when no parser is registered.
absl::Status ParseDecoderOptions(absl::string_view data, DecoderOptions* out);

#endif  // NLP_PAGELIGHT_DECODER_DECODER_OPTIONS_H_
