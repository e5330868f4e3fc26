#include "wordferry/device/mt/embedded/decoded_sequence.h"

#include "gtest/gtest.h"

namespace wordferry {
namespace device {
namespace mt {
namespace embedded {
namespace {

TEST(DecodedSequenceTest, DebugString) {
  DecodedSequence sequence;
  sequence.score = 0.5f;
  sequence.ids = {3, 2};
  sequence.atten_probs = {{0.25f, 0.75f}, {1.0f, 0.0f}};
  EXPECT_EQ(sequence.DebugString(),
            "Segment score=0.5: [3, 2]\nAttention probabilities:\n"
            "3: [0.25, 0.75]\n2: [1, 0]\n");

  DecodedSequence empty;
  empty.score = -1.25f;
  EXPECT_EQ(empty.DebugString(),
            "Segment score=-1.25: []\nAttention probabilities:\n");

  DecodedSequence long_score;
  long_score.score = 1.0f / 3.0f;
  long_score.ids = {7};
  long_score.atten_probs = {{}};
  EXPECT_EQ(long_score.DebugString(),
            "Segment score=0.333333: [7]\nAttention probabilities:\n7: []\n");
}

TEST(DecodedSequenceDeathTest, MismatchedRowsAreFatal) {
  DecodedSequence sequence;
  sequence.ids = {3, 2};
  sequence.atten_probs = {{1.0f}};
  EXPECT_DEATH(sequence.DebugString(), "ids.size\\(\\) == atten_probs.size\\(\\)");
}

}  // namespace
}  // namespace embedded
}  // namespace mt
}  // namespace device
}  // namespace wordferry
