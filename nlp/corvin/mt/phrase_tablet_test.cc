#include "nlp/corvin/mt/phrase_tablet.h"

#include <limits>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/corvin/mt/chart.pb.h"

namespace corvin_mt {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Rows = std::vector<std::vector<uint16_t>>;

TrgPhrase Target(std::vector<std::string> words, std::vector<double> values,
                 int filter = TrgPhrasePB::NOT_FILTERED) {
  TrgPhrase phrase;
  phrase.words = std::move(words);
  phrase.ffs = corvin_base::HybridVectorT<unsigned long long, double>(
      values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    phrase.ffs.mutable_dense()[i] = values[i];
  }
  phrase.filter_reason = filter;
  return phrase;
}

TEST(PhraseAlignmentTest, PackedForms) {
  EXPECT_EQ(PhraseAlignment(0x0201),
            (AlignmentMap{{0, {0}}, {1, {1}}}));
  EXPECT_EQ(TransposeAlignment(0x02), 0x0100u);
  EXPECT_EQ(TransposeAlignment(0x8001u), 0x0200000000000001u);
  EXPECT_EQ(PhraseAlignment(Rows{{0}, {1}}), 0x0201u);
  EXPECT_EQ(PhraseAlignment(Rows{{0, 9}, {}}), 0x01u);  // column 9 ignored
  EXPECT_EQ(PhraseAlignment(Rows{}), 0u);
  EXPECT_EQ(PhraseAlignment(Rows(9, {0})), 0u);
  EXPECT_EQ(PhraseAlignment(Rows{{0, 1, 2, 3, 4, 5, 6, 7, 7}}), 0u);
  EXPECT_EQ(PhraseAlignment(AlignmentMap{{1, {1}}, {0, {0, 8}}}), 0x0201u);
  EXPECT_EQ(PhraseAlignment(AlignmentMap{{8, {0}}}), 0u);
  for (uint64_t packed : {0x0201ull, 0x8040201008040201ull, 0x123456789ull}) {
    EXPECT_EQ(PhraseAlignment(PhraseAlignment(packed)), packed);
    EXPECT_EQ(TransposeAlignment(TransposeAlignment(packed)), packed);
  }
}

TEST(PhraseAlignmentTest, RowsPerWord) {
  TrgPhrase phrase = Target({"x", "y"}, {});
  phrase.src_words = {"a", "b", "c"};
  phrase.s2t_alignment = 0x030001;  // a-x, c-x, c-y
  phrase.t2s_alignment = TransposeAlignment(phrase.s2t_alignment);
  EXPECT_EQ(PhraseAlignmentS2T(phrase), (Rows{{0}, {}, {0, 1}}));
  EXPECT_EQ(PhraseAlignmentT2S(phrase), (Rows{{0, 2}, {2}}));
  phrase.words.assign(9, "w");
  EXPECT_THAT(PhraseAlignmentS2T(phrase), IsEmpty());
}

TEST(PhraseTabletTest, IsFiltered) {
  EXPECT_FALSE(IsFiltered(TrgPhrasePB::NOT_FILTERED));
  EXPECT_FALSE(IsFiltered(TrgPhrasePB::REACTIVATED));
  EXPECT_TRUE(IsFiltered(TrgPhrasePB::EMPTY_TARGET_PHRASE));
  EXPECT_TRUE(IsFiltered(TrgPhrasePB::DUPLICATE_REMOVAL));
}

PhraseTablet SmallTablet() {
  FF cdefault;
  cdefault.set_name("OFFLINE_CDEFAULT");
  cdefault.add_weights(1);
  FF phrase;
  phrase.set_name("OFFLINE_PHRASE");
  phrase.add_weights(0.5);
  nlp::Segment segment;
  nlp::Token* token = segment.add_tokens();
  token->set_raw("a");
  token->set_surface("a");
  PhraseTablet tablet(corvin_nlp::Config(i18n::languages::GERMAN,
                                         i18n::languages::ENGLISH),
                      "a b", segment, {cdefault, phrase});
  PhraseOptions& options = tablet[SrcPhrase{{"a", "b"}}];
  options[Target({"x", "y"}, {0, 0.1})] = 0.1f;
  options[Target({"w"}, {1, 2.5})] = 1.0f / 3;
  options[Target({"w"}, {1, 2.5}, TrgPhrasePB::DOMINATED)] = 2;
  tablet[SrcPhrase{{"a"}}][Target({"v"}, {})] = 0;
  return tablet;
}

TEST(PhraseTabletTest, RoundTripKeepsOrderCostsAndConfiguration) {
  const PhraseTablet tablet = SmallTablet();
  PhraseTabletPB pb;
  tablet.Serialize(&pb);
  EXPECT_EQ(pb.config_label(),
            "mttrain_srclang=GERMAN,mttrain_trglang=ENGLISH");
  ASSERT_EQ(pb.item_size(), 2);
  EXPECT_EQ(pb.item(1).trg_phrases(0).score(), static_cast<double>(1.0f / 3));
  EXPECT_TRUE(pb.item(1).trg_phrases(0).has_s2t_alignment());

  // A repeated option is not inserted twice: the first cost wins.
  *pb.mutable_item(1)->add_trg_phrases() = pb.item(1).trg_phrases(0);
  pb.mutable_item(1)->mutable_trg_phrases(3)->set_score(7);
  absl::StatusOr<PhraseTablet> back = PhraseTablet::Deserialize(pb);
  ASSERT_TRUE(back.ok()) << back.status();
  EXPECT_EQ(back->ToString(), tablet.ToString());
  EXPECT_EQ(back->config().label(), tablet.config().label());
  EXPECT_EQ(back->text(), "a b");
  EXPECT_EQ(back->segment().tokens_size(), 1);
  EXPECT_EQ(back->ffs().size(), 2u);
  const PhraseOptions& options = back->at(SrcPhrase{{"a", "b"}});
  std::vector<float> costs;
  for (const auto& [target, cost] : options) costs.push_back(cost);
  EXPECT_THAT(costs, ElementsAre(1.0f / 3, 2.0f, 0.1f));
  PhraseTabletPB again;
  back->Serialize(&again);
  pb.mutable_item(1)->mutable_trg_phrases()->RemoveLast();
  EXPECT_EQ(again.SerializeAsString(), pb.SerializeAsString());
}

TEST(PhraseTabletTest, BadConfigurationIsRefused) {
  PhraseTabletPB pb;
  pb.set_config_label("mttrain_srclang=NOWHERE");
  EXPECT_EQ(PhraseTablet::Deserialize(pb).status().code(),
            absl::StatusCode::kInvalidArgument);
}

// A finite cost beyond the float range has no float to become; infinite
// and the largest float costs are kept.
TEST(PhraseTabletTest, CostsOutsideTheFloatRangeAreRefused) {
  const float largest = std::numeric_limits<float>::max();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    double saved;
    bool accepted;
  };
  for (const Case& c : {Case{1e300, false}, Case{-1e39, false},
                        Case{largest * 1.0000001, false},
                        Case{largest, true}, Case{-largest, true},
                        Case{infinity, true}, Case{-infinity, true}}) {
    SCOPED_TRACE(c.saved);
    PhraseTabletPB pb;
    SmallTablet().Serialize(&pb);
    pb.mutable_item(1)->mutable_trg_phrases(1)->set_score(c.saved);
    absl::StatusOr<PhraseTablet> back = PhraseTablet::Deserialize(pb);
    if (!c.accepted) {
      EXPECT_EQ(back.status().code(), absl::StatusCode::kInvalidArgument);
      continue;
    }
    ASSERT_TRUE(back.ok()) << back.status();
    std::vector<float> costs;
    for (const auto& [target, cost] : back->at(SrcPhrase{{"a", "b"}})) {
      costs.push_back(cost);
    }
    EXPECT_THAT(costs, Contains(static_cast<float>(c.saved)));
  }
}

TEST(PhraseTabletTest, ToString) {
  EXPECT_EQ(SmallTablet().ToString(),
            "a\tv\n"
            "a b\tw OFFLINE_CDEFAULT=1 OFFLINE_PHRASE=2.5\n"
            "a b\tw OFFLINE_CDEFAULT=1 OFFLINE_PHRASE=2.5\n"
            "a b\tx y OFFLINE_CDEFAULT=0 OFFLINE_PHRASE=0.1\n");
  PhraseTablet tablet;
  tablet[SrcPhrase{{"a", "b"}}][Target({"x", "y"}, {})] = 0;
  tablet[SrcPhrase{{"c"}}][Target({"z"}, {4})] = 0;  // no description
  EXPECT_EQ(tablet.ToString(), "a b\tx y\nc\tz =4\n");
}

nlp::Token* AddToken(nlp::Segment* segment, const std::string& surface,
                     int position = -1, int group = -1) {
  nlp::Token* token = segment->add_tokens();
  token->set_raw(surface);
  token->set_surface(surface);
  if (position >= 0) {
    nlp::TokenAnnotation* a = token->add_annotations();
    a->set_type(nlp::TokenAnnotation::REORDERING);
    a->add_labels()->set_int_value(position);
  }
  if (group >= 0) {
    nlp::TokenAnnotation* a = token->add_annotations();
    a->set_type(nlp::TokenAnnotation::RIFT_GROUPS);
    a->add_labels()->set_int_value(group);
  }
  return token;
}

TEST(SegmentTokensTest, PositionsAndSurfaces) {
  nlp::Segment segment;
  AddToken(&segment, "a b", 2);
  AddToken(&segment, "c", 0);
  AddToken(&segment, " d ", 1);
  EXPECT_THAT(GetRawTokens(segment), ElementsAre("a b", "c", " d "));
  EXPECT_THAT(GetSurfaceTokens(segment, false),
              ElementsAre("a", "b", "c", "d"));
  EXPECT_THAT(GetSurfaceTokens(segment, true),
              ElementsAre("c", "d", "a", "b"));

  nlp::Token token;
  EXPECT_EQ(GetPosition(4, token), 4);
  nlp::TokenAnnotation* first = token.add_annotations();
  first->set_type(nlp::TokenAnnotation::REORDERING);
  first->add_labels();  // no integer
  nlp::TokenAnnotation* second = token.add_annotations();
  second->set_type(nlp::TokenAnnotation::REORDERING);
  second->add_labels()->set_int_value(9);
  EXPECT_EQ(GetPosition(4, token), 4);
}

TEST(SegmentTokensTest, AnnotationsFollowTheNextAnnotatedToken) {
  nlp::Segment segment;
  AddToken(&segment, "t0 x", -1, 5);
  AddToken(&segment, "t1");
  AddToken(&segment, "t2", -1, 6);
  AddToken(&segment, "t3");
  const std::vector<const nlp::TokenAnnotation*> annotations =
      GetTokenAnnotations(segment, nlp::TokenAnnotation::RIFT_GROUPS, false,
                          true);
  const nlp::TokenAnnotation* t0 = &segment.tokens(0).annotations(0);
  const nlp::TokenAnnotation* t2 = &segment.tokens(2).annotations(0);
  EXPECT_THAT(annotations, ElementsAre(t0, t0, t2, t2, nullptr));
  // Split on tabs, "t0 x" is one piece.
  EXPECT_THAT(GetTokenAnnotations(segment, nlp::TokenAnnotation::RIFT_GROUPS,
                                  false, false),
              ElementsAre(t0, t2, t2, nullptr));
}

TEST(SegmentTokensTest, PositionsThatAreNoPermutationAreIgnored) {
  const std::vector<std::vector<int>> cases = {{0, 0, 5}, {0, 1, 3}, {-1, 0, 1}};
  for (const std::vector<int>& positions : cases) {
    nlp::Segment segment;
    AddToken(&segment, "a", positions[0], 1);
    AddToken(&segment, "b", positions[1], 2);
    AddToken(&segment, "c", positions[2], 3);
    absl::CaptureLogSink capture;
    EXPECT_THAT(GetSurfaceTokens(segment, true), ElementsAre("a", "b", "c"));
    EXPECT_EQ(GetTokenAnnotations(segment, nlp::TokenAnnotation::RIFT_GROUPS,
                                  true, true)[2],
              &segment.tokens(2).annotations(1));
    EXPECT_EQ(capture.Messages().size(), 2u);
  }
}

}  // namespace
}  // namespace corvin_mt
