#include "stats/io/internal/expvar_map.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/synchronization/notification.h"
#include "base/callback.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "stats/io/internal/expvar_state.h"
#include "testing/fresh_process.h"

namespace {

using testing::ElementsAre;
using testing::Pair;
// Key elements, spelled out: a braced pair of literals would also make a
// std::string.
using Keys = std::vector<std::string>;

std::string PrintedMap(ExportedVariableList* map) {
  IOBuffer out(1024, 16, 0);
  map->PrintMe(&out);
  return out.ToString();
}

TEST(ExportedMapTest, PrintsSortedWithTheKeyName) {
  ExportedMap map("map_test_plain", "");
  map.set("b", 2.5);
  map.set("a", 1);
  EXPECT_EQ(PrintedMap(&map), "map:class a:1 b:2.5 ");
  EXPECT_EQ(map.Size(), 2);
  EXPECT_EQ(map.get("missing"), 0.0);
  EXPECT_FALSE(map.HasKey("missing"));

  ExportedMap empty("map_test_empty", "k");
  EXPECT_EQ(PrintedMap(&empty), "map:k ");
  EXPECT_TRUE(empty.IsEmpty());

  ExportedMap spaced("map_test_spaced", "key name");
  spaced.set("a b", 1);
  EXPECT_EQ(PrintedMap(&spaced), "map:key_name a_b:1 ");
}

TEST(ExportedMapTest, NumberFormats) {
  ExportedMap map("map_test_formats", "k");
  map.set("x", 3.7);
  map.SetIntegerFormat();
  EXPECT_EQ(PrintedMap(&map), "map:k x:4 ");
  map.SetPrecision(0);  // clamped to 1, integer format off
  EXPECT_EQ(PrintedMap(&map), "map:k x:4 ");
  map.set("x", 1.0 / 3);
  map.SetPrecision(500);  // clamped to 99
  EXPECT_EQ(PrintedMap(&map),
            "map:k x:"
            "0.333333333333333314829616256247390992939472198486328125 ");
  map.SetPrecision(3);
  EXPECT_EQ(PrintedMap(&map), "map:k x:0.333 ");
  map.SetPrecision(17);
  map.set("x", 0.1);
  EXPECT_EQ(PrintedMap(&map), "map:k x:0.10000000000000001 ");
}

TEST(ExportedMapTest, IncrementsAndKeyElements) {
  ExportedMap map("map_test_labels", {"method", "code"}, nullptr);
  map.Increment({"get", "200"}, 2);
  map.Increment(std::vector<std::string>{"get", "200"}, 3);
  map[std::vector<std::string>{"a.b", "c"}] = 1;
  EXPECT_EQ(map.get(Keys{"get", "200"}), 5);
  EXPECT_TRUE(map.HasKey("a\\.b.c"));
  EXPECT_EQ(PrintedMap(&map), "map:method.code a\\.b.c:1 get.200:5 ");
  map.Erase(std::vector<std::string>{"get", "200"});
  std::map<std::string, double> copy;
  map.GetAsMap(&copy);
  EXPECT_THAT(copy, ElementsAre(Pair("a\\.b.c", 1)));
  map.Clear();
  EXPECT_TRUE(map.IsEmpty());
}

TEST(ExportedMapTest, ConstructKeyEscapesDotsAndWhitespace) {
  lw_testing::ExpectInFreshProcess([] {
    EXPECT_EQ(ExportedMap::ConstructKey({"a.b", "c"}, 2), "a\\.b.c");
    ExportedMap map("map_test_expand", {"x", "y"}, nullptr);
    map.set(Keys{"a.b", "c"}, 1);
    map.set("a.x", 1);
    map.EraseMatchingKeys({"a.b", "c"});  // the escaped key expands back
    EXPECT_FALSE(map.HasKey("a\\.b.c"));
    EXPECT_TRUE(map.HasKey("a.x"));

    absl::CaptureLogSink capture;
    EXPECT_EQ(ExportedMap::ConstructKey({"a b"}, 1), "a_b");
    EXPECT_EQ(ExportedMap::ConstructKey({"c d"}, 1), "c_d");
    // Only the first time in the process.
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].message,
              "Whitespace found in ExportedMap key. Converting to '_'. New key "
              "value: a_b");

    std::string out = "stale";
    EXPECT_FALSE(ExportedMap::JoinAndEscape({}, "_", &out));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(ExportedMap::JoinAndEscape({"a", "b"}, "_", &out));
    EXPECT_EQ(out, "a.b");
    EXPECT_TRUE(ExportedMap::JoinAndEscape({"a.b"}, "_", &out));
    EXPECT_EQ(out, "a_b");
  });
}

TEST(ExportedMapTest, EraseMatchingKeys) {
  ExportedMap map("map_test_erase", "k");
  for (const char* key : {"a.x", "b.y", "a.b.x", ""}) map.set(key, 1);
  map.EraseMatchingKeys({nullptr, "x"});
  std::map<std::string, double> left;
  map.GetAsMap(&left);
  EXPECT_THAT(left, ElementsAre(Pair("", 1), Pair("a.b.x", 1), Pair("b.y", 1)));
  map.EraseMatchingKeys({});  // only the empty key
  map.GetAsMap(&left);
  EXPECT_THAT(left, ElementsAre(Pair("a.b.x", 1), Pair("b.y", 1)));
}

TEST(ExportedMapTest, Decode) {
  std::string key_name = "unchanged";
  EXPECT_EQ(ExportedMap::Decode("map:k a:1 b:x", &key_name), nullptr);
  EXPECT_EQ(ExportedMap::Decode("\"map:k a:1 b:x\"", &key_name), nullptr);
  EXPECT_EQ(ExportedMap::Decode("", &key_name), nullptr);
  EXPECT_EQ(ExportedMap::Decode("map:k a1", &key_name), nullptr);
  EXPECT_EQ(ExportedMap::Decode("mapk a:1", &key_name), nullptr);
  EXPECT_EQ(key_name, "unchanged");

  std::unique_ptr<std::map<std::string, double>> map =
      ExportedMap::Decode("map:k a:1 a:2", &key_name);
  ASSERT_NE(map, nullptr);
  EXPECT_THAT(*map, ElementsAre(Pair("a", 2)));
  EXPECT_EQ(key_name, "k");

  map = ExportedMap::Decode("\"map:\"", &key_name);
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(map->empty());
  EXPECT_EQ(key_name, "");

  map = ExportedMap::Decode("map:op\n x:y:2.5  ", nullptr);
  ASSERT_NE(map, nullptr);
  EXPECT_THAT(*map, ElementsAre(Pair("x:y", 2.5)));
}

TEST(ExportedMapTest, MapVariableName) {
  EXPECT_EQ(ExportedMap::MapVariableName("rpc{a=b}", "c", "d"),
            "rpc{a=b,c=d}");
  EXPECT_EQ(ExportedMap::MapVariableName("rpc", "c", "d"), "rpc{c=d}");
}

// A registered map is printed by listings on any thread: without a lock of
// the caller's, the map's own serialises its changes with the print's copy
// (the thread sanitizer reports the race otherwise).
TEST(ExportedMapTest, ChangesWhileAListingPrintsWithoutASuppliedLock) {
  ExportedMap map("map_test_printed_meanwhile", "k");
  ExportedAvgMap averages("map_test_avg_printed_meanwhile", "k",
                          EV_DOC("Averages."));
  constexpr int kRounds = 300;
  std::thread writer([&map, &averages] {
    for (int i = 0; i < kRounds; ++i) {
      const std::string key = std::to_string(i);
      map.Increment(key, 1);
      map.set(key + "x", 2);
      map.set(key + "y", 3);
      map.Erase(key + "x");
      averages.Increment(key, 4);
      if (i % 50 == 49) {
        map.EraseMatchingKeys({"1"});
        averages.Clear();
      }
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    IOBuffer out(1024, 16, 0);
    ExportedVariableList::PrintSelected(
        {"map_test_printed_meanwhile", "map_test_avg_printed_meanwhile-total-count"}, &out,
        ExportedVariableList::kEmitValue);
    std::map<std::string, double> counts;
    averages.GetTotalCountMap(&counts);
    EXPECT_LE(map.Size(), 2 * kRounds);
  }
  writer.join();
  EXPECT_EQ(map.get("299"), 1);
  EXPECT_TRUE(map.HasKey("299y"));
  EXPECT_FALSE(map.HasKey("299x"));
}

TEST(ExportedAvgMapTest, CountAndSumMaps) {
  ExportedAvgMap average("lat", "op", nullptr);
  average.Increment("get", 3);
  average.Increment("get", 5);
  std::map<std::string, double> counts, sums;
  average.GetTotalCountMap(&counts);
  average.GetOverallSumMap(&sums);
  EXPECT_THAT(counts, ElementsAre(Pair("get", 2)));
  EXPECT_THAT(sums, ElementsAre(Pair("get", 8)));

  // The two maps are registered under their own names.
  struct Printer : public ExpVarFormatter {
    Printer() : ExpVarFormatter(ExportedVariableList::kEmitValue) {}
    bool Add(ExportedVariableList* list) override {
      printed.push_back(PrintedMap(list));
      return true;
    }
    bool Add(const expvar::VariableProto*) override { return false; }
    void AddNotFound(const std::string&) override {}
    std::vector<std::string> printed;
  } printer;
  std::vector<std::string> not_found;
  expvar::internal::GetGlobalState()->SweepExportedVariableListNames(
      &printer, {"lat-total-count", "lat-overall-sum"}, false, &not_found);
  EXPECT_THAT(printer.printed, ElementsAre("map:op get:2 ", "map:op get:8 "));
  average.Increment("get", 0.5);
  average.SetSumIntegerFormat();
  average.GetOverallSumMap(&sums);
  EXPECT_THAT(sums, ElementsAre(Pair("get", 8.5)));
  average.Clear();
  average.GetTotalCountMap(&counts);
  EXPECT_TRUE(counts.empty());
}

void CountQuery(int* calls, ExportedVariableMapExportInterface* query) {
  ++*calls;
  query->buffer()->Append("q:1 ");
}

TEST(ExportedVariableMapTest, PrintsValuesAndQueryCallbacks) {
  ExportedVariableMap map("varmap_test_print", "k");
  map.Set("b", 2);
  map.Set("a", std::string("x y"));
  EXPECT_EQ(PrintedMap(&map), "map:k a:\"x y\" b:2 ");
  map.Set("b", 3);  // replaces
  EXPECT_EQ(map.Size(), 2);

  int calls = 0;
  auto* query = NewPermanentCallback(&CountQuery, &calls);
  map.RegisterQueryCallback(query);
  map.RegisterQueryCallback(query);  // kept once
  EXPECT_EQ(PrintedMap(&map), "map:k q:1 a:\"x y\" b:3 ");
  EXPECT_EQ(calls, 1);
  map.RemoveQueryCallback(query);
  EXPECT_EQ(PrintedMap(&map), "map:k a:\"x y\" b:3 ");

  std::set<std::string> keys;
  map.GetKeys(&keys);
  EXPECT_THAT(keys, ElementsAre("a", "b"));
  map.Erase("a");
  EXPECT_FALSE(map.HasKey("a"));
  map.Clear();
  EXPECT_EQ(PrintedMap(&map), "map:k ");
}

TEST(ExportedVariableMapTest, KeyLabels) {
  ExportedVariableMap map("varmap_test_labels", {"x", "y"}, nullptr);
  map.Set(std::vector<std::string>{"a.b", "c"}, 1);
  map.Set(std::vector<std::string>{"d", "e"}, 2);
  EXPECT_TRUE(map.HasKey(std::vector<std::string>{"a.b", "c"}));
  EXPECT_EQ(PrintedMap(&map), "map:x.y a\\.b.c:1 d.e:2 ");
  map.EraseMatchingKeys({nullptr, "e"});
  EXPECT_EQ(PrintedMap(&map), "map:x.y a\\.b.c:1 ");
  map.Erase(std::vector<std::string>{"a.b", "c"});
  EXPECT_EQ(map.Size(), 0);
}

// A writer that runs unlocked and waits to be released.
struct BlockingWriter {
  absl::Notification inside;
  absl::Notification finish;
  static void Write(BlockingWriter* self, IOBuffer* out) {
    self->inside.Notify();
    self->finish.WaitForNotification();
    out->Append("w");
  }
};

TEST(ExportedVariableMapTest, EraseWaitsForAnUnlockedWriter) {
  ExportedVariableMap map("varmap_test_wait", "k");
  BlockingWriter blocking;
  map.IOBufferCallback("slow", NewPermanentCallback(&BlockingWriter::Write,
                                                    &blocking));
  map.Set("z", 1);
  std::string printed;
  std::thread printer([&] { printed = PrintedMap(&map); });
  blocking.inside.WaitForNotification();
  // The map stays usable while the writer runs.
  map.Set("y", 2);
  EXPECT_TRUE(map.HasKey("y"));
  absl::Notification erased;
  std::thread eraser([&] {
    map.Erase("slow");
    erased.Notify();
  });
  EXPECT_FALSE(erased.WaitForNotificationWithTimeout(absl::Milliseconds(50)));
  blocking.finish.Notify();
  eraser.join();
  printer.join();
  EXPECT_EQ(printed, "map:k slow:w y:2 z:1 ");
  EXPECT_FALSE(map.HasKey("slow"));
}

TEST(ExportedMapDeathTest, ProgrammingErrorsStop) {
  EXPECT_DEATH(ExportedMap("m", Keys{"a.b"}, nullptr),
               "Found illegal characters \\('.' or whitespace\\) in key "
               "vector for ExportedMap 'm'\\.");
  EXPECT_DEATH(ExportedMap("m", std::vector<std::string>{}, nullptr),
               "Empty key vector provided to ExportedMap 'm'\\.");
  EXPECT_DEATH(
      {
        ExportedMap map("m", {"a", "b"}, nullptr);
        map.set(std::vector<std::string>{"x"}, 1);
      },
      "Incorrect key size provided to ExportedMap\\.  Expected 2 but got 1\\. "
      "\\(Key = x\\)");
  EXPECT_DEATH(ExportedMap::MapVariableName("", "c", "d"),
               "Cannot add c=dto an empty base_name\\.");
  EXPECT_DEATH(ExportedVariableMap("vm", Keys{"a b"}, nullptr),
               "in key vector for ExportedVariableMap 'vm'\\.");
}

}  // namespace
