#include "nlp/preproc/internal/preproc_sentence_piece_model.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "platform/sentencepiece/sentencepiece_testing.h"
#include "strings/escaping.h"
#include "util/task/status_matchers.h"

namespace nlp {
namespace {

using ::testing::HasSubstr;
using ::testing::SizeIs;
using ::util::testing::IsOk;
using ::util::testing::StatusIs;

constexpr char kSpBow[] = "\xE2\x96\x81";  // ▁

// Trained at build time by spm_train (translating/offline/prepostprocessor).
std::string ReadTinyModel() {
  std::ifstream in(LW_TEST_SPM_MODEL, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// As the translator writes the splitter's tokenizer.
std::string SpSpec(const std::string& mode, const std::string& model) {
  std::string base32;
  VANTRx_strings::Base32Escape(model, &base32);
  return absl::StrCat("PreprocSentencePieceModel/spm:mode=", mode,
                      ":serialized_model=#BINDATA#", base32.size(), ":",
                      base32);
}

std::vector<Segment> RunSpPipeline(const std::string& spec, const std::string& text) {
  absl::StatusOr<std::unique_ptr<ExtendedPreprocessor>> epp =
      ExtendedPreprocessor::Create(spec, "", "", "", false);
  EXPECT_THAT(epp, IsOk());
  std::vector<Segment> segments;
  if (!epp.ok()) return segments;
  EXPECT_THAT((*epp)->PreprocessUsingText(ExtendedPreprocOptions(), "spm",
                                          text, &segments),
              IsOk());
  return segments;
}

constexpr char kText[] = "hello small world become pieces";

TEST(PreprocSentencePieceModelTest, AnnotateRecordsPiecesPerToken) {
  SKIP_WITHOUT_SENTENCEPIECE();
  const std::string model = ReadTinyModel();
  ASSERT_FALSE(model.empty());
  const std::vector<Segment> segments = RunSpPipeline(SpSpec("annotate", model), kText);
  ASSERT_THAT(segments, SizeIs(1));
  const std::vector<std::string> words = absl::StrSplit(kText, ' ');
  ASSERT_EQ(segments[0].tokens_size(), static_cast<int>(words.size()));
  int total_pieces = 0;
  for (int i = 0; i < segments[0].tokens_size(); ++i) {
    const Token& token = segments[0].tokens(i);
    EXPECT_EQ(token.raw(), words[i]);
    const std::vector<std::string> pieces = absl::StrSplit(token.surface(), ' ');
    total_pieces += pieces.size();
    // The word-start mark comes first, and the pieces spell the word.
    EXPECT_TRUE(absl::StartsWith(pieces[0], kSpBow)) << token.surface();
    EXPECT_EQ(absl::StrJoin(pieces, ""), kSpBow + words[i]);
  }
  // The vocabulary is too small to hold every word whole.
  EXPECT_GT(total_pieces, static_cast<int>(words.size()));

  const std::vector<Segment> tokenized = RunSpPipeline(SpSpec("TOKENIZE", model), kText);
  ASSERT_THAT(tokenized, SizeIs(1));
  EXPECT_EQ(tokenized[0].tokens_size(), total_pieces);
  std::string joined;
  for (const Token& token : tokenized[0].tokens()) {
    EXPECT_EQ(token.raw(), token.surface());
    joined += token.raw();
  }
  EXPECT_EQ(joined, absl::StrCat(kSpBow, absl::StrJoin(words, kSpBow)));
}

TEST(PreprocSentencePieceModelTest, BadSpecificationsAreConfigurationErrors) {
  SKIP_WITHOUT_SENTENCEPIECE();
  const std::string model = ReadTinyModel();
  const struct {
    std::string spec;
    std::string message;
  } kCases[] = {
      {SpSpec("split", model), "Unsupported mode: split"},
      {absl::StrCat(SpSpec("annotate", model), ":strict=0"),
       "Unknown option: strict=0"},
      {"PreprocSentencePieceModel/spm:serialized_model=1",
       "Base32Unescape(value, &serialized_model)"},
      {SpSpec("annotate", "these bytes are no model"),
       "Could not load the SentencePiece model: "},
  };
  for (const auto& c : kCases) {
    PreprocComponentFactory factory;
    const absl::Status status =
        factory.CreateComponent(c.spec)->GetConfigurationStatus();
    EXPECT_THAT(status, StatusIs(absl::StatusCode::kInvalidArgument,
                                 HasSubstr(c.message)))
        << c.spec;
    if (absl::EndsWith(c.message, ": ")) {
      // SentencePiece's own message follows.
      EXPECT_GT(status.message().size(), c.message.size()) << status;
    }
  }
}

}  // namespace
}  // namespace nlp
