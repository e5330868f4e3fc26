#include "nlp/postproc/legacy/postproc_utilities.h"

#include "gtest/gtest.h"
#include "nlp/preproc/internal/preproc_text.h"

namespace nlp {
namespace {

TEST(PostprocUtilitiesTest, IsPunctuation) {
  for (const char* s : {" - ", "-", "=", "/", " \u060C ", " \uFF0C ", "\u3002",
                        "\u201E", "(", "\u00BF"}) {
    EXPECT_TRUE(PostprocUtilities::IsPunctuation(s)) << s;
  }
  for (const char* s : {"", "#", "a", "..", " -"}) {
    EXPECT_FALSE(PostprocUtilities::IsPunctuation(s)) << s;
  }
}

TEST(PostprocUtilitiesTest, StartsWithLowerCase) {
  EXPECT_TRUE(PostprocUtilities::StartsWithLowerCase("  (hello"));
  EXPECT_TRUE(PostprocUtilities::StartsWithLowerCase("hello"));
  EXPECT_TRUE(PostprocUtilities::StartsWithLowerCase("\u00E9t\u00E9"));
  EXPECT_FALSE(PostprocUtilities::StartsWithLowerCase("Hello"));
  for (const char* s : {"  ", "(", "...", "", "\u10D0\u10D1", "\xFF"}) {
    EXPECT_FALSE(PostprocUtilities::StartsWithLowerCase(s)) << s;
  }
  EXPECT_TRUE(PostprocUtilities::IsGeorgian("\u2D00"));
  EXPECT_FALSE(PostprocUtilities::IsGeorgian(""));
}

TEST(PostprocUtilitiesTest, SeparatorRoundTrip) {
  for (const std::string separator : {"", " ", "\u3000", "--"}) {
    nlp::Token left;
    nlp::Token right;
    PostprocUtilities::SetSeparator("x", &left, &right);
    PostprocUtilities::SetSeparator(separator, &left, &right);
    EXPECT_EQ(PostprocUtilities::GetSeparator(left, right), separator);
  }
  EXPECT_TRUE(PostprocUtilities::IsDefaultSeparator(
      PostprocUtilities::GetDefaultSeparator()));
}

TEST(PostprocUtilitiesTest, SeparatorRules) {
  UserOutputToken left;
  UserOutputToken right;
  EXPECT_EQ(PostprocUtilities::GetSeparator(left, right), "");
  right.space_before = true;
  EXPECT_EQ(PostprocUtilities::GetSeparator(left, right), " ");
  left.attach_annotated = true;
  EXPECT_EQ(PostprocUtilities::GetSeparator(left, right), "");
  right.space_annotated = true;
  right.separator = "";
  EXPECT_EQ(PostprocUtilities::GetSeparator(left, right), " ");
  right.space_annotated = false;
  left.rift_group = 1;
  right.rift_group = 2;
  EXPECT_EQ(PostprocUtilities::GetSeparator(left, right), " ");
}

TEST(PostprocUtilitiesTest, UserOutputToken) {
  nlp::Token token;
  token.set_raw("r");
  token.set_surface("surface");
  auto* output = token.add_annotations();
  output->set_type(TokenAnnotation::POSTPROC_USER_OUTPUT);
  output->add_labels()->set_data("word~~POS=TRUNC");
  auto* rift = token.add_annotations();
  rift->set_type(TokenAnnotation::RIFT_GROUPS);
  rift->add_labels()->set_int_value(7);
  UserOutputToken user(nullptr, token, 3);
  EXPECT_EQ(user.output, "surface");
  EXPECT_EQ(user.rift_group, 7);
  EXPECT_EQ(user.index, 3);

  output->mutable_labels(0)->set_data("written");
  ::Token legacy("text", "raw", true, true);
  UserOutputToken with_legacy(&legacy, token, 0);
  EXPECT_EQ(with_legacy.output, "written");
  EXPECT_TRUE(with_legacy.space_before);
  EXPECT_TRUE(with_legacy.attach_to_next);
}

TEST(PostprocUtilitiesTest, SegmentFlags) {
  nlp::Segment segment;
  EXPECT_FALSE(PostprocUtilities::IsTitleOrHeadline(segment));
  PostprocUtilities::SetTitleOrHeadline(true, &segment);
  PostprocUtilities::SetTitleOrHeadline(true, &segment);
  EXPECT_EQ(segment.annotations_size(), 1);
  PostprocUtilities::SetPartialSentence(true, &segment);
  EXPECT_TRUE(PostprocUtilities::IsPartialSentence(segment));
  PostprocUtilities::SetTitleOrHeadline(false, &segment);
  EXPECT_FALSE(PostprocUtilities::IsTitleOrHeadline(segment));
  EXPECT_TRUE(PostprocUtilities::IsPartialSentence(segment));
}

TEST(PostprocUtilitiesTest, Fold) {
  EXPECT_EQ(velkicu::Fold("Stra\u00DFE"), "strasse");
}

}  // namespace
}  // namespace nlp
