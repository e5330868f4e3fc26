#include "nlp/kelp/components/common/mobile/fel_parser.h"

#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/kelp/components/common/mobile/feature_descriptors.h"

namespace nlp_kelp::mobile {
namespace {

using ::testing::HasSubstr;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Parses `text`; the error log goes to `log` when given.
bool Parse(const std::string& text, FeatureExtractorDescriptor* result,
           std::string* log = nullptr) {
  CaptureStderr();
  const bool parsed = FELParser().Parse(text, result);
  const std::string written = GetCapturedStderr();
  if (log != nullptr) *log = written;
  return parsed;
}

std::string Print(const std::string& text) {
  FeatureExtractorDescriptor descriptor;
  std::string log;
  EXPECT_TRUE(Parse(text, &descriptor, &log)) << text << ": " << log;
  return descriptor.DebugString();
}

TEST(FELParserTest, EmptyTextsParseToNothing) {
  for (const char* text : {"", "  \n\t", "# only a comment", "# a\n# b\n"}) {
    FeatureExtractorDescriptor descriptor;
    EXPECT_TRUE(Parse(text, &descriptor)) << text;
    EXPECT_EQ(descriptor.feature_size(), 0) << text;
  }
}

TEST(FELParserTest, ChainParsesToNestedDescriptors) {
  FeatureExtractorDescriptor descriptor;
  ASSERT_TRUE(Parse("input.token.word", &descriptor));
  ASSERT_EQ(descriptor.feature_size(), 1);
  const FeatureFunctionDescriptor& input = descriptor.feature(0);
  EXPECT_EQ(input.type(), "input");
  ASSERT_EQ(input.feature_size(), 1);
  EXPECT_EQ(input.feature(0).type(), "token");
  ASSERT_EQ(input.feature(0).feature_size(), 1);
  EXPECT_EQ(input.feature(0).feature(0).type(), "word");
  EXPECT_EQ(input.feature(0).feature(0).feature_size(), 0);
  EXPECT_EQ(input.DebugString(), "input.token.word");
  EXPECT_EQ(descriptor.DebugString(), "input.token.word\n");
}

TEST(FELParserTest, BracesArgumentsAndParameters) {
  FeatureExtractorDescriptor descriptor;
  ASSERT_TRUE(Parse("input(1).token { word tag } offset(-1) f(2, 3) "
                    "g(a=b, c=1, d=\"x y\", a=z)",
                    &descriptor));
  ASSERT_EQ(descriptor.feature_size(), 4);
  const FeatureFunctionDescriptor& input = descriptor.feature(0);
  EXPECT_EQ(input.argument(), 1);
  ASSERT_EQ(input.feature(0).feature_size(), 2);
  EXPECT_EQ(input.feature(0).feature(1).type(), "tag");
  EXPECT_EQ(descriptor.feature(1).argument(), -1);
  EXPECT_EQ(descriptor.feature(2).argument(), 3);
  const FeatureFunctionDescriptor& g = descriptor.feature(3);
  ASSERT_EQ(g.parameter_size(), 4);
  EXPECT_EQ(g.parameter(2).name(), "d");
  EXPECT_EQ(g.parameter(2).value(), "x y");
  EXPECT_EQ(g.parameter(3).value(), "z");
}

TEST(FELParserTest, PrintedForms) {
  const struct {
    const char* text;
    const char* printed;
  } cases[] = {
      {"input.token.word", "input.token.word\n"},
      {"input(1).token { word tag }", "input(1).token { word tag } \n"},
      {"f(0)", "f\n"},
      {"f(2, 3)", "f(3)\n"},
      {"f(a=b, c=1, d=\"x y\")", "f(a=\"b\",c=\"1\",d=\"x y\")\n"},
      {"f(5, a=b)", "f(5,a=\"b\")\n"},
      {"f(a=b, +16)", "f(16,a=\"b\")\n"},
      {"f:myname.g", "f.g\n"},
      {"f { }  g { h }", "f\ng.h\n"},
      {"f { a { b c } d }", "f { a { b c }  d } \n"},
      {"a-b/c_1 # comment\n_x", "a-b/c_1\n_x\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Print(c.text), c.printed) << c.text;
}

TEST(FELParserTest, ExplicitNames) {
  FeatureExtractorDescriptor descriptor;
  ASSERT_TRUE(Parse("f:myname g(1):\"my name\"", &descriptor));
  EXPECT_EQ(descriptor.feature(0).name(), "myname");
  EXPECT_EQ(descriptor.feature(1).name(), "my name");
}

TEST(FELParserTest, SyntaxErrorsAreReported) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"a=1", "Invalid syntax: feature expected"},
      {"(x)", "Feature type name expected"},
      {"f:3", "Feature name expected"},
      {"f(a)", "= expected"},
      {"f(a=)", "Parameter value expected"},
      {"f(1.5)", "Unable to parse number"},
      {"f(-)", "Unable to parse number"},
      {"f(,)", "Syntax error in parameter list"},
      {"f(a=b", ") expected"},
      {"f{ g", "Feature type name expected"},
      {"f.(", "Feature type name expected"},
      {"f(a=\"b", "Unterminated string"},
      {"f(\"x", "Unterminated string"},
  };
  for (const auto& c : cases) {
    FeatureExtractorDescriptor descriptor;
    std::string log;
    EXPECT_FALSE(Parse(c.text, &descriptor, &log)) << c.text;
    EXPECT_THAT(log, HasSubstr(std::string(": ") + c.message + "\n"))
        << c.text;
    EXPECT_EQ(log.rfind("[ERROR] kelpm : ", 0), 0u) << log;
  }
}

TEST(FELParserTest, ErrorReportNamesLineAndColumn) {
  FeatureExtractorDescriptor descriptor;
  std::string log;
  EXPECT_FALSE(Parse("f\n  g(x)", &descriptor, &log));
  EXPECT_THAT(log, HasSubstr(": Error in feature model, line 2, position 6: "
                             "= expected\n      g(x) <--HERE\n"));
  // Features before the error stay.
  ASSERT_EQ(descriptor.feature_size(), 2);
  EXPECT_EQ(descriptor.feature(0).type(), "f");
  EXPECT_EQ(descriptor.feature(1).type(), "g");
}

std::string Chain(int levels) {
  std::string text = "a";
  for (int i = 1; i < levels; ++i) text += ".a";
  return text;
}

std::string Braces(int levels) {
  std::string text;
  for (int i = 1; i < levels; ++i) text += "a { ";
  text += "a";
  for (int i = 1; i < levels; ++i) text += " }";
  return text;
}

TEST(FELParserTest, NestingIsBounded) {
  FeatureExtractorDescriptor descriptor;
  EXPECT_TRUE(Parse(Chain(FELParser::kMaxNestingDepth), &descriptor));
  EXPECT_TRUE(Parse(Braces(FELParser::kMaxNestingDepth), &descriptor));
  for (const std::string& text :
       {Chain(FELParser::kMaxNestingDepth + 1),
        Braces(FELParser::kMaxNestingDepth + 1), Chain(10000),
        Braces(10000)}) {
    std::string log;
    EXPECT_FALSE(Parse(text, &descriptor, &log));
    EXPECT_THAT(log, HasSubstr(": Feature nesting too deep\n"));
  }
}

TEST(FELParserTest, RoundTripOfPrintedText) {
  const std::string printed =
      Print("stack(2).offset(-1, a=\"q r\").token { word f(x=1.2.3) } #\n"
            "input.char-bigram");
  EXPECT_EQ(Print(printed), printed);
}

}  // namespace
}  // namespace nlp_kelp::mobile
