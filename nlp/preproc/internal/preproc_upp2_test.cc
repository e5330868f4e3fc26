#include "nlp/preproc/internal/preproc_upp2.h"

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "util/task/status_matchers.h"

namespace nlp {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::util::testing::IsOk;
using ::util::testing::StatusIs;
using U = PreprocUtilities;

// (surface, begin, end, kind) per token; kind "m" meta, "c" context, "" text.
using TokenRow = std::tuple<std::string, int, int, std::string>;

std::vector<TokenRow> Rows(const Segment& segment) {
  std::vector<TokenRow> rows;
  for (const Token& token : segment.tokens()) {
    const auto [begin, end] = U::GetByteOffsets(token);
    rows.emplace_back(token.surface(), begin, end,
                      U::IsMetaToken(token)      ? "m"
                      : U::IsContextToken(token) ? "c"
                                                 : "");
  }
  return rows;
}

Segment MakeEditedSegment(const std::string& text,
                    const std::function<void(TokenizableSegment*)>& edit) {
  TokenizableSegment view(new Segment(U::ConvertTextToSegment(text, false, true)));
  if (edit) edit(&view);
  const std::unique_ptr<Segment> owned(view.Release());
  return *owned;
}

std::vector<Segment> RunUpp2(const std::string& spec, std::vector<Segment> segments) {
  auto epp = ExtendedPreprocessor::Create(spec, "", "", "", false);
  EXPECT_THAT(epp.status(), IsOk());
  if (!epp.ok()) return {};
  ExtendedPreprocOptions options;
  EXPECT_THAT((*epp)->PreprocessUsingSegments(options, "p", &segments), IsOk());
  return segments;
}

TEST(GetSpansTest, TextRunsAndSpecialTokens) {
  const Segment segment = MakeEditedSegment("a b c  ", [](TokenizableSegment* s) {
    s->InsertMetaToken(2, "<m>");
    s->InsertContextToken(4, "ctx");
  });
  std::vector<std::tuple<int, int, int, int, int>> spans;
  for (const Span& span : GetSpans(segment)) {
    spans.emplace_back(span.type, span.first_byte, span.end_byte,
                       span.first_token, span.end_token);
  }
  // The spaces after the last special token give no span.
  EXPECT_THAT(spans, ElementsAre(std::make_tuple(SPAN_TEXT, 0, 3, 0, 2),
                                 std::make_tuple(SPAN_META, 3, 3, 2, 3),
                                 std::make_tuple(SPAN_TEXT, 3, 5, 3, 4),
                                 std::make_tuple(SPAN_CONTEXT, 5, 5, 4, 5)));
  EXPECT_TRUE(GetSpans(Segment()).empty());

  const Segment plain = MakeEditedSegment(" x y", nullptr);
  ASSERT_EQ(GetSpans(plain).size(), 1u);
  EXPECT_EQ(GetSpans(plain).front().end_byte, 4);
}

TEST(PreprocUpp2Test, KeepsMetaTokensAndRetokenisesContextTokens) {
  std::vector<Segment> segments;
  segments.push_back(MakeEditedSegment("a b c", [](TokenizableSegment* s) {
    s->InsertMetaToken(2, "<m>");
  }));
  segments.push_back(MakeEditedSegment("z", [](TokenizableSegment* s) {
    s->InsertContextToken(1, "x y");
  }));
  segments = RunUpp2("PreprocUpp2/p", std::move(segments));
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_THAT(Rows(segments[0]),
              ElementsAre(TokenRow("a", 0, 1, ""), TokenRow("b", 2, 3, ""),
                          TokenRow("<m>", 3, 3, "m"), TokenRow("c", 4, 5, "")));
  EXPECT_EQ(U::GetRawText(segments[0]), "a b c");
  EXPECT_THAT(Rows(segments[1]),
              ElementsAre(TokenRow("z", 0, 1, ""), TokenRow("x", 1, 1, "c"),
                          TokenRow("y", 1, 1, "c")));
  EXPECT_TRUE(U::IsUserInputConsistent(segments));
}

TEST(PreprocUpp2Test, EthiopicWordspaceSeparatesWords) {
  // Two three-letter words around U+1361; every letter is three bytes.
  std::vector<Segment> segments = {
      MakeEditedSegment("\u1230\u120B\u121D\u1361\u12D3\u1208\u121D", nullptr)};
  segments = RunUpp2("PreprocUpp2/p:split_hyphenated_words=false", std::move(segments));
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_THAT(Rows(segments[0]),
              ElementsAre(TokenRow("\u1230\u120B\u121D", 0, 9, ""),
                          TokenRow("\u12D3\u1208\u121D", 12, 21, "")));
}

TEST(PreprocUpp2Test, ConfigurationErrorsAreStatuses) {
  EXPECT_THAT(
      ExtendedPreprocessor::Create("PreprocUpp2/p:split_hyphenated_words=maybe",
                                   "", "", "", false)
          .status(),
      StatusIs(absl::StatusCode::kInvalidArgument,
               "absl::SimpleAtob(value, &split_hyphenated_words_)"));
  EXPECT_THAT(
      ExtendedPreprocessor::Create("PreprocUpp2/p:size=1", "", "", "", false)
          .status(),
      StatusIs(absl::StatusCode::kInvalidArgument, "Unknown option \"size\""));
  EXPECT_THAT(ExtendedPreprocessor::Create("PreprocUpp2/p:upp_todo=\"left:x\"", "",
                                           "", "", false)
                  .status(),
              StatusIs(absl::StatusCode::kInvalidArgument, HasSubstr("'x'")));
  // A todo of its own replaces the default.
  auto epp = ExtendedPreprocessor::Create(
      "PreprocUpp2/p:upp_todo=\"left:right\"", "", "", "", false);
  ASSERT_THAT(epp.status(), IsOk());
}

}  // namespace
}  // namespace nlp
