#include "nlp/corvin/nlp/census.h"

#include <cmath>
#include <limits>
#include <string>

#include "gtest/gtest.h"

namespace corvin_nlp {
namespace {

constexpr char kA123[] =
    "A/num=3\tA/sum=6\tA/mean=2\tA/std=0.81649658092772626\tA/min=1\tA/max=3";

Census CensusWithA123() {
  Census census;
  for (int v : {1, 2, 3}) census.Get<int>("A").Add(v);
  return census;
}

TEST(CensusTest, PrintsIntItem) {
  EXPECT_EQ(CensusWithA123().Print(), kA123);
  EXPECT_EQ(Census().Print(), "");
}

TEST(CensusTest, UnfedItemsPrintTheirInitialExtremes) {
  Census census;
  census.Get<int>("i");
  census.Get<unsigned long long>("u");
  census.Get<double>("d");
  census.Get<float>("f");
  EXPECT_EQ(census.Print(),
            "d/num=0\td/sum=0\td/mean=0\td/std=0\td/min=1.7976931348623157e+308"
            "\td/max=-1.7976931348623157e+308\t"
            "f/num=0\tf/sum=0\tf/mean=0\tf/std=0\tf/min=3.4028235e+38"
            "\tf/max=-3.4028235e+38\t"
            "i/num=0\ti/sum=0\ti/mean=0\ti/std=0\ti/min=2147483647"
            "\ti/max=-2147483648\t"
            "u/num=0\tu/sum=0\tu/mean=0\tu/std=0\tu/min=18446744073709551615"
            "\tu/max=0");
}

TEST(CensusTest, ValuesPrintInTheirOwnType) {
  Census census;
  census.Get<long long>("l").Add(-5);
  census.Get<float>("f").Add(0.1f);
  census.Get<double>("d").Add(0.1);
  census.Get<double>("n").Add(std::nan(""));
  census.Get<unsigned int>("u").Add(40000u);
  EXPECT_EQ(census.Print(),
            "d/num=1\td/sum=0.1\td/mean=0.1\td/std=0\td/min=0.1\td/max=0.1\t"
            // Float statistics are summed in float.
            "f/num=1\tf/sum=0.1\tf/mean=0.10000000149011612\t"
            "f/std=2.0243071175351937e-05\tf/min=0.1\tf/max=0.1\t"
            "l/num=1\tl/sum=-5\tl/mean=-5\tl/std=0\tl/min=-5\tl/max=-5\t"
            "n/num=1\tn/sum=nan\tn/mean=nan\tn/std=nan"
            "\tn/min=1.7976931348623157e+308\tn/max=-1.7976931348623157e+308\t"
            "u/num=1\tu/sum=40000\tu/mean=40000\tu/std=0"
            "\tu/min=40000\tu/max=40000");
}

TEST(CensusTest, IntegerStatisticsWrap) {
  Census census;
  Tracker<int>& tracker = census.Get<int>("big");
  tracker.Add(std::numeric_limits<int>::max());
  tracker.Add(std::numeric_limits<int>::max());
  EXPECT_EQ(tracker.sum_obs, -2);
  EXPECT_EQ(tracker.sum_squ, 2);
}

TEST(CensusDeathTest, TypeOfAnItemNeverChanges) {
  Census census;
  census.Get<int>("x");
  EXPECT_DEATH(census.Get<double>("x"),
               "Check failed: type == item->type \\(6 vs. 1\\) x");
}

TEST(CensusTest, TimerCycles) {
  Census census;
  corvin_base::Timer::Cycle cycle;
  cycle.cpu_nsec = 3000000000;
  cycle.wall_nsec = 2000000000;
  Add("N", cycle, &census);
  EXPECT_EQ(census.Print(),
            "N/CPU/num=1\tN/CPU/sum=3\tN/CPU/mean=3\tN/CPU/std=0"
            "\tN/CPU/min=3\tN/CPU/max=3\t"
            "N/Idle/num=1\tN/Idle/sum=0\tN/Idle/mean=0\tN/Idle/std=0"
            "\tN/Idle/min=0\tN/Idle/max=0\t"
            "N/Wall/num=1\tN/Wall/sum=2\tN/Wall/mean=2\tN/Wall/std=0"
            "\tN/Wall/min=2\tN/Wall/max=2");

  cycle.cpu_nsec = 250000000;
  cycle.wall_nsec = 1000000000;
  Add("N", cycle, &census);
  const Tracker<double>& idle = census.Get<double>("N/Idle");
  EXPECT_EQ(idle.num_cnt, 2);
  EXPECT_EQ(idle.sum_obs, 750000000 * 1e-9);
  EXPECT_EQ(idle.min_val, 0);

  Set("N", cycle, &census);
  const Tracker<double>& wall = census.Get<double>("N/Wall");
  EXPECT_EQ(wall.num_cnt, 1);
  EXPECT_EQ(wall.sum_obs, 1.0);
  EXPECT_EQ(wall.min_val, 1.0);
  EXPECT_EQ(wall.max_val, 1.0);

  Census again;
  Set("S", cycle, &again);
  Add("S", cycle, &again);
  const Tracker<double>& cpu = again.Get<double>("S/CPU");
  EXPECT_EQ(cpu.num_cnt, 2);
  EXPECT_EQ(cpu.min_val, 0.25);
  EXPECT_EQ(cpu.max_val, 0.25);
  EXPECT_EQ(cpu.sum_squ, 2 * 0.25 * 0.25);
}

TEST(CensusDeathTest, CyclesNeedDoubleItems) {
  Census census;
  census.Get<int>("N/Wall");
  EXPECT_DEATH(Add("N", {}, &census),
               "type == item->type \\(6 vs. 1\\) N/Wall");
}

TEST(CensusTest, MergeAddsStatistics) {
  Census merged;
  merged.Merge(CensusWithA123());
  EXPECT_EQ(merged.Print(), kA123);

  Census other;
  other.Get<int>("A").Add(-4);
  other.Get<unsigned int>("B").Add(7);
  merged.Merge(other);
  const Tracker<int>& a = merged.Get<int>("A");
  EXPECT_EQ(a.num_cnt, 4);
  EXPECT_EQ(a.sum_obs, 2);
  EXPECT_EQ(a.sum_squ, 30);
  EXPECT_EQ(a.min_val, -4);
  EXPECT_EQ(a.max_val, 3);
  EXPECT_EQ(merged.Get<unsigned int>("B").max_val, 7u);

  // A smaller minimum here stays; NaN extremes never win.
  Census small;
  small.Get<double>("d").Add(-1);
  Census with_nan;
  with_nan.Get<double>("d").min_val = std::nan("");
  small.Merge(with_nan);
  EXPECT_EQ(small.Get<double>("d").min_val, -1);
}

TEST(CensusDeathTest, MergeKeepsTypes) {
  Census census;
  census.Get<int>("A");
  Census other;
  other.Get<float>("A");
  EXPECT_DEATH(census.Merge(other), "type == item->type \\(5 vs. 1\\) A");
}

TEST(CensusTest, Censuses) {
  Censuses censuses;
  EXPECT_EQ(censuses.Print(), "");
  censuses.censuses()["C"] = CensusWithA123();
  EXPECT_EQ(censuses.Print(), std::string("C") + kA123);

  censuses.censuses()["B"];
  EXPECT_EQ(censuses.Print(), std::string("B\nC") + kA123);

  Censuses merged;
  merged.Merge(censuses);
  merged.Merge(censuses);
  EXPECT_EQ(merged.censuses().at("C").Print(),
            "A/num=6\tA/sum=12\tA/mean=2\tA/std=0.81649658092772626"
            "\tA/min=1\tA/max=3");
  EXPECT_EQ(merged.censuses().count("B"), 1u);
}

TEST(CensusTest, EmptyCensusesSerialize) {
  CensusPB census_pb;
  census_pb.add_item()->set_name("stale");
  Census().Serialize(&census_pb);
  EXPECT_EQ(census_pb.SerializeAsString(), "");

  Censuses censuses;
  censuses.censuses()["C"];
  CensusesPB censuses_pb;
  censuses.Serialize(&censuses_pb);
  ASSERT_EQ(censuses_pb.survey_size(), 1);
  EXPECT_EQ(censuses_pb.survey(0).name(), "C");
  EXPECT_TRUE(censuses_pb.survey(0).has_census());

  censuses.Deserialize(CensusesPB());
  EXPECT_TRUE(censuses.censuses().empty());
}

TEST(CensusDeathTest, MessagesOfStatisticsAreNotSupported) {
  EXPECT_DEATH(CensusWithA123().Serialize(new CensusPB),
               "NOT SUPPORTED ON MOBILE PLATFORMS");
  EXPECT_DEATH(Census().Deserialize(CensusPB()),
               "NOT IMPLEMENTED FOR MOBILE PLATFORMS");
  CensusesPB one_survey;
  one_survey.add_survey()->set_name("C");
  EXPECT_DEATH(Censuses().Deserialize(one_survey),
               "NOT IMPLEMENTED FOR MOBILE PLATFORMS");
}

TEST(CensusMessagesTest, WireForms) {
  CensusPB::Unit unit;
  unit.set_int32_val(-1);
  EXPECT_EQ(unit.SerializeAsString(), "\x08" + std::string(9, '\xFF') + "\x01");
  EXPECT_EQ(unit.type_case(), CensusPB::Unit::kInt32Val);
  unit.set_double_val(1.0);
  EXPECT_EQ(unit.type_case(), 6);
  EXPECT_FALSE(unit.has_int32_val());
  EXPECT_EQ(CensusPB::Unit().type_case(), CensusPB::Unit::TYPE_NOT_SET);

  EXPECT_TRUE(CensusPB_Type_IsValid(7));
  EXPECT_FALSE(CensusPB_Type_IsValid(0));
  EXPECT_EQ(CensusPB_Type_Name(CensusPB::DOUBLE), "DOUBLE");
  EXPECT_EQ(CensusPB_Type_Name(static_cast<CensusPB_Type>(8)), "");
  CensusPB_Type type;
  EXPECT_TRUE(CensusPB_Type_Parse("UINT64", &type));
  EXPECT_EQ(type, CensusPB::UINT64);
  EXPECT_FALSE(CensusPB_Type_Parse("uint64", &type));

  CensusesPB censuses;
  auto* survey = censuses.add_survey();
  survey->set_name("\xFF");  // no UTF-8 check
  survey->mutable_census()->add_item()->mutable_num_cnt()->set_uint64_val(3);
  CensusesPB back;
  ASSERT_TRUE(back.ParseFromString(censuses.SerializeAsString()));
  EXPECT_EQ(back.survey(0).name(), "\xFF");
  EXPECT_EQ(back.survey(0).census().item(0).num_cnt().uint64_val(), 3u);
  EXPECT_EQ(back.GetTypeName(), "corvin_nlp.CensusesPB");
  EXPECT_EQ(CensusPB::Item().GetTypeName(), "corvin_nlp.CensusPB.Item");
}

}  // namespace
}  // namespace corvin_nlp
