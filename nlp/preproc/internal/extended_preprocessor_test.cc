#include "nlp/preproc/internal/extended_preprocessor.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/escaping.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "util/task/status_matchers.h"

namespace nlp {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;
using ::util::testing::StatusIs;
using U = PreprocUtilities;

constexpr char kComponents[] =
    "PreprocTestSplitter/split,PreprocTestSplitter/semi:at=;,"
    "PreprocTestUpper/up,PreprocTestTagger/tag:tag=x,PreprocTestRecorder/rec";

std::vector<std::string> Surfaces(const std::vector<Segment>& segments) {
  std::vector<std::string> surfaces;
  for (const Segment& segment : segments) {
    surfaces.push_back(U::GetSurfaceText(segment));
  }
  return surfaces;
}

class ExtendedPreprocessorTest : public ::testing::Test {
 protected:
  ExtendedPreprocessor epp_{kComponents, "", "", "", false};
  ExtendedPreprocOptions options_;
  std::vector<Segment> segments_;
};

TEST_F(ExtendedPreprocessorTest, RunsThePassesInTodoOrder) {
  ASSERT_OK(epp_.PreprocessUsingText(options_, "split:up:tag", "a,b c",
                                     &segments_));
  ASSERT_EQ(segments_.size(), 2);
  EXPECT_THAT(Surfaces(segments_), ElementsAre("A,~~x", "B~~x C~~x"));
  EXPECT_EQ(U::GetRawText(segments_[1]), "b c");
  EXPECT_EQ(U::GetTokenizedText(segments_), "A,\tB C");
  EXPECT_TRUE(U::IsUserInputConsistent(segments_));

  PreprocComponent::CounterMap counters;
  epp_.ExtractAndClearCounters(&counters);
  EXPECT_THAT(counters, UnorderedElementsAre(Pair("split-pieces", 2),
                                             Pair("up-tokens", 3)));
  epp_.ExtractAndResetTimeStatistics(&counters);
  EXPECT_EQ(counters.size(), 2);
}

// Stored segments that break the record invariants are refused, not run.
TEST_F(ExtendedPreprocessorTest, BrokenStoredSegmentsAreRefused) {
  for (const char* hex : {"120608091a001a00", "0a0e0a01611201611a06081e12022000",
                          "0a0e0a01611201611a06080012022005"}) {
    for (const char* todo : {"", "split:up:tag", "up:tag", "tag"}) {
      std::vector<Segment> segments(1);
      ASSERT_TRUE(segments[0].ParseFromString(absl::HexStringToBytes(hex)));
      const std::string before = segments[0].SerializeAsString();
      EXPECT_THAT(epp_.PreprocessUsingSegments(options_, todo, &segments),
                  StatusIs(absl::StatusCode::kInvalidArgument,
                           HasSubstr("Segment 0 breaks the invariants")))
          << hex << " " << todo;
      ASSERT_EQ(segments.size(), 1);
      EXPECT_EQ(segments[0].SerializeAsString(), before);
    }
  }
}

TEST_F(ExtendedPreprocessorTest, EmptyTodoStillRearrangesSurfaces) {
  for (const char* todo : {"", ":", "::"}) {
    segments_.assign(1, U::ConvertTextToSegment("dog", false, false));
    Token* token = segments_[0].mutable_tokens(0);
    TokenAnnotation* annotation = token->add_annotations();
    annotation->set_type(TokenAnnotation::SURFACE_INSERTION_LEFT);
    annotation->add_labels()->set_data("the");
    ASSERT_OK(epp_.PreprocessUsingSegments(options_, todo, &segments_));
    EXPECT_EQ(segments_[0].tokens(0).surface(), "the dog") << todo;
  }
}

TEST_F(ExtendedPreprocessorTest, TextBecomesSegmentsAtTabs) {
  ASSERT_OK(epp_.PreprocessUsingText(options_, "", "a\tb c\tc", &segments_));
  EXPECT_EQ(segments_.size(), 3);
  // Appended after what the vector holds.
  ASSERT_OK(epp_.PreprocessUsingText(options_, "", "d", &segments_));
  EXPECT_EQ(segments_.size(), 4);

  options_.split_text_into_segments = false;
  ASSERT_OK(epp_.PreprocessUsingText(options_, "up", "a\tb c\tc", &segments_));
  ASSERT_EQ(segments_.size(), 1);
  EXPECT_THAT(U::GetTokenVector(segments_[0]), ElementsAre("A", "B", "C", "C"));
}

TEST_F(ExtendedPreprocessorTest, ArbitraryComponentsRunInTheCurrentPass) {
  PreprocComponent::CounterMap counters;
  ASSERT_OK(epp_.PreprocessUsingText(options_, "rec:up:rec:tag:rec", "a\tb",
                                     &segments_));
  epp_.ExtractAndClearCounters(&counters);
  // As a split component it sees each pending piece.
  EXPECT_THAT(counters, UnorderedElementsAre(Pair("rec-split", 2),
                                             Pair("rec-tokenize", 1),
                                             Pair("rec-annotate", 1),
                                             Pair("up-tokens", 2)));
  // An arbitrary component keeps the current pass.
  EXPECT_THAT(
      epp_.PreprocessUsingText(options_, "tag:rec:split", "a", &segments_),
      StatusIs(absl::StatusCode::kFailedPrecondition,
               "Wrong order of components in: tag:rec:split for component "
               "PreprocTestSplitter"));
}

TEST_F(ExtendedPreprocessorTest, ConsecutiveSplitsCutTheSamePieces) {
  ASSERT_OK(epp_.PreprocessUsingText(options_, "split:semi:tag", "a,b;c,d",
                                     &segments_));
  EXPECT_THAT(Surfaces(segments_),
              ElementsAre("a,~~x", "b;~~x", "c,~~x", "d~~x"));
  // Every segment gives at least one piece, an empty one when it has no
  // raw text.
  segments_.assign(3, Segment());
  ASSERT_OK(epp_.PreprocessUsingSegments(options_, "split:up", &segments_));
  EXPECT_EQ(segments_.size(), 3);
  EXPECT_EQ(U::NumTokens(segments_), 0);
  segments_.clear();
  ASSERT_OK(epp_.PreprocessUsingSegments(options_, "split:up", &segments_));
  EXPECT_THAT(segments_, IsEmpty());
}

TEST_F(ExtendedPreprocessorTest, SplitRebuildsFromRawText) {
  options_.skip_user_input = true;
  ASSERT_OK(epp_.PreprocessUsingText(options_, "up", "a b", &segments_));
  EXPECT_EQ(U::NumTokens(segments_), 2);
  // Without raw text a split pass rebuilds empty segments.
  segments_.clear();
  ASSERT_OK(epp_.PreprocessUsingText(options_, "split:up", "a b", &segments_));
  EXPECT_EQ(segments_.size(), 1);
  EXPECT_EQ(U::NumTokens(segments_), 0);
}

TEST_F(ExtendedPreprocessorTest, IdsAreShortNamesOrSpecifications) {
  ASSERT_OK(epp_.PreprocessUsingText(options_, "PreprocTestUpper/up", "a",
                                     &segments_));
  EXPECT_EQ(U::GetSurfaceText(segments_), "A");
}

TEST_F(ExtendedPreprocessorTest, BadTodosFail) {
  absl::CaptureLogSink capture;
  EXPECT_THAT(epp_.PreprocessUsingText(options_, "up:x", "a", &segments_),
              StatusIs(absl::StatusCode::kNotFound,
                       "Could not find component with ID: x"));
  EXPECT_THAT(capture.Messages(),
              Contains("Unknown operation 'x'. List of known short names: "
                       "GetShortNames() = [\"rec\", \"semi\", \"split\", "
                       "\"tag\", \"up\"]"));

  segments_.clear();
  EXPECT_THAT(
      epp_.PreprocessUsingText(options_, "up::split", "a,b", &segments_),
      StatusIs(absl::StatusCode::kFailedPrecondition,
               "Wrong order of components in: up::split for component "
               "PreprocTestSplitter"));
  // The tokenize component had already run; no surface step followed.
  ASSERT_EQ(segments_.size(), 1);
  EXPECT_EQ(U::GetTokenizedText(segments_), "A,B");
}

TEST_F(ExtendedPreprocessorTest, ReducedTodoStrings) {
  EXPECT_EQ(epp_.GetReducedTodoString("a:b:c", "b"), "a:c");
  EXPECT_EQ(epp_.GetReducedTodoString("xy:ax:b:c", "x.*::c"), "ax:b");
  EXPECT_EQ(epp_.GetReducedTodoString(":a::b:", ""), "a:b");

  absl::CaptureLogSink capture;
  EXPECT_EQ(epp_.GetReducedTodoString("split:up:zz:tag:rec", PREPROC_TOKENIZE),
            "split:tag:rec");
  EXPECT_THAT(capture.Messages(),
              Contains("Ignoring undefined extended preprocessor operation "
                       "'zz'"));
  EXPECT_EQ(epp_.GetReducedTodoString("split:rec", PREPROC_ARBITRARY),
            "split");
}

TEST(ExtendedPreprocessorSharedTest, SharedFactoryShareComponents) {
  const ExtendedPreprocessor first(kComponents, "", "", "", true);
  const ExtendedPreprocessor second(kComponents, "", "", "", true);
  const std::shared_ptr<PreprocComponentFactory> factory =
      PreprocComponentFactory::GetSharedFactory();
  EXPECT_EQ(factory->GetAllComponents().size(), 5);

  std::vector<Segment> segments;
  ASSERT_OK(first.PreprocessUsingText(ExtendedPreprocOptions(), "up", "a b",
                                      &segments));
  PreprocComponent::CounterMap counters;
  second.ExtractAndClearCounters(&counters);
  EXPECT_THAT(counters, ElementsAre(Pair("up-tokens", 2)));
}

TEST(ExtendedPreprocessorSharedTest, ServesSeveralThreads) {
  const ExtendedPreprocessor epp(kComponents, "", "", "", false);
  std::vector<std::string> results(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&epp, &results, i] {
      std::vector<Segment> segments;
      const std::string text = "t" + std::to_string(i) + ",u";
      CHECK_OK(epp.PreprocessUsingText(ExtendedPreprocOptions(),
                                       "split:up:tag", text, &segments));
      results[i] = U::GetSurfaceText(segments);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(results[i], "T" + std::to_string(i) + ",~~x\tU~~x");
  }
}

// Create answers with a status what the constructor stops on.
TEST(ExtendedPreprocessorCreateTest, ConfigurationErrorsAreStatuses) {
  const struct {
    const char* list;
    const char* service;
    const char* message;
  } kCases[] = {
      {"PreprocTestUpper", "svc", "No preproc service support"},
      {"PreprocTestUpper,\"", "", "Invalid component specification list"},
      {"PreprocTestUpper,Nope/n", "", "unknown type 'Nope'"},
      {"PreprocTestUpper/u,PreprocTestTagger/u", "", "Short name 'u'"},
      {"PreprocTestSplitter/s:at=long", "", "Unknown option \"at\""},
  };
  for (const auto& c : kCases) {
    EXPECT_THAT(
        ExtendedPreprocessor::Create(c.list, "", "", c.service, false).status(),
        StatusIs(absl::StatusCode::kInvalidArgument, HasSubstr(c.message)))
        << c.list;
  }
  auto epp = ExtendedPreprocessor::Create(kComponents, "", "", "", true);
  ASSERT_TRUE(epp.ok()) << epp.status();
  std::vector<Segment> segments;
  ASSERT_TRUE((*epp)->PreprocessUsingText(ExtendedPreprocOptions(), "split:up",
                                          "a,b", &segments)
                  .ok());
  EXPECT_THAT(Surfaces(segments), ElementsAre("A,", "B"));
}

TEST(ExtendedPreprocessorDeathTest, ConfigurationErrorsAreFatal) {
  EXPECT_DEATH(ExtendedPreprocessor("PreprocTestUpper", "", "", "svc", false),
               "No preproc service support for mobile devices\\.");
  EXPECT_DEATH(ExtendedPreprocessor("PreprocTestUpper,Nope/n", "", "", "",
                                    false),
               "Failed to create N3nlp16PreprocComponentE with spec 'Nope/n'");
  EXPECT_DEATH(ExtendedPreprocessor("PreprocTestUpper/u,PreprocTestTagger/u",
                                    "", "", "", false),
               "Double insertion of N3nlp16PreprocComponentE "
               "'PreprocTestUpper/u' and short name 'u'");
  EXPECT_DEATH(
      {
        const ExtendedPreprocessor epp("PreprocTestUpper", "", "", "", false);
        ExtendedPreprocOptions options;
        options.split_text_into_segments = false;
        epp.PreprocessUsingText(options, "", "a", nullptr).IgnoreError();
      },
      "Check failed: segments");
}

}  // namespace
}  // namespace nlp
