#include "nlp/corvin/mt/chart.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/corvin/mt/chart.pb.h"
#include "nlp/corvin/mt/rift.h"

namespace corvin_mt {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

const corvin_nlp::Config& GermanEnglish() {
  static const auto* config = new corvin_nlp::Config(
      i18n::languages::GERMAN, i18n::languages::ENGLISH);
  return *config;
}

// Tokens with optional RIFT_GROUPS values (-1: none).
nlp::Segment Tokens(const std::vector<std::string>& words,
                    const std::vector<int>& groups = {}) {
  nlp::Segment segment;
  for (size_t i = 0; i < words.size(); ++i) {
    nlp::Token* token = segment.add_tokens();
    token->set_raw(words[i]);
    token->set_surface(words[i]);
    if (i < groups.size() && groups[i] >= 0) {
      nlp::TokenAnnotation* a = token->add_annotations();
      a->set_type(nlp::TokenAnnotation::RIFT_GROUPS);
      a->add_labels()->set_int_value(groups[i]);
    }
  }
  return segment;
}

TrgPhrase ChartTarget(const std::string& word,
                 int filter = TrgPhrasePB::NOT_FILTERED) {
  TrgPhrase phrase;
  phrase.words = {word};
  phrase.ffs = corvin_base::HybridVectorT<unsigned long long, double>(2);
  phrase.filter_reason = filter;
  return phrase;
}

PhraseTablet Tablet(const nlp::Segment& segment) {
  FF ff;
  ff.set_name("OFFLINE_PHRASE");
  ff.add_weights(1);
  ff.add_weights(2);
  return PhraseTablet(GermanEnglish(), "", segment, {ff});
}

TEST(ChartTest, NoTokens) {
  Chart chart{ChartSpec()};
  chart.Reset(Tablet(nlp::Segment()));
  EXPECT_EQ(chart.Nodes().size(), 1u);
  EXPECT_EQ(chart.Backbone().size(), 1u);
  EXPECT_TRUE(chart.Edges().empty());
  EXPECT_EQ(chart.max_phrase_length(), 0);
  EXPECT_EQ(chart.end_edge().begin, 0);
  EXPECT_EQ(chart.end_edge().end, 1);
  EXPECT_EQ(chart.begin_edge().begin, -1);
  EXPECT_THAT(chart.begin_edge().src->words, ElementsAre("<S>"));
  EXPECT_EQ(chart.begin_edge().trg->s2t_alignment, 1u);
  EXPECT_EQ(chart.begin_edge().trg->ffs.dense().size(), 2u);
  EXPECT_THAT(chart.rift(), ElementsAre(0, 1));
  EXPECT_THAT(chart.wall(), ElementsAre(2, 2));
}

TEST(ChartTest, EdgesAndReach) {
  PhraseTablet tablet = Tablet(Tokens({"a", "b", "c"}));
  tablet[SrcPhrase{{"a"}}][ChartTarget("x")] = 1;
  tablet[SrcPhrase{{"a"}}][ChartTarget("y")] = 2;
  tablet[SrcPhrase{{"a", "b", "c"}}][ChartTarget("z")] = 3;
  // Only filtered options: no edge, no reach.
  tablet[SrcPhrase{{"b", "c"}}][ChartTarget("w", TrgPhrasePB::DOMINATED)] = 4;
  tablet[SrcPhrase{{"c"}}][ChartTarget("v", TrgPhrasePB::REACTIVATED)] = 5;
  Chart chart{ChartSpec()};
  chart.Reset(std::move(tablet));
  EXPECT_EQ(chart.max_phrase_length(), 3);
  EXPECT_THAT(chart.reach(), ElementsAre(3, 0, 1));
  ASSERT_EQ(chart.Edges().size(), 4u);
  std::vector<std::string> seen;
  for (const auto* edge : chart.Edges()) {
    const ChartEdge& e = edge->GetItem();
    EXPECT_EQ(edge->Tail(), chart.Backbone()[e.begin]);
    EXPECT_EQ(edge->Head(), chart.Backbone()[e.end]);
    seen.push_back(absl::StrCat(e.trg->words[0], e.begin, e.end, e.cost));
  }
  EXPECT_THAT(seen, ElementsAre("x011", "y012", "z033", "v235"));
  EXPECT_THAT(chart.rift(), ElementsAre(0, 1, 1, 1, 2));
  EXPECT_THAT(chart.wall(), ElementsAre(5, 5, 5, 5, 5));
}

ChartSpec RiftSpec(std::vector<std::string> tokens) {
  ChartSpec spec;
  ChartSpec::Config* config = spec.add_configs();
  config->set_label(GermanEnglish().label());
  for (const std::string& token : tokens) config->add_entries(token);
  return spec;
}

TEST(ChartTest, RiftTokensMakeZones) {
  struct Case {
    std::vector<std::string> words;
    std::vector<int32_t> rift;
  };
  const Case cases[] = {
      {{"a", "|", "c"}, {0, 1, 2, 3, 4}},
      {{"a", "|", "|", "c", "d"}, {0, 1, 2, 3, 4, 4, 5}},
      {{"|", "c", "d"}, {0, 1, 2, 2, 3}},
  };
  for (const Case& c : cases) {
    Chart chart(RiftSpec({"|"}));
    chart.Reset(Tablet(Tokens(c.words)));
    EXPECT_THAT(chart.rift(), ElementsAreArray(c.rift));
  }
  // Another language pair has no rift tokens.
  Chart chart(RiftSpec({"|"}));
  chart.Reset(PhraseTablet(corvin_nlp::Config(i18n::languages::FRENCH,
                                              i18n::languages::ENGLISH),
                           "", Tokens({"a", "|", "c"}), {}));
  EXPECT_THAT(chart.rift(), ElementsAre(0, 1, 1, 1, 2));
}

TEST(ChartTest, RiftGroupsSplitZonesAndSetWalls) {
  struct Case {
    std::vector<int> groups;
    std::vector<int32_t> rift;
    std::vector<int32_t> wall;
  };
  const Case cases[] = {
      {{0, 1, 1, 0}, {0, 1, 2, 2, 2, 3}, {1, 0, 2, 1, 0, 0}},
      // An absent entry repeats the value before it: 0, 1, 1, 1.
      {{0, 1, -1, -1}, {0, 1, 2, 2, 2, 3}, {1, 0, 2, 1, 0, 0}},
      {{3, -1, -1, -1}, {0, 1, 1, 1, 1, 2}, {4, 3, 2, 1, 0, 0}},
      // The first token takes the next token's annotation: 1, 1, 2, 3.
      {{-1, 1, 2, 3}, {0, 1, 1, 2, 3, 4}, {2, 1, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Chart chart{ChartSpec()};
    chart.Reset(Tablet(Tokens({"a", "b", "c", "d"}, c.groups)));
    EXPECT_THAT(chart.rift(), ElementsAreArray(c.rift));
    EXPECT_THAT(chart.wall(), ElementsAreArray(c.wall));
  }
}

TEST(ChartDeathTest, DuplicateConfigurationIdsStop) {
  ChartSpec spec = RiftSpec({"|"});
  *spec.add_configs() = spec.configs(0);
  EXPECT_DEATH(Chart{spec}, "duplicate key: ");
}

TEST(RiftTest, SizesStridesAndRemaining) {
  Chart chart(RiftSpec({"|"}));
  chart.Reset(Tablet(Tokens({"a", "b", "|", "c"})));
  ASSERT_THAT(chart.rift(), ElementsAre(0, 1, 1, 2, 3, 4));
  Rift rift;
  rift.Reset(chart.rift(), chart.wall());
  EXPECT_EQ(rift.leap(), -1);
  EXPECT_EQ(rift.Zone(-1), 0);
  EXPECT_EQ(rift.Zone(3), 3);
  EXPECT_THAT(rift.size(), ElementsAre(0, 2, 1, 1, 1));
  EXPECT_THAT(rift.stride(), ElementsAre(0, 1, 0, 0, 0, 0));
  const std::vector<bool> none(4, false);
  rift.Set(&none, 0, -1);
  EXPECT_EQ(rift.remaining(), rift.size());
  const std::vector<bool> some = {true, false, true, false};
  rift.Set(&some, 1, 2);
  EXPECT_THAT(rift.remaining(), ElementsAre(0, 1, 0, 1, 1));
  EXPECT_EQ(rift.first_open(), 1);
  EXPECT_EQ(rift.last(), 2);
}

TEST(RiftTest, ValidJumps) {
  struct Case {
    std::vector<int> groups;
    int from;
    int to;
    bool valid;
  };
  // Groups 0, 1, 1, 0: zones 1, 2, 2, 2 (end 3), walls 0, 2, 1, 0.
  // Groups 0, 0, 1, 1: zones 1, 1, 2, 2 (end 3), walls 1, 0, 1, 0.
  const Case cases[] = {
      {{0, 1, 1, 0}, 2, 2, true},   // no move
      {{0, 1, 1, 0}, 0, 1, false},  // from the sentinel's zone 0 into zone 2
      {{0, 1, 1, 0}, 1, 2, true},   // zone 1 into zone 2
      {{0, 1, 1, 0}, 1, 3, true},   // token 1's wall of 2
      {{0, 1, 1, 0}, 3, 1, true},   // backwards inside zone 2
      {{0, 1, 1, 0}, 2, 0, false},  // back into zone 1 from zone 2
      {{0, 1, 1, 0}, 4, 3, true},
      {{0, 0, 1, 1}, 1, 2, true},
      {{0, 0, 1, 1}, 1, 3, false},  // past token 1's wall of 0
      {{0, 0, 1, 1}, 0, 1, true},
  };
  for (const Case& c : cases) {
    Chart chart{ChartSpec()};
    chart.Reset(Tablet(Tokens({"a", "b", "c", "d"}, c.groups)));
    Rift rift;
    rift.Reset(chart.rift(), chart.wall());
    EXPECT_EQ(rift.IsValidJump(c.from, c.to), c.valid)
        << c.groups[2] << ": " << c.from << " -> " << c.to;
  }
}

TEST(RiftDeathTest, InterruptedZonesStop) {
  Rift rift;
  const std::vector<int32_t> rift_values = {0, 1, 2, 1, 3};
  const std::vector<int32_t> walls(5, 0);
  EXPECT_DEATH(rift.Reset(rift_values, walls),
               "zones must be uninterrupted");
  EXPECT_DEATH(rift.Reset(rift_values, std::vector<int32_t>(4, 0)),
               "rift.size\\(\\) == wall.size\\(\\)");
}

std::unique_ptr<Chart> BuiltChart() {
  PhraseTablet tablet = Tablet(Tokens({"a", "|", "c"}, {0, 0, 1}));
  tablet[SrcPhrase{{"a"}}][ChartTarget("x")] = 1;
  tablet[SrcPhrase{{"a", "|"}}][ChartTarget("y")] = 2;
  tablet[SrcPhrase{{"c"}}][ChartTarget("z")] = 3;
  tablet[SrcPhrase{{"c"}}][ChartTarget("f", TrgPhrasePB::SUBSUMED)] = 3;
  auto chart = std::make_unique<Chart>(RiftSpec({"|"}));
  chart->Reset(std::move(tablet));
  return chart;
}

TEST(ChartTest, SerializedFormReadsBack) {
  const std::unique_ptr<Chart> chart = BuiltChart();
  ChartPB pb;
  chart->Serialize(&pb);
  EXPECT_TRUE(pb.initial().HasExtension(chart_edge));
  EXPECT_EQ(pb.final().GetExtension(chart_edge).span().begin(), 3);
  Chart back{ChartSpec()};
  ASSERT_TRUE(back.Deserialize(pb).ok());
  EXPECT_EQ(back.reach(), chart->reach());
  EXPECT_EQ(back.rift(), chart->rift());
  EXPECT_EQ(back.wall(), chart->wall());
  EXPECT_EQ(back.max_phrase_length(), 2);
  EXPECT_EQ(back.Backbone().size(), 4u);
  EXPECT_EQ(back.end_edge().begin, 3);
  EXPECT_THAT(back.end_edge().src->words, ElementsAre("</S>"));
  ASSERT_EQ(back.Edges().size(), 3u);
  for (const auto* edge : back.Edges()) {
    EXPECT_EQ(back.pt().count(*edge->GetItem().src), 1u);
  }
  ChartPB again;
  back.Serialize(&again);
  EXPECT_EQ(again.SerializeAsString(), pb.SerializeAsString());
}

TEST(ChartTest, BadSavedChartsLeaveItEmpty) {
  ChartPB good;
  BuiltChart()->Serialize(&good);
  std::vector<ChartPB> bad(5, good);
  // An edge whose pair is not in the tablet.
  bad[0].mutable_chart()->mutable_edge(0)->MutableExtension(chart_edge)
      ->mutable_trg_phrase()->set_word(0, "nowhere");
  bad[1].mutable_chart()->mutable_edge(0)->set_head(99);
  bad[2].mutable_pt()->set_config_label("broken");
  *bad[3].mutable_spec() = RiftSpec({});
  *bad[3].mutable_spec()->add_configs() = bad[3].spec().configs(0);
  bad[4].mutable_chart()->mutable_node()->RemoveLast();
  bad[4].mutable_chart()->mutable_edge()->Clear();
  // Spans the searches would index out of range with (edge 0 is "a" over
  // [0, 1) of three tokens), and costs beyond the float range.
  auto edge_payload = [](ChartPB* pb) {
    return pb->mutable_chart()->mutable_edge(0)->MutableExtension(chart_edge);
  };
  for (const auto& [begin, end] : std::vector<std::pair<int, int>>{
           {0, 99}, {-1, 0}, {0, 2}, {1, 2}, {1, 1}, {3, 4}}) {
    ChartPB& pb = bad.emplace_back(good);
    edge_payload(&pb)->mutable_span()->set_begin(begin);
    edge_payload(&pb)->mutable_span()->set_end(end);
  }
  bad.emplace_back(good).mutable_final()->MutableExtension(chart_edge)
      ->mutable_span()->set_begin(2147483646);
  bad.emplace_back(good).mutable_initial()->MutableExtension(chart_edge)
      ->mutable_span()->set_end(5);
  edge_payload(&bad.emplace_back(good))->set_score(1e300);
  bad.emplace_back(good).mutable_final()->MutableExtension(chart_edge)
      ->set_score(-1e39);
  bad.emplace_back(good).mutable_pt()->mutable_item(0)
      ->mutable_trg_phrases(0)->set_score(4e38);
  for (size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(i);
    Chart chart{ChartSpec()};
    chart.Reset(Tablet(Tokens({"q"})));
    EXPECT_EQ(chart.Deserialize(bad[i]).code(),
              absl::StatusCode::kInvalidArgument);
    EXPECT_TRUE(chart.Nodes().empty());
    EXPECT_TRUE(chart.pt().empty());
    EXPECT_TRUE(chart.rift().empty());
    EXPECT_EQ(chart.spec().configs_size(), 0);
  }
}

}  // namespace
}  // namespace corvin_mt
