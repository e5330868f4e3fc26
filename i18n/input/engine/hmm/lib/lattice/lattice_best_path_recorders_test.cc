#include <string>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_from_start_recorder.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_to_end_recorder.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

ScoredEdge Edge(int start, int end, float score) {
  ScoredEdge edge;
  edge.start_vertex = static_cast<int16_t>(start);
  edge.end_vertex = static_cast<int16_t>(end);
  edge.score = score;
  return edge;
}

TEST(LatticeBestPathFromStartRecorderTest, BestScoresAlongTheLattice) {
  LatticeBestPathFromStartRecorder recorder;
  recorder.AddEdge(Edge(0, 2, -1));
  recorder.AddEdge(Edge(2, 3, -2));
  recorder.AddEdge(Edge(1, 3, -5));
  EXPECT_EQ(recorder.GetBestScoreFromStart(0), 0);
  EXPECT_EQ(recorder.GetBestScoreFromStart(1), 0);
  EXPECT_EQ(recorder.GetBestScoreFromStart(2), -1);
  EXPECT_EQ(recorder.GetBestScoreFromStart(3), -3);
  EXPECT_EQ(recorder.GetBestScoreFromStart(7), -10000000.0f);
  EXPECT_EQ(recorder.GetBestScoreFromStart(-1), -10000000.0f);

  absl::CaptureLogSink capture;
  recorder.AddEdge(Edge(0, 1, 5));
  recorder.AddEdge(Edge(-1, 4, 5));
  recorder.AddEdge(Edge(4, 4, 5));
  EXPECT_THAT(capture.Messages(),
              Contains("Can't add edge end_vertex_index 1 smaller than 3"));
  EXPECT_EQ(capture.Messages().size(), 3u);
  EXPECT_EQ(recorder.GetBestScoreFromStart(1), 0);
  EXPECT_EQ(recorder.GetBestScoreFromStart(4), -10000000.0f);

  recorder.Expand(5);
  EXPECT_EQ(recorder.GetBestScoreFromStart(5), -3);
  recorder.ResetFrom(2);
  EXPECT_EQ(recorder.GetBestScoreFromStart(1), 0);
  EXPECT_EQ(recorder.GetBestScoreFromStart(2), -10000000.0f);
  recorder.ResetFrom(0);
  EXPECT_EQ(recorder.GetBestScoreFromStart(0), 0);
}

TEST(LatticeBestPathToEndRecorderTest, BestScoresToTheLastVertex) {
  LatticeBestPathToEndRecorder recorder(4);
  recorder.AddEdge(Edge(0, 1, -1));
  recorder.AddEdge(Edge(1, 2, -2));
  recorder.AddEdge(Edge(0, 2, -5));
  EXPECT_EQ(recorder.GetBestScoreToEnd(0), -3);
  EXPECT_EQ(recorder.GetBestScoreToEnd(1), -2);
  EXPECT_EQ(recorder.GetBestScoreToEnd(2), 0);
  EXPECT_EQ(recorder.GetBestScoreToEnd(3), -10000.0f);
  // A repeated start vertex raises its stored edge.
  recorder.AddEdge(Edge(0, 2, -1));
  EXPECT_EQ(recorder.GetBestScoreToEnd(0), -1);
  recorder.AddEdge(Edge(0, 2, -4));
  EXPECT_EQ(recorder.GetBestScoreToEnd(0), -1);

  absl::CaptureLogSink capture;
  recorder.AddEdge(Edge(-1, 2, 10));
  recorder.AddEdge(Edge(0, 1, 10));
  EXPECT_THAT(capture.Messages(),
              Contains("Can't add edge end_vertex_index equals to 1 smaller "
                       "than 2"));
  EXPECT_EQ(capture.Messages().size(), 2u);
  EXPECT_EQ(recorder.GetBestScoreToEnd(0), -1);
  EXPECT_EQ(recorder.GetBestScoreToEnd(1), -2);

  recorder.ResetFrom(2);
  EXPECT_EQ(recorder.GetBestScoreToEnd(0), -1);
  EXPECT_EQ(recorder.GetBestScoreToEnd(1), 0);
  EXPECT_EQ(recorder.GetBestScoreToEnd(2), -10000.0f);
  recorder.ResetMaxInEdgeNum(1);
  EXPECT_EQ(recorder.GetBestScoreToEnd(0), 0);
  EXPECT_EQ(recorder.GetBestScoreToEnd(1), -10000.0f);
}

// More start vertices than kept in-edges: the heap reorders the kept ones,
// and a raised score changes their ranks.
TEST(LatticeBestPathToEndRecorderTest, FullInEdgeListRaisesTheRightEdge) {
  LatticeBestPathToEndRecorder recorder(2);
  recorder.AddEdge(Edge(0, 3, -9));
  recorder.AddEdge(Edge(1, 3, -1));
  recorder.AddEdge(Edge(2, 3, -5));  // drops 0 -> 3
  recorder.AddEdge(Edge(2, 3, -0.5));
  EXPECT_EQ(recorder.GetBestScoreToEnd(2), -0.5f);
  EXPECT_EQ(recorder.GetBestScoreToEnd(1), -1);
  EXPECT_EQ(recorder.GetBestScoreToEnd(0), -10000.0f);
  recorder.AddEdge(Edge(0, 3, -0.7f));  // now 1 -> 3 ranks lowest
  EXPECT_EQ(recorder.GetBestScoreToEnd(0), -0.7f);
  EXPECT_EQ(recorder.GetBestScoreToEnd(1), -10000.0f);
  EXPECT_EQ(recorder.GetBestScoreToEnd(2), -0.5f);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
