// Per-pair preprocessing configurations and splitter specifications from
// outside: serialised corvin_nn.PelloryPB records through the label and
// variable utilities and PelloryLight::Create, and option strings of the
// sub-sentence splitter and the sub-word components. Nothing stops the
// process; a configuration either builds or gives a status, rewriting
// keeps the record's other fields, and the splitter never loses text.
//
// Input: a mode byte, then the record (mode 0), the splitter's options
// (mode 1) or a word-piece component's options (mode 2).
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/str_cat.h"
#include "fuzz/fuzz_input.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/preproc/internal/preproc_segment.h"
#include "nlp/preproc/pellory_light/pellory_light.h"
#include "nlp/preproc/pellory_light/pellory_light_utilities.h"
#include "nlp/protos/pellory.pb.h"

namespace {

using nlp::PelloryLightUtilities;

void FuzzRecord(const std::string& bytes) {
  corvin_nn::PelloryPB config;
  if (!config.ParseFromString(bytes)) return;
  const corvin_nn::PelloryPB rewritten =
      PelloryLightUtilities::RewritePelloryProto(config, {{"lang", "de"}});
  CHECK_EQ(rewritten.config_size(), config.config_size());
  CHECK_EQ(rewritten.extended_preproc_components_size(),
           config.extended_preproc_components_size());
  CHECK(rewritten.version() == config.version());
  PelloryLightUtilities::HasVariables(config);
  for (const auto& entry : config.config()) {
    for (const std::string& label : entry.label()) {
      const auto normalized = PelloryLightUtilities::GetNormalizedConfig(label);
      // A normal form is its own normal form.
      if (normalized.ok()) {
        CHECK(*PelloryLightUtilities::GetNormalizedConfig(*normalized) ==
              *normalized);
      }
      PelloryLightUtilities::MakeLabel(label);
    }
  }
  corvin_nn::PelloryPB copy;
  auto pellory = nlp::PelloryLight::Create(config, {{"lang", "de"}}, false,
                                           &copy);
  if (!pellory.ok()) return;
  CHECK(copy.SerializeAsString() == rewritten.SerializeAsString());
  for (const auto& entry : config.config()) {
    for (const std::string& label : entry.label()) {
      (*pellory)->GetToDo(label, label);
    }
  }
}

void FuzzSplitter(const std::string& options) {
  auto epp = nlp::ExtendedPreprocessor::Create(
      absl::StrCat("PreprocSubSentenceSplitter/ss:", options), "", "", "",
      false);
  if (!epp.ok()) return;
  const std::string text = "aaaa bbbb\tcc dddddddd e  ";
  std::vector<nlp::Segment> segments;
  nlp::ExtendedPreprocOptions call;
  call.inference_mode = true;
  call.sanitize = false;
  call.split_text_into_segments = false;
  call.skip_user_input = false;
  if (!(*epp)->PreprocessUsingText(call, "ss", text, &segments).ok()) return;
  CHECK(!segments.empty());
  // The pieces, cut directly, give the text back. The specification parsed
  // above, so the factory does not stop on it.
  nlp::PreprocComponentFactory factory;
  const nlp::PreprocComponent* splitter = factory.CreateComponent(
      absl::StrCat("PreprocSubSentenceSplitter/ss:", options));
  if (!splitter->GetConfigurationStatus().ok() ||
      !splitter->CheckCallOptions(call).ok()) {
    return;
  }
  nlp::SplittableSegment pieces(text);
  splitter->Split(call, &pieces);
  std::string joined;
  for (auto it = pieces.begin(); it != pieces.end(); ++it) {
    joined += pieces.GetText(it);
  }
  CHECK(joined == text);
}

void FuzzWordPieceOptions(const std::string& options) {
  auto epp = nlp::ExtendedPreprocessor::Create(
      absl::StrCat("PreprocWordPieceModelMobile/wpm:", options), "", "", "",
      false);
  if (!epp.ok()) return;
  std::vector<nlp::Segment> segments;
  CHECK_OK((*epp)->PreprocessUsingText(nlp::ExtendedPreprocOptions(), "wpm",
                                       "ab cd", &segments));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput input(data, size);
  const uint8_t mode = input.Byte() % 3;
  const std::string rest(input.Rest());
  switch (mode) {
    case 0:
      FuzzRecord(rest);
      break;
    case 1:
      FuzzSplitter(rest);
      break;
    default:
      FuzzWordPieceOptions(rest);
      break;
  }
  return 0;
}
