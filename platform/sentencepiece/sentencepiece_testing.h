// For tests that need SentencePiece: skips them in the builds that cannot
// load it (see kSentencePieceAvailable) and runs them everywhere else.
//
//   TEST(MyTest, Encodes) {
//     SKIP_WITHOUT_SENTENCEPIECE();
//     ...
#ifndef PLATFORM_SENTENCEPIECE_SENTENCEPIECE_TESTING_H_
#define PLATFORM_SENTENCEPIECE_SENTENCEPIECE_TESTING_H_

#include "gtest/gtest.h"
#include "platform/sentencepiece/sentencepiece_model.h"

#define SKIP_WITHOUT_SENTENCEPIECE()                                 \
  if (::platform::sentencepiece::kSentencePieceAvailable) {          \
  } else /* NOLINT */                                                \
    GTEST_SKIP() << ::platform::sentencepiece::kSentencePieceUnavailable

#endif  // PLATFORM_SENTENCEPIECE_SENTENCEPIECE_TESTING_H_
