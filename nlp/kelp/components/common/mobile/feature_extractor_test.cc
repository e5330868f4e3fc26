#include "nlp/kelp/components/common/mobile/feature_extractor.h"

#include <set>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/fresh_process.h"
#include "nlp/kelp/components/common/mobile/fel_parser.h"
#include "nlp/kelp/components/common/mobile/hash.h"
#include "nlp/kelp/components/common/mobile/sentence_features.h"
#include "nlp/kelp/components/common/mobile/task_context.h"
#include "nlp/kelp/mobile/sentence.pb.h"

namespace nlp_kelp::mobile {

// Test features of the sentence registry.

// "test-focus": the focus plus 100; parameter "size" is its domain size.
class FocusFeature : public SentenceFeature {
 public:
  static void RegisterClass();
  bool Init(TaskContext* context) override {
    set_feature_type(
        new NumericFeatureType(name(), GetIntParameter("size", 200)));
    return true;
  }
  FeatureValue Compute(const WorkspaceSet& workspaces, const Sentence& sentence,
                       int focus) const override {
    return focus + 100;
  }
};
KELPM_REGISTER_CLASS(SentenceFeature, "test-focus", FocusFeature);

// "test-length": the byte length of the word at the focus, from a shared
// workspace; no feature outside the sentence.
class LengthFeature : public SentenceFeature {
 public:
  static void RegisterClass();
  static int preprocessed;

  bool Init(TaskContext* context) override {
    set_feature_type(new NumericFeatureType(name(), 50));
    return true;
  }
  void RequestWorkspaces(WorkspaceRegistry* registry) override {
    index_ = registry->Request<VectorIntWorkspace>("test-length");
  }
  void Preprocess(WorkspaceSet* workspaces,
                  const Sentence* sentence) const override {
    if (workspaces->Has<VectorIntWorkspace>(index_)) return;
    ++preprocessed;
    auto* lengths = new VectorIntWorkspace(sentence->token_size());
    for (int i = 0; i < sentence->token_size(); ++i) {
      lengths->set_element(i, sentence->token(i).word().size());
    }
    workspaces->Set(index_, lengths);
  }
  FeatureValue Compute(const WorkspaceSet& workspaces, const Sentence& sentence,
                       int focus) const override {
    if (focus < 0 || focus >= sentence.token_size()) return -1;
    return workspaces.Get<VectorIntWorkspace>(index_).element(focus);
  }

 private:
  int index_ = -1;
};
int LengthFeature::preprocessed = 0;
KELPM_REGISTER_CLASS(SentenceFeature, "test-length", LengthFeature);

// Functions over a whole sentence, without focus, in a registry of the
// test: "test-last" evaluates its nested functions at the last token.
using WholeSentenceFeature = FeatureFunction<Sentence>;
template <>
const char* const RegisterableClass<WholeSentenceFeature>::kRegistryName =
    "sentence feature function";

class LastTokenLocator
    : public FeatureAddFocusLocator<LastTokenLocator, Sentence, int> {
 public:
  static void RegisterClass();
  int GetFocus(const WorkspaceSet& workspaces, const Sentence& sentence) const {
    return sentence.token_size() - 1;
  }
};
KELPM_REGISTER_CLASS(WholeSentenceFeature, "test-last", LastTokenLocator);

// Refused by the registry: its name is taken.
class UnregisteredFeature : public SentenceFeature {};

// A base class of the test with a registry of its own.
class Widget {
 public:
  virtual ~Widget() = default;
};
template <>
const char* const RegisterableClass<Widget>::kRegistryName = "widget";

namespace {

using ::testing::HasSubstr;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

Sentence ThreeTokens() {
  Sentence sentence;
  sentence.set_text("a bb ccc");
  for (const char* word : {"a", "bb", "ccc"}) sentence.add_token()->set_word(word);
  return sentence;
}

TEST(FeatureTypeTest, NamesAndDomains) {
  EXPECT_TRUE(NumericFeatureType("word-continuous", 1).is_continuous());
  EXPECT_FALSE(NumericFeatureType("word", 1).is_continuous());

  const NumericFeatureType numeric("n", 4);
  EXPECT_EQ(numeric.base(), 0);
  EXPECT_EQ(numeric.GetDomainSize(), 4);
  EXPECT_EQ(numeric.GetFeatureValueName(3), "3");
  EXPECT_EQ(numeric.GetFeatureValueName(-1), "");

  const BinaryFeatureType binary("b", "no", "yes");
  EXPECT_EQ(binary.GetDomainSize(), 2);
  EXPECT_EQ(binary.GetFeatureValueName(0), "no");
  EXPECT_EQ(binary.GetFeatureValueName(1), "yes");
  EXPECT_EQ(binary.GetFeatureValueName(2), "");

  const RootFeatureType root("r", numeric, 4);
  EXPECT_EQ(root.GetDomainSize(), 5);
  EXPECT_EQ(root.GetFeatureValueName(4), "<ROOT>");
  EXPECT_EQ(root.GetFeatureValueName(2), "2");
}

FeatureExtractorDescriptor ParseDescriptor(const std::string& text) {
  FeatureExtractorDescriptor descriptor;
  EXPECT_TRUE(FELParser().Parse(text, &descriptor)) << text;
  return descriptor;
}

TEST(GenericFeatureFunctionTest, ParametersLogBadValues) {
  const FeatureExtractorDescriptor descriptor =
      ParseDescriptor("f(x=yes, n=\"4x\", m=12, m=13, t=true, e=\"\")");
  FocusFeature function;
  function.set_descriptor(&descriptor.feature(0));

  CaptureStderr();
  EXPECT_TRUE(function.GetBoolParameter("x", true));
  EXPECT_EQ(function.GetIntParameter("n", 3), 3);
  const std::string log = GetCapturedStderr();
  EXPECT_THAT(log, HasSubstr("[ERROR] kelpm : "));
  EXPECT_THAT(log, HasSubstr(": Illegal value 'yes' for bool parameter x\n"));
  EXPECT_THAT(log,
              HasSubstr(": Unable to parse '4x' as int for parameter n\n"));

  CaptureStderr();
  EXPECT_EQ(function.GetIntParameter("m", 3), 12);
  EXPECT_EQ(function.GetIntParameter("e", 3), 3);
  EXPECT_EQ(function.GetIntParameter("absent", 3), 3);
  EXPECT_TRUE(function.GetBoolParameter("t", false));
  EXPECT_FALSE(function.GetBoolParameter("e", false));
  EXPECT_EQ(function.GetParameter("m", "d"), "12");
  EXPECT_EQ(function.GetParameter("absent", "d"), "d");
  EXPECT_EQ(GetCapturedStderr(), "");
}

TEST(GenericFeatureFunctionTest, NamesFollowPrefixAndExpression) {
  const FeatureExtractorDescriptor descriptor =
      ParseDescriptor("token(1).word token(1, a=b):w");
  FocusFeature function;
  function.set_descriptor(&descriptor.feature(0));
  EXPECT_EQ(function.name(), "token(1).word");
  EXPECT_EQ(function.SubPrefix(), "token(1)");
  function.set_prefix("input");
  EXPECT_EQ(function.name(), "input.token(1).word");
  EXPECT_EQ(function.FunctionName(), "token(1)");
  EXPECT_EQ(function.SubPrefix(), "input.token(1)");

  function.set_descriptor(&descriptor.feature(1));
  EXPECT_EQ(function.name(), "w");
  EXPECT_EQ(function.FunctionName(), "token(1,a=\"b\")");
}

TEST(GenericFeatureFunctionDeathTest, FeatureTypeIsSetOnce) {
  FocusFeature function;
  function.set_feature_type(new NumericFeatureType("a", 1));
  EXPECT_EQ(function.GetFeatureType(), function.feature_type());
  EXPECT_EXIT(function.set_feature_type(new NumericFeatureType("b", 1)),
              ::testing::ExitedWithCode(1),
              "check failed: \"\\(feature_type_\\) == \\(nullptr\\)\n");
}

std::set<std::string> Names(const SentenceFeature::Registry& registry) {
  std::set<std::string> names;
  for (auto* entry = registry.first(); entry != nullptr; entry = entry->next) {
    names.insert(entry->name);
  }
  return names;
}

TEST(RegistryTest, SentenceRegistryHoldsOffsetAndTheTestFeatures) {
  const SentenceFeature::Registry& registry = *SentenceFeature::registry();
  EXPECT_STREQ(registry.description(), "sentence+index feature function");
  EXPECT_EQ(Names(registry),
            (std::set<std::string>{"offset", "test-focus", "test-length"}));
  std::unique_ptr<SentenceFeature> offset(SentenceFeature::Create("offset"));
  EXPECT_NE(dynamic_cast<Offset*>(offset.get()), nullptr);
}

TEST(RegistryTest, RefusedAndUnknownNamesAreLogged) {
  // RegisterClassOnce registers (and logs) once per process.
  lw_testing::ExpectInFreshProcess([] {
    CaptureStderr();
    RegisterClassOnce<SentenceFeature, UnregisteredFeature>("test-focus");
    std::string log = GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr(": Duplicate component: test-focus\n"));
    EXPECT_THAT(log, HasSubstr(": Problem registering test-focus\n"));
    std::unique_ptr<SentenceFeature> kept(SentenceFeature::Create("test-focus"));
    EXPECT_NE(dynamic_cast<FocusFeature*>(kept.get()), nullptr);

    CaptureStderr();
    EXPECT_EQ(RegisterableClass<Widget>::Create("nope"), nullptr);
    log = GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr(": Unknown widget component: nope\n"));
    EXPECT_THAT(log, HasSubstr(": Unknown RegisterableClass nope\n"));
  });
}

// Parse, Setup of every top-level function and Init; the log goes to `log`.
bool Initialize(SentenceExtractor* extractor, const std::string& fel,
                std::string* log) {
  TaskContext context;
  CaptureStderr();
  bool ok = extractor->Parse(fel);
  for (SentenceFeature* function : extractor->functions()) {
    ok = ok && function->Setup(&context);
  }
  ok = ok && extractor->Init(&context);
  *log = GetCapturedStderr();
  return ok;
}

TEST(FeatureExtractorTest, ExtractsThroughLocatorsWithSharedWorkspaces) {
  SentenceExtractor extractor;
  std::string log;
  ASSERT_TRUE(Initialize(&extractor,
                         "test-focus offset(-2).test-focus "
                         "offset(1) { test-length test-focus(size=7) } "
                         "offset.test-length",
                         &log))
      << log;
  ASSERT_EQ(extractor.feature_types(), 5);
  for (int i = 0; i < extractor.feature_types(); ++i) {
    EXPECT_EQ(extractor.feature_type(i)->base(), i);
  }
  EXPECT_EQ(extractor.feature_type(1)->name(), "offset(-2).test-focus");
  EXPECT_EQ(extractor.feature_type(3)->GetDomainSize(), 7);

  const std::vector<SentenceFeature*>& functions = extractor.functions();
  EXPECT_EQ(functions[1]->GetFeatureType(), extractor.feature_type(1));
  // Nested functions know their extractor and descriptor, and get their
  // parent's sub-prefix.
  const auto* offset = dynamic_cast<const Offset*>(functions[2]);
  ASSERT_NE(offset, nullptr);
  ASSERT_EQ(offset->nested().size(), 2u);
  const SentenceFeature* nested = offset->nested()[1];
  EXPECT_EQ(nested->extractor(), &extractor);
  EXPECT_EQ(nested->descriptor(), &extractor.descriptor().feature(2).feature(1));
  EXPECT_EQ(nested->prefix(), "offset(1)");
  EXPECT_EQ(nested->name(), "offset(1).test-focus(size=\"7\")");
  EXPECT_EQ(functions[0]->prefix(), "");
  EXPECT_EQ(functions[2]->GetFeatureType(), nullptr);

  WorkspaceRegistry registry;
  for (SentenceFeature* function : functions) {
    function->RequestWorkspaces(&registry);
  }
  EXPECT_EQ(registry.DebugString(), "\n  Vector :: test-length");

  const Sentence sentence = ThreeTokens();
  WorkspaceSet workspaces;
  workspaces.Reset(registry);
  LengthFeature::preprocessed = 0;
  for (SentenceFeature* function : functions) {
    function->Preprocess(&workspaces, &sentence);
  }
  EXPECT_EQ(LengthFeature::preprocessed, 1);

  FeatureVector features;
  extractor.ExtractFeatures(workspaces, sentence, 0, &features);
  const std::vector<FeatureValue> expected = {100, 98, 2, 101, 1};
  ASSERT_EQ(features.size(), 5);
  for (int i = 0; i < features.size(); ++i) {
    EXPECT_EQ(features.value(i), expected[i]) << i;
    EXPECT_EQ(features.type(i), extractor.feature_type(i)) << i;
  }

  // At the last token "offset(1)" leaves the sentence: its length feature
  // gives nothing, and "offset(-2)" still evaluates below 0 at focus -1.
  features.clear();
  extractor.ExtractFeatures(workspaces, sentence, 1, &features);
  EXPECT_EQ(features.size(), 5);
  EXPECT_EQ(features.value(1), 99);
  features.clear();
  extractor.ExtractFeatures(workspaces, sentence, 2, &features);
  ASSERT_EQ(features.size(), 4);
  EXPECT_EQ(features.value(2), 103);
  EXPECT_EQ(functions[1]->Compute(workspaces, sentence, 0), 98);
}

TEST(FeatureExtractorTest, AddFocusLocatorGivesNestedFunctionsAFocus) {
  FeatureExtractor<Sentence> extractor;
  TaskContext context;
  CaptureStderr();
  ASSERT_TRUE(extractor.Parse("test-last { test-length test-focus }"));
  ASSERT_TRUE(extractor.functions()[0]->Setup(&context));
  ASSERT_TRUE(extractor.Init(&context));
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(extractor.feature_types(), 2);
  EXPECT_EQ(extractor.feature_type(0)->name(), "test-last.test-length");

  WorkspaceRegistry registry;
  extractor.functions()[0]->RequestWorkspaces(&registry);
  const Sentence sentence = ThreeTokens();
  WorkspaceSet workspaces;
  workspaces.Reset(registry);
  extractor.functions()[0]->Preprocess(&workspaces, &sentence);
  FeatureVector features;
  extractor.ExtractFeatures(workspaces, sentence, &features);
  ASSERT_EQ(features.size(), 2);
  EXPECT_EQ(features.value(0), 3);
  EXPECT_EQ(features.value(1), 102);
  EXPECT_EQ(extractor.functions()[0]->Compute(workspaces, sentence), 3);
}

// Locators within locators move the focus by the sum of their arguments,
// and nested functions give their values in the order written.
TEST(FeatureExtractorTest, NestedOffsetsAddUp) {
  SentenceExtractor extractor;
  std::string log;
  ASSERT_TRUE(Initialize(&extractor,
                         "offset(2) { offset(-3).test-focus "
                         "offset(1) { test-focus offset(-1).test-focus } "
                         "test-focus } "
                         "offset(-2147483648).offset(-2147483648).test-focus",
                         &log))
      << log;
  const Sentence sentence = ThreeTokens();
  WorkspaceSet workspaces;
  FeatureVector features;
  extractor.ExtractFeatures(workspaces, sentence, 1, &features);
  const std::vector<FeatureValue> expected = {100, 104, 103, 103, 101};
  ASSERT_EQ(features.size(), 5);
  for (int i = 0; i < features.size(); ++i) {
    EXPECT_EQ(features.value(i), expected[i]) << i;
    EXPECT_EQ(features.type(i), extractor.feature_type(i)) << i;
  }
}

TEST(FeatureExtractorTest, OffsetsFromModelDataMayLeaveTheIntRange) {
  SentenceExtractor extractor;
  std::string log;
  ASSERT_TRUE(Initialize(&extractor,
                         "offset(2147483647).test-length "
                         "offset(-2147483648).test-length",
                         &log))
      << log;
  WorkspaceRegistry registry;
  for (SentenceFeature* function : extractor.functions()) {
    function->RequestWorkspaces(&registry);
  }
  const Sentence sentence = ThreeTokens();
  WorkspaceSet workspaces;
  workspaces.Reset(registry);
  extractor.functions()[0]->Preprocess(&workspaces, &sentence);
  for (const int focus : {-1, 1, 2}) {
    FeatureVector features;
    extractor.ExtractFeatures(workspaces, sentence, focus, &features);
    EXPECT_EQ(features.size(), 0) << focus;
  }
}

TEST(FeatureExtractorTest, UnknownFeatureFailsParse) {
  SentenceExtractor extractor;
  std::string log;
  EXPECT_FALSE(Initialize(&extractor, "test-focus nope", &log));
  EXPECT_THAT(log, HasSubstr(": Unknown RegisterableClass nope\n"));
  EXPECT_EQ(extractor.functions().size(), 1u);

  // A nested unknown name makes the set-up of its parent fail.
  SentenceExtractor nested;
  EXPECT_FALSE(Initialize(&nested, "offset.nope", &log));
  EXPECT_THAT(log, HasSubstr(": Unknown RegisterableClass nope\n"));
}

TEST(FeatureExtractorTest, SyntaxErrorLogsTheWholeText) {
  SentenceExtractor extractor;
  std::string log;
  EXPECT_FALSE(Initialize(&extractor, "test-focus\nf(", &log));
  EXPECT_THAT(log, HasSubstr(": Error parsing the FEL spec test-focus\nf(\n"));
}

TEST(FeatureExtractorTest, NegativeDomainSizeFailsInit) {
  SentenceExtractor extractor;
  std::string log;
  EXPECT_FALSE(Initialize(&extractor, "test-focus test-focus(size=-1)", &log));
  EXPECT_THAT(log, HasSubstr(": Illegal domain size for feature "
                             "test-focus(size=\"-1\"): -1\n"));
  EXPECT_EQ(extractor.feature_types(), 2);
}

TEST(FeatureExtractorTest, LocatorWithoutNestedFeaturesFailsInit) {
  for (const char* fel : {"offset(1)", "offset.offset", "test-focus offset"}) {
    SentenceExtractor extractor;
    std::string log;
    EXPECT_FALSE(Initialize(&extractor, fel, &log)) << fel;
    EXPECT_THAT(log, HasSubstr(": Nested features require nested features "
                               "to be defined.\n"))
        << fel;
    // Nothing to evaluate, and no crash when evaluated anyway.
    const Sentence sentence = ThreeTokens();
    WorkspaceSet workspaces;
    FeatureVector features;
    extractor.ExtractFeatures(workspaces, sentence, 0, &features);
    EXPECT_EQ(extractor.functions().back()->Compute(workspaces, sentence, 0),
              -1);
  }
}

TEST(FeatureExtractorTest, LocatorWithTypeOfItsOwnFailsInit) {
  SentenceExtractor extractor;
  TaskContext context;
  ASSERT_TRUE(extractor.Parse("offset.test-focus"));
  ASSERT_TRUE(extractor.functions()[0]->Setup(&context));
  extractor.functions()[0]->set_feature_type(new NumericFeatureType("t", 1));
  CaptureStderr();
  EXPECT_FALSE(extractor.Init(&context));
  EXPECT_THAT(GetCapturedStderr(),
              HasSubstr(": FeatureLocators should not have an intrinsic "
                        "type.\n"));
}

TEST(HashTest, MurmurHash2Values) {
  EXPECT_EQ(utils::Hash32("", 0, 0), 0u);
  EXPECT_EQ(utils::Hash32("hello", 5, 0), 3848350155u);
  EXPECT_EQ(utils::Hash32("hello", 5, 0xBEEF), 3240524501u);
  // Tails of one to three bytes, high bytes unsigned.
  EXPECT_NE(utils::Hash32("\xFF", 1, 0), utils::Hash32("\x7F", 1, 0));
  EXPECT_NE(utils::Hash32("abc", 3, 0), utils::Hash32("abd", 3, 0));
}

}  // namespace
}  // namespace nlp_kelp::mobile
