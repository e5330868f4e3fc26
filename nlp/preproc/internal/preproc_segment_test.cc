#include "nlp/preproc/internal/preproc_segment.h"

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/preproc/upp2/token.h"

namespace nlp {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using UToken = universal_preprocessor::Token;

std::vector<std::string> Surfaces(const TokenizableSegment& view) {
  std::vector<std::string> out;
  for (const Token& token : view.tokens()) out.push_back(token.surface());
  return out;
}

std::vector<std::string> Raws(const TokenizableSegment& view) {
  std::vector<std::string> out;
  for (const Token& token : view.tokens()) out.push_back(token.raw());
  return out;
}

// The BEGIN_AND_END_BYTES range of each token.
std::vector<std::pair<int, int>> Ranges(const TokenizableSegment& view) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < view.tokens_size(); ++i) {
    const TokenAnnotation& bytes =
        view.GetTokenAnnotation(i, TokenAnnotation::BEGIN_AND_END_BYTES);
    out.emplace_back(bytes.labels(0).int_value(), bytes.labels(1).int_value());
  }
  return out;
}

// A segment of universal tokens with the given ranges and no user input.
Segment* MakeUTokenSegment(const std::vector<UToken>& tokens) {
  TokenizableSegment view(new Segment);
  view.SetText(tokens, "", false);
  return view.Release();
}

TEST(TokenizableSegmentTest, SetTextCutsAtSpacesAndTabs) {
  TokenizableSegment view(new Segment);
  view.SetText("a\tb  c");
  EXPECT_THAT(Raws(view), ElementsAre("a", "\t", "b", "c"));
  EXPECT_THAT(Surfaces(view), ElementsAre("a", "\t", "b", "c"));
  EXPECT_THAT(Ranges(view),
              ElementsAre(Pair(0, 1), Pair(1, 2), Pair(2, 3), Pair(5, 6)));
  std::string user_input;
  ASSERT_TRUE(view.HasUserInputAnnotation(&user_input));
  EXPECT_EQ(user_input, "a\tb  c");
  const SegmentAnnotation_Label_Span& span =
      view.GetSegmentAnnotation(SegmentAnnotation::USER_INPUT)
          .labels(0)
          .spans(0);
  EXPECT_EQ(span.start(), 0);
  EXPECT_EQ(span.end(), 4);

  EXPECT_DEATH(view.SetText("x"),
               "!HasUserInputAnnotation\\(\\).*Calling SetText\\(\\) is not "
               "allowed after the original-user input has been added as an "
               "annotation.");
}

TEST(TokenizableSegmentTest, SetTextWithoutUserInput) {
  TokenizableSegment view(new Segment);
  view.AddTokenText("old");
  view.SetText("");
  EXPECT_EQ(view.tokens_size(), 0);
  EXPECT_FALSE(view.HasUserInputAnnotation());

  const std::vector<absl::string_view> pieces = {"w1", "w2"};
  view.SetText(pieces, "");
  EXPECT_THAT(Surfaces(view), ElementsAre("w1", "w2"));
  EXPECT_EQ(view.GetTokenAnnotationIndex(view.tokens(0),
                                         TokenAnnotation::BEGIN_AND_END_BYTES),
            -1);
  EXPECT_FALSE(view.HasUserInputAnnotation());
  // Still allowed: no user input was recorded.
  view.SetText("a b");
  EXPECT_THAT(Ranges(view), ElementsAre(Pair(0, 1), Pair(2, 3)));

  TokenizableSegment other(new Segment);
  const std::string source = "abc";
  EXPECT_DEATH(other.SetText(std::vector<absl::string_view>{"abc"}, source),
               "not a view into the source text");
}

TEST(TokenizableSegmentTest, UniversalTokens) {
  TokenizableSegment view(MakeUTokenSegment({UToken("ab", false, 3, 7)}));
  EXPECT_EQ(view.AppendTokens(
                {UToken("xyz", false, 0, 3), UToken("uv", false, 4, 6)}),
            1);
  EXPECT_THAT(Ranges(view), ElementsAre(Pair(3, 7), Pair(7, 10), Pair(11, 13)));

  TokenizableSegment fresh(new Segment);
  fresh.SetText({UToken("a", false, 0, 1), UToken("b", false, 2, 3)}, "a b",
                true);
  EXPECT_THAT(Ranges(fresh), ElementsAre(Pair(0, 1), Pair(2, 3)));
  std::string user_input;
  ASSERT_TRUE(fresh.HasUserInputAnnotation(&user_input));
  EXPECT_EQ(user_input, "a b");
  EXPECT_DEATH(fresh.AppendTokens({UToken("c")}),
               "Calling AppendTokens\\(\\) is not allowed");

  TokenizableSegment empty_source(new Segment);
  empty_source.SetText({UToken("a")}, "", true);
  ASSERT_TRUE(empty_source.HasUserInputAnnotation(&user_input));
  EXPECT_EQ(user_input, "");

  TokenizableSegment no_ranges(new Segment);
  no_ranges.AddTokenText("t");
  EXPECT_DEATH(no_ranges.AppendTokens({UToken("c")}),
               "Segment does not have an annotation of type: "
               "BEGIN_AND_END_BYTES");
}

TEST(TokenizableSegmentTest, SplitToken) {
  TokenizableSegment view(
      MakeUTokenSegment({UToken("A", false, 0, 1), UToken("B", false, 2, 3),
                         UToken("C", false, 4, 5)}));
  view.AddTokenAnnotation(1, TokenAnnotation::RIFT_GROUPS)
      ->add_labels()
      ->set_int_value(8);
  const TokenAnnotation* own = &view.tokens(1).annotations(0);
  EXPECT_EQ(view.SplitToken(1, {"x", "y", "z"}), 4);
  EXPECT_THAT(Surfaces(view), ElementsAre("A", "x", "y", "z", "C"));
  EXPECT_THAT(Raws(view), ElementsAre("A", "x", "y", "z", "C"));
  EXPECT_THAT(Ranges(view), ElementsAre(Pair(0, 1), Pair(2, 3), Pair(2, 3),
                                        Pair(2, 3), Pair(4, 5)));
  EXPECT_EQ(&view.tokens(1).annotations(0), own);
  for (int i = 2; i <= 3; ++i) {
    EXPECT_EQ(view.GetTokenAnnotation(i, TokenAnnotation::RIFT_GROUPS)
                  .labels(0)
                  .int_value(),
              8);
  }

  view.InsertMetaToken(0, "<2de>");
  EXPECT_EQ(view.SplitToken(0, {"<2", "de>"}), 2);
  EXPECT_THAT(Raws(view), ElementsAre("", "", "A", "x", "y", "z", "C"));
  EXPECT_THAT(Surfaces(view),
              ElementsAre("<2", "de>", "A", "x", "y", "z", "C"));

  EXPECT_DEATH(view.SplitToken(0, {}), "text must not be empty");
  EXPECT_DEATH(view.SplitToken(-1, {"a"}), "i >= 0");
  EXPECT_DEATH(view.SplitToken(7, {"a"}), "i < tokens_size\\(\\)");
}

TEST(TokenizableSegmentTest, SplitTokens) {
  TokenizableSegment view(
      MakeUTokenSegment({UToken("ab", false, 0, 2), UToken("c", false, 3, 4)}));
  view.AppendContextToken("ctx");
  view.SplitTokens({{"a", "b"}, {"c"}, {"c1", "c2"}});
  EXPECT_THAT(Surfaces(view), ElementsAre("a", "b", "c", "c1", "c2"));
  // Context tokens keep the raw texts given here.
  EXPECT_THAT(Raws(view), ElementsAre("a", "b", "c", "c1", "c2"));
  EXPECT_THAT(Ranges(view), ElementsAre(Pair(0, 2), Pair(0, 2), Pair(3, 4),
                                        Pair(4, 4), Pair(4, 4)));
  EXPECT_TRUE(view.HasAnnotation(4, {TokenAnnotation::CONTEXT_TOKEN}));
  EXPECT_FALSE(view.HasAnnotation(
      2, {TokenAnnotation::CONTEXT_TOKEN, TokenAnnotation::META_TOKEN}));

  EXPECT_DEATH(view.SplitTokens({{"a"}}),
               "tokens.size\\(\\) == segment_->tokens_size\\(\\)");
  EXPECT_DEATH(view.SplitTokens({{"a"}, {}, {"b"}, {"c"}, {"d"}}),
               "!split_tokens.empty\\(\\)");
  EXPECT_DEATH(view.SplitTokens({{"a"}, {""}, {"b"}, {"c"}, {"d"}}),
               "!token_text.empty\\(\\)");
}

TEST(TokenizableSegmentTest, MergeTokens) {
  TokenizableSegment view(
      MakeUTokenSegment({UToken("a", false, 0, 1), UToken("b", false, 1, 2),
                         UToken("c", false, 3, 4)}));
  view.MergeTokens(0, 2, "ab");
  EXPECT_THAT(Surfaces(view), ElementsAre("ab", "c"));
  EXPECT_THAT(Ranges(view), ElementsAre(Pair(0, 2), Pair(3, 4)));

  view.AppendContextToken("x");
  EXPECT_DEATH(view.MergeTokens(1, 2, "cx"),
               "Merged other tokens with context tokens");
  view.InsertMetaToken(0, "m");
  EXPECT_DEATH(view.MergeTokens(0, 2, "mab"),
               "Merged other tokens with meta tokens");
  EXPECT_DEATH(view.MergeTokens(0, 0, "x"), "n >= 1");
  EXPECT_DEATH(view.MergeTokens(3, 2, "x"), "i \\+ n <= tokens_size\\(\\)");
  EXPECT_DEATH(view.MergeTokens(0, 1, ""), "!text.empty\\(\\)");
}

TEST(TokenizableSegmentTest, InsertedTokens) {
  TokenizableSegment view(MakeUTokenSegment(
      {UToken("abc", false, 0, 3), UToken("de", false, 4, 6)}));
  view.InsertMetaToken(0, "m");
  EXPECT_EQ(view.raw(0), "");
  EXPECT_EQ(view.surface(0), "m");
  EXPECT_TRUE(view.HasAnnotation(0, {TokenAnnotation::META_TOKEN}));
  view.AppendContextToken("x");
  view.InsertContextToken(2, "y");
  EXPECT_THAT(Surfaces(view), ElementsAre("m", "abc", "y", "de", "x"));
  EXPECT_THAT(Ranges(view), ElementsAre(Pair(0, 0), Pair(0, 3), Pair(3, 3),
                                        Pair(4, 6), Pair(6, 6)));

  view.RemoveEmptyTokens();
  EXPECT_THAT(Surfaces(view), ElementsAre("abc", "de"));
  EXPECT_DEATH(view.InsertMetaToken(3, "z"),
               "i <= segment_->tokens_size\\(\\)");
}

TEST(TokenizableSegmentTest, DeletingTokens) {
  TokenizableSegment view(new Segment);
  view.SetText(std::vector<absl::string_view>{"a", "b", "c", "d", "e"}, "");
  view.AddSegmentAnnotation(SegmentAnnotation::GENRE);
  view.DeleteSubrange(1, 2);
  EXPECT_THAT(Surfaces(view), ElementsAre("a", "d", "e"));
  view.DeleteSubrange(0, 0);
  view.DeleteSubrange(2, 1);
  EXPECT_THAT(Surfaces(view), ElementsAre("a", "d"));
  view.RemoveLast();
  EXPECT_THAT(Surfaces(view), ElementsAre("a"));
  view.SetTokenText(0, "z");
  EXPECT_EQ(view.raw(0), "z");
  view.ClearTokens();
  view.RemoveLast();
  EXPECT_EQ(view.tokens_size(), 0);
  EXPECT_TRUE(view.HasSegmentAnnotation(SegmentAnnotation::GENRE));
}

TEST(TokenizableSegmentTest, AnnotationsAreFindOrAdd) {
  TokenizableSegment view(new Segment);
  view.AddTokenText("t");
  TokenAnnotation* first = view.AddTokenAnnotation(0, TokenAnnotation::SKIP);
  EXPECT_EQ(view.AddTokenAnnotation(0, TokenAnnotation::SKIP), first);
  EXPECT_EQ(view.tokens(0).annotations_size(), 1);
  EXPECT_EQ(view.GetTokenAnnotationIndex(view.tokens(0), TokenAnnotation::SKIP),
            0);
  SegmentAnnotation* genre =
      view.AddSegmentAnnotation(SegmentAnnotation::GENRE);
  EXPECT_EQ(view.AddSegmentAnnotation(SegmentAnnotation::GENRE), genre);
  EXPECT_EQ(view.GetSegmentAnnotationIndex(SegmentAnnotation::MODES), -1);
  EXPECT_DEATH(view.GetSegmentAnnotation(SegmentAnnotation::MODES),
               "index >= 0.*Segment does not have an annotation of type: "
               "MODES");
  EXPECT_DEATH(view.GetTokenAnnotation(0, TokenAnnotation::DUMMY),
               "Segment does not have an annotation of type: DUMMY");
}

TEST(TokenizableSegmentTest, UserInputAnnotation) {
  TokenizableSegment view(new Segment);
  view.AddTokenText("abc");
  EXPECT_TRUE(view.SetUserInputAnnotation("abc"));
  EXPECT_FALSE(view.SetUserInputAnnotation("abc"));
  EXPECT_DEATH(view.SetUserInputAnnotation("abd"),
               "this_text == text.*Calling SetUserInputAnnotation\\(\\) with a "
               "different text is not allowed after the original-user input "
               "has been added as an annotation.");

  view.AddSegmentAnnotation(SegmentAnnotation::USER_INPUT)->add_labels();
  EXPECT_TRUE(view.HasUserInputAnnotation());
  std::string text;
  EXPECT_DEATH(view.HasUserInputAnnotation(&text),
               "1 == annotation.labels_size\\(\\)");
}

TEST(TokenizableSegmentTest, SwapKeepsTheUserText) {
  TokenizableSegment with_input(new Segment);
  with_input.SetText("t");
  TokenizableSegment without(new Segment);
  EXPECT_DEATH(with_input.Swap(&without),
               "this_user_input == user_input.*Calling Swap\\(\\) is not "
               "allowed after the original-user input has been added as an "
               "annotation and the swappable segment has a different "
               "annotation.");

  Segment* const original = with_input.segment();
  without.Swap(&with_input);
  EXPECT_EQ(without.segment(), original);
  EXPECT_TRUE(without.HasUserInputAnnotation());

  TokenizableSegment same(new Segment);
  same.SetText("t");
  same.AddTokenText("extra");
  without.Swap(&same);
  EXPECT_EQ(same.segment(), original);
  EXPECT_EQ(without.tokens_size(), 2);
}

TEST(TokenizableSegmentTest, EmptyView) {
  TokenizableSegment view(nullptr);
  view.SetText("a b");
  view.ClearTokens();
  view.AddTokenText("x");
  view.DeleteSubrange(0, 1);
  view.RemoveLast();
  view.RemoveEmptyTokens();
  EXPECT_EQ(view.tokens_size(), 0);
  EXPECT_EQ(view.AddSegmentAnnotation(SegmentAnnotation::GENRE), nullptr);
  EXPECT_FALSE(view.HasSegmentAnnotation(SegmentAnnotation::GENRE));
  EXPECT_FALSE(view.HasUserInputAnnotation());
  EXPECT_FALSE(view.HasAnnotation(0, {TokenAnnotation::SKIP}));
  TokenizableSegment other(new Segment);
  other.SetText("t");
  view.Swap(&other);  // nothing to exchange
  EXPECT_EQ(view.segment(), nullptr);
  EXPECT_DEATH(view.Release(), "segment_");
  EXPECT_DEATH(view.AppendTokens({}), "segment_");
  EXPECT_DEATH(view.InsertMetaToken(0, "m"), "segment_");

  Segment* released = other.Release();
  EXPECT_EQ(other.segment(), nullptr);
  delete released;
}

TEST(AnnotatableSegmentTest, SurfaceChangesAreLabels) {
  Segment segment;
  Token* token = segment.add_tokens();
  token->set_raw("colour");
  token->set_surface("colour");
  AnnotatableSegment view(&segment);
  view.InsertTokenSurfaceToLeft(0, "<");
  view.InsertTokenSurfaceToRight(0, ">");
  view.AnnotateTokenSurface(0, "note");
  view.ReplaceTokenSurface(0, "color");
  view.ReplaceTokenSurface(0, "Color");
  view.ReplaceTokenUserOutput(0, "out");
  EXPECT_EQ(view.surface(0), "colour");
  const TokenAnnotation* replacement =
      view.FindAnnotation(0, TokenAnnotation::SURFACE_REPLACEMENT);
  ASSERT_EQ(replacement->labels_size(), 2);
  EXPECT_EQ(replacement->labels(1).data(), "Color");
  EXPECT_EQ(view.annotations(0).size(), 5);

  view.RemoveTokenSurface(0);
  EXPECT_EQ(replacement->labels_size(), 3);
  EXPECT_EQ(replacement->labels(2).data(), "");
  EXPECT_TRUE(replacement->labels(2).has_data());
  for (auto type : {TokenAnnotation::SURFACE_INSERTION_LEFT,
                    TokenAnnotation::SURFACE_INSERTION_RIGHT,
                    TokenAnnotation::SURFACE_ANNOTATION}) {
    ASSERT_TRUE(view.HasTokenAnnotation(0, type));
    EXPECT_EQ(view.AddTokenAnnotation(0, type)->labels_size(), 0);
  }
  EXPECT_EQ(view.AddTokenAnnotation(0, TokenAnnotation::POSTPROC_USER_OUTPUT)
                ->labels_size(),
            1);
  EXPECT_FALSE(view.HasTokenAnnotation(1, TokenAnnotation::SKIP));
  EXPECT_FALSE(view.HasTokenAnnotation(-1, TokenAnnotation::SKIP));

  view.AddSegmentAnnotation(SegmentAnnotation::HAS_PERIOD_TRICK);
  EXPECT_TRUE(view.HasSegmentAnnotation(SegmentAnnotation::HAS_PERIOD_TRICK));
  EXPECT_EQ(
      view.GetSegmentAnnotation(SegmentAnnotation::HAS_PERIOD_TRICK).type(),
      SegmentAnnotation::HAS_PERIOD_TRICK);
  EXPECT_DEATH(view.GetSegmentAnnotation(SegmentAnnotation::GENRE),
               "Segment does not have an annotation of type: GENRE");
}

TEST(SplittableSegmentTest, Split) {
  SplittableSegment segment("abcdef");
  EXPECT_EQ(segment.NumSegments(), 1);
  SplittableSegment::Iterator next = segment.Split(segment.begin(), {2, 2, 6});
  EXPECT_TRUE(next == segment.end());
  EXPECT_THAT(std::vector<absl::string_view>(segment.begin(), segment.end()),
              ElementsAre("ab", "cdef"));

  SplittableSegment other("abcdef");
  next = other.Split(other.begin(), {3});
  EXPECT_TRUE(next == other.end());
  EXPECT_EQ(other.GetText(other.begin()), "abc");
  EXPECT_EQ(other.GetText(other.end()), "");
  EXPECT_EQ(other.GetText(), "abcdef");

  // The walk continues with the piece after the split one.
  next = other.Split(other.begin(), {1});
  EXPECT_EQ(*next, "def");
  EXPECT_EQ(other.Split(next, {}), next);
  EXPECT_EQ(other.NumSegments(), 3);

  EXPECT_DEATH(other.Split(other.begin(), {0}), "offset > 0");
  EXPECT_DEATH(other.Split(other.begin(), {2}),
               "offset <= segment_text.length\\(\\)");
  EXPECT_DEATH(other.Split(next, {2, 1}), "start <= offset");

  const SplittableSegment empty("");
  EXPECT_EQ(empty.NumSegments(), 1);
  EXPECT_EQ(empty.GetText(empty.begin()), "");
}

TEST(SplittableSegmentTest, Join) {
  SplittableSegment segment("abcdefgh");
  segment.Split(segment.begin(), {2, 4, 6});
  // a-b | c-d | e-f | g-h: join the middle two, ending at the start of the
  // last piece.
  SplittableSegment::Iterator last = segment.end();
  --last;
  segment.Join(++segment.begin(), last);
  EXPECT_THAT(std::vector<absl::string_view>(segment.begin(), segment.end()),
              ElementsAre("ab", "cdef", "gh"));
  EXPECT_EQ(segment.GetText(), "abcdefgh");

  segment.Join(segment.begin(), segment.begin());
  EXPECT_EQ(segment.NumSegments(), 3);

  segment.Join(++segment.begin(), segment.end());
  EXPECT_THAT(std::vector<absl::string_view>(segment.begin(), segment.end()),
              ElementsAre("ab", "cdefgh"));
  segment.Join(segment.end(), segment.end());
  segment.Join(segment.begin(), segment.end());
  EXPECT_THAT(std::vector<absl::string_view>(segment.begin(), segment.end()),
              ElementsAre("abcdefgh"));

  SplittableSegment backwards("abcd");
  backwards.Split(backwards.begin(), {2});
  EXPECT_DEATH(backwards.Join(++backwards.begin(), backwards.begin()),
               "end >= start");
}

}  // namespace
}  // namespace nlp
