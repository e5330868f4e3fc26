// Segment records parsed from untrusted bytes, as a store hands them back:
// the validators and readers never stop the process, records that are not
// well formed are refused by the preprocessor, and well-formed ones are
// processed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/status/status.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "nlp/protos/segment.pb.h"

using nlp::PreprocUtilities;

namespace {

const nlp::ExtendedPreprocessor& Preprocessor() {
  static const auto* const preprocessor = new nlp::ExtendedPreprocessor(
      "PreprocTestSplitter/split,PreprocTestUpper/up,"
      "PreprocTestTagger/tag:tag=x,PreprocTestRecorder/rec",
      "", "", "", false);
  return *preprocessor;
}

void ReadAll(const nlp::Segment& segment) {
  const bool well_formed = PreprocUtilities::IsWellFormed(segment);
  if (PreprocUtilities::IsUserInputConsistent(segment)) CHECK(well_formed);
  const std::string raw = PreprocUtilities::GetRawText(segment);
  const std::string trimmed = PreprocUtilities::GetTrimmedRawText(segment);
  if (well_formed) CHECK_LE(trimmed.size(), raw.size());
  PreprocUtilities::GetTokenizedText(segment);
  PreprocUtilities::GetSurfaceText(segment);
  PreprocUtilities::GetTrimmedSurfaceText(segment);
  PreprocUtilities::GetSurfaceVector(segment, true);
  PreprocUtilities::GetSurfaceVector(segment, false);
  PreprocUtilities::GetTokenVector(segment);
  PreprocUtilities::GetByteOffsets(segment);
  PreprocUtilities::GetBracketView(segment);
  const int n = segment.tokens_size();
  for (int i = 0; i < n; ++i) {
    PreprocUtilities::GetByteOffsets(segment.tokens(i));
    PreprocUtilities::GetRearrangedSurface(segment.tokens(i));
  }
  for (int begin = 0; begin <= n && begin < 4; ++begin) {
    const std::string range =
        PreprocUtilities::GetRawTextForTokenRange(segment, begin, n);
    CHECK_LE(range.size(), raw.size());
    PreprocUtilities::GetSurfaceTextForTokenRange(segment, begin, n);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nlp::Segment segment;
  if (!segment.ParseFromArray(data, static_cast<int>(size))) return 0;
  ReadAll(segment);
  const std::vector<nlp::Segment> list = {segment, segment};
  PreprocUtilities::IsUserInputConsistent(list);
  PreprocUtilities::GetRawText(list);
  PreprocUtilities::GetSurfaceText(list);
  PreprocUtilities::GetTrimmedRawText(list);

  const bool well_formed = PreprocUtilities::IsWellFormed(segment);
  nlp::ExtendedPreprocOptions options;
  for (const char* todo : {"", "split:up:tag", "up:rec:tag", "tag"}) {
    std::vector<nlp::Segment> segments = {segment};
    const absl::Status status =
        Preprocessor().PreprocessUsingSegments(options, todo, &segments);
    if (!well_formed) {
      CHECK(absl::IsInvalidArgument(status)) << status;
      CHECK_EQ(segments.size(), 1u);
      CHECK_EQ(segments[0].SerializeAsString(), segment.SerializeAsString());
      continue;
    }
    CHECK(status.ok()) << todo << ": " << status;
    for (const nlp::Segment& result : segments) ReadAll(result);
  }
  return 0;
}
