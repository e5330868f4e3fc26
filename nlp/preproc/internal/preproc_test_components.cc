#include "nlp/preproc/internal/preproc_test_components.h"

#include <list>
#include <utility>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "nlp/preproc/internal/preproc_segment.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "nlp/components/component_utilities.h"

namespace nlp {

void PreprocTestSplitter::Initialize(const std::string& options) {
  ComponentUtilities::OptionList pairs;
  const absl::Status parsed =
      ComponentUtilities::ParseOptionsString(options, &pairs);
  if (!parsed.ok()) return SetConfigurationError(parsed.message());
  for (const auto& [key, value] : pairs) {
    if (key != "at" || value.size() != 1) {
      return SetConfigurationError(absl::StrCat("Unknown option \"", key, "\""));
    }
    at_ = value[0];
  }
}

void PreprocTestSplitter::Split(const ExtendedPreprocOptions& options,
                                SplittableSegment* segment) const {
  for (auto it = segment->begin(); it != segment->end();) {
    std::list<int> offsets;
    for (size_t i = 0; i < it->size(); ++i) {
      if ((*it)[i] == at_) offsets.push_back(static_cast<int>(i) + 1);
    }
    IncrementCounterBy("pieces", offsets.size() + 1);
    it = offsets.empty() ? std::next(it) : segment->Split(it, offsets);
  }
}

void PreprocTestUpper::Tokenize(
    const ExtendedPreprocOptions& options,
    const std::vector<TokenizableSegment*>& segments) const {
  for (TokenizableSegment* segment : segments) {
    for (int i = 0; i < segment->tokens_size(); ++i) {
      segment->SetTokenText(i, absl::AsciiStrToUpper(segment->raw(i)));
      IncrementCounter("tokens");
    }
  }
}

void PreprocTestTagger::Initialize(const std::string& options) {
  ComponentUtilities::OptionList pairs;
  const absl::Status parsed =
      ComponentUtilities::ParseOptionsString(options, &pairs);
  if (!parsed.ok()) return SetConfigurationError(parsed.message());
  for (const auto& [key, value] : pairs) {
    if (key != "tag") {
      return SetConfigurationError(absl::StrCat("Unknown option \"", key, "\""));
    }
    tag_ = value;
  }
}

void PreprocTestTagger::Annotate(
    const ExtendedPreprocOptions& options,
    const std::vector<AnnotatableSegment*>& segments) const {
  for (AnnotatableSegment* segment : segments) {
    for (int i = 0; i < segment->tokens_size(); ++i) {
      segment->AnnotateTokenSurface(i, tag_);
    }
  }
}

void PreprocTestRecorder::Split(const ExtendedPreprocOptions& options,
                                SplittableSegment* segment) const {
  IncrementCounter("split");
}

void PreprocTestRecorder::Tokenize(
    const ExtendedPreprocOptions& options,
    const std::vector<TokenizableSegment*>& segments) const {
  IncrementCounter("tokenize");
}

void PreprocTestRecorder::Annotate(
    const ExtendedPreprocOptions& options,
    const std::vector<AnnotatableSegment*>& segments) const {
  IncrementCounter("annotate");
}

REGISTER_NLP_COMPONENT(PreprocComponent, PreprocTestSplitter);
REGISTER_NLP_COMPONENT(PreprocComponent, PreprocTestUpper);
REGISTER_NLP_COMPONENT(PreprocComponent, PreprocTestTagger);
REGISTER_NLP_COMPONENT(PreprocComponent, PreprocTestRecorder);

Segment MakeSegment(absl::string_view text) {
  return PreprocUtilities::ConvertTextToSegment(text, false, true);
}

std::vector<std::string> Raws(const Segment& segment) {
  std::vector<std::string> raws;
  for (const Token& token : segment.tokens()) raws.push_back(token.raw());
  return raws;
}

std::vector<std::string> Surfaces(const Segment& segment) {
  std::vector<std::string> surfaces;
  for (const Token& token : segment.tokens()) surfaces.push_back(token.surface());
  return surfaces;
}

Segment RunTokenize(const PreprocComponent& component,
                    const ExtendedPreprocOptions& options, Segment segment) {
  TokenizableSegment view(new Segment(std::move(segment)));
  component.Tokenize(options, {&view});
  return *view.segment();
}

}  // namespace nlp
