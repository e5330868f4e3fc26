// Text and component specifications from outside: sentences (with custom-
// translation tags, ill-formed UTF-8, special tokens) through the universal
// preprocessing components, and specification lists from packages through
// ExtendedPreprocessor::Create. Nothing stops the process; every token's
// byte range addresses the recorded user input.
//
// Input: a mode byte, then either a specification list (odd modes) or the
// text. Bit 1 of the mode sets keep_custom_translation_tags; bit 2 picks
// the component with skip_post_normalization; bit 3 tokenises the result
// again with the universal tokeniser's default todo (URLs, addresses,
// contractions, emoticons, numbers, word segmenters) instead of a short one.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/status/status.h"
#include "fuzz/fuzz_input.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "nlp/protos/segment.pb.h"

using nlp::PreprocUtilities;

namespace {

const nlp::ExtendedPreprocessor& Preprocessor() {
  static const auto* const preprocessor = new nlp::ExtendedPreprocessor(
      "PreprocUniversalPreprocessing/upp:use_offline_settings=true,"
      "PreprocUniversalPreprocessing/raw:use_offline_settings=true:"
      "skip_post_normalization=true,"
      "PreprocUpp2/upp2:upp_todo=\"left:right:num\",PreprocUpp2/upp2all,"
      "PreprocTestTagger/tag",
      "", "", "", false);
  return *preprocessor;
}

void CheckOffsets(const std::vector<nlp::Segment>& segments) {
  for (const nlp::Segment& segment : segments) {
    CHECK(PreprocUtilities::IsUserInputConsistent(segment));
    const std::string raw = PreprocUtilities::GetRawText(segment);
    for (const nlp::Token& token : segment.tokens()) {
      const auto [begin, end] = PreprocUtilities::GetByteOffsets(token);
      CHECK_LE(0, begin);
      CHECK_LE(begin, end);
      CHECK_LE(end, static_cast<int>(raw.size()));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput input(data, size);
  const uint8_t mode = input.Byte();
  const std::string rest(input.Rest());
  if (mode & 1) {
    auto epp = nlp::ExtendedPreprocessor::Create(rest, "", "", "", false);
    if (!epp.ok()) return 0;
    std::vector<nlp::Segment> segments;
    (*epp)->PreprocessUsingText(nlp::ExtendedPreprocOptions(), rest, "a b",
                                &segments)
        .IgnoreError();
    return 0;
  }
  nlp::ExtendedPreprocOptions options;
  options.keep_custom_translation_tags = mode & 2;
  const char* todo = (mode & 4) ? "raw:tag" : "upp:tag";
  std::vector<nlp::Segment> segments;
  CHECK_OK(Preprocessor().PreprocessUsingText(options, todo, rest, &segments));
  CheckOffsets(segments);
  // Again over the result, with special tokens kept in place.
  CHECK_OK(Preprocessor().PreprocessUsingSegments(
      options, (mode & 8) ? "upp2all" : "upp2", &segments));
  CheckOffsets(segments);
  return 0;
}
