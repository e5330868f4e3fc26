// Feature expressions and task specifications as model data in a
// language-pair package carries them. The first byte is a flag; the rest is
// parsed as a feature expression (and, with flag bit 0, also as a
// serialised TaskSpec). Parsing never stops the process, a parsed text
// prints to a text that parses again and prints the same, nesting stays
// within its bound, an extractor built from the text either refuses it or
// extracts, and a parsed specification fills a task context whose getters
// answer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "fuzz/fuzz_input.h"
#include "nlp/kelp/components/common/mobile/feature_descriptors.h"
#include "nlp/kelp/components/common/mobile/feature_extractor.h"
#include "nlp/kelp/components/common/mobile/fel_parser.h"
#include "nlp/kelp/components/common/mobile/lite_strings.h"
#include "nlp/kelp/components/common/mobile/sentence_features.h"
#include "nlp/kelp/components/common/mobile/task_context.h"
#include "nlp/kelp/components/common/mobile/task_spec.pb.h"
#include "nlp/kelp/mobile/sentence.pb.h"

namespace nlp_kelp::mobile {

// A leaf for extractors built from fuzzed texts: the focus, when it lies in
// the domain given by the parameter "size".
class FuzzFocusFeature : public SentenceFeature {
 public:
  static void RegisterClass();
  bool Init(TaskContext* context) override {
    set_feature_type(new NumericFeatureType(name(), GetIntParameter("size", 8)));
    return GetBoolParameter("init", true);
  }
  FeatureValue Compute(const WorkspaceSet& workspaces, const Sentence& sentence,
                       int focus) const override {
    return focus >= 0 && focus < feature_type()->GetDomainSize() ? focus : -1;
  }
};
KELPM_REGISTER_CLASS(SentenceFeature, "fuzz-focus", FuzzFocusFeature);

}  // namespace nlp_kelp::mobile

namespace {

using nlp_kelp::mobile::FeatureExtractorDescriptor;
using nlp_kelp::mobile::FeatureFunctionDescriptor;
using nlp_kelp::mobile::FeatureVector;
using nlp_kelp::mobile::FELParser;
using nlp_kelp::mobile::LiteAtoi;
using nlp_kelp::mobile::Sentence;
using nlp_kelp::mobile::SentenceExtractor;
using nlp_kelp::mobile::SentenceFeature;
using nlp_kelp::mobile::TaskContext;
using nlp_kelp::mobile::TaskSpec;
using nlp_kelp::mobile::WorkspaceRegistry;
using nlp_kelp::mobile::WorkspaceSet;

int Depth(const FeatureFunctionDescriptor& feature) {
  int deepest = 0;
  for (int i = 0; i < feature.feature_size(); ++i) {
    deepest = std::max(deepest, Depth(feature.feature(i)));
  }
  return deepest + 1;
}

void CheckExpression(const std::string& text) {
  FeatureExtractorDescriptor descriptor;
  if (!FELParser().Parse(text, &descriptor)) return;
  for (int i = 0; i < descriptor.feature_size(); ++i) {
    CHECK_LE(Depth(descriptor.feature(i)), FELParser::kMaxNestingDepth);
  }
  const std::string printed = descriptor.DebugString();
  FeatureExtractorDescriptor reparsed;
  CHECK(FELParser().Parse(printed, &reparsed)) << printed;
  CHECK_EQ(reparsed.feature_size(), descriptor.feature_size());
  CHECK_EQ(reparsed.DebugString(), printed);
}

void RunExtractor(const std::string& text) {
  SentenceExtractor extractor;
  TaskContext context;
  if (!extractor.Parse(text)) return;
  for (SentenceFeature* function : extractor.functions()) {
    if (!function->Setup(&context)) return;
  }
  if (!extractor.Init(&context)) return;
  WorkspaceRegistry registry;
  for (SentenceFeature* function : extractor.functions()) {
    function->RequestWorkspaces(&registry);
  }
  Sentence sentence;
  for (const char* word : {"a", "bb"}) sentence.add_token()->set_word(word);
  WorkspaceSet workspaces;
  workspaces.Reset(registry);
  for (SentenceFeature* function : extractor.functions()) {
    function->Preprocess(&workspaces, &sentence);
  }
  for (int focus = -1; focus <= 2; ++focus) {
    FeatureVector features;
    extractor.ExtractFeatures(workspaces, sentence, focus, &features);
    CHECK_LE(features.size(), extractor.feature_types());
    for (int i = 0; i < features.size(); ++i) {
      CHECK(features.type(i) != nullptr);
      CHECK_LT(features.type(i)->base(), extractor.feature_types());
      CHECK_GE(features.value(i), 0);
      CHECK_LT(features.value(i), features.type(i)->GetDomainSize());
    }
  }
}

void CheckTaskSpec(const std::string& bytes) {
  TaskSpec spec;
  if (!spec.ParseFromString(bytes)) return;
  const std::string written = spec.SerializeAsString();
  TaskSpec reparsed;
  CHECK(reparsed.ParseFromString(written));
  CHECK_EQ(reparsed.SerializeAsString(), written);

  TaskContext context;
  for (const TaskSpec::Parameter& parameter : spec.parameter()) {
    context.SetParameter(parameter.name(), parameter.value());
  }
  for (const auto& input : spec.input()) {
    if (input.part_size() > 0) {
      context.SetInputPath(input.name(), input.part(0).file_name());
    }
  }
  for (const TaskSpec::Parameter& parameter : spec.parameter()) {
    // The last of equal names holds.
    const std::string value = context.Get(parameter.name(), "");
    int number = 0;
    const bool parses = !value.empty() && LiteAtoi(value.c_str(), &number);
    CHECK_EQ(context.Get(parameter.name(), 7), parses ? number : 7);
    CHECK_EQ(context.Get(parameter.name(), true),
             value.empty() || value == "true");
    CHECK_EQ(context.Get(parameter.name(), false), value == "true");
    context.Get(parameter.name(), 0.5f);
  }
  for (const auto& input : spec.input()) context.GetInputPath(input.name());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput input(data, size);
  const uint8_t flag = input.Byte();
  const std::string rest(input.TakeRest());
  CheckExpression(rest);
  RunExtractor(rest);
  if (flag & 1) CheckTaskSpec(rest);
  return 0;
}
