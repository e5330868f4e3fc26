#include "stats/io/internal/expvar_state.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "absl/synchronization/notification.h"
#include "base/callback.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "re2/re2.h"
#include "stats/io/internal/expvar.h"
#include "stats/io/internal/expvar.pb.h"
#include "stats/io/internal/expvar_testing.h"

namespace expvar {
namespace internal {
namespace {

using expvar_testing::FixedTextList;
using expvar_testing::RecordingFormatter;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

void CountRun(int* runs, ListProto*) { ++*runs; }
void CountSelectiveRun(int* runs, const std::vector<absl::string_view>&,
                       ListProto*) {
  ++*runs;
}

TEST(GlobalStateTest, IdsAreReusedLastFreedFirst) {
  GlobalState state;
  std::vector<std::unique_ptr<FixedTextList>> lists;
  for (int i = 0; i < 6; ++i) {
    lists.push_back(std::make_unique<FixedTextList>("v" + std::to_string(i)));
    EXPECT_EQ(state.AddExportedVariableList(lists.back().get()), i);
  }
  state.RemoveExportedVariableList(3, lists[3].get());
  state.RemoveExportedVariableList(5, lists[5].get());
  state.RemoveExportedVariableList(5, lists[5].get());  // already empty
  FixedTextList a("a"), b("b");
  EXPECT_EQ(state.AddExportedVariableList(&a), 5);
  EXPECT_EQ(state.AddExportedVariableList(&b), 3);

  RecordingFormatter all;
  EXPECT_EQ(state.SweepExportedVariableList(&all), 6);
  EXPECT_THAT(all.added, ElementsAre("v0", "v1", "v2", "b", "v4", "a"));
  for (int id : {0, 1, 2, 3, 4, 5}) state.RemoveExportedVariableList(id, nullptr);
}

TEST(GlobalStateTest, SameNamedListsAndNotFoundNames) {
  GlobalState state;
  FixedTextList older("x{k=1}"), newer("x{k=1}"), other("x{k=2}");
  const int older_id = state.AddExportedVariableList(&older);
  const int newer_id = state.AddExportedVariableList(&newer);
  const int other_id = state.AddExportedVariableList(&other);

  std::vector<std::string> not_found;
  std::vector<const ExportedVariableList*> seen;
  RecordingFormatter one;
  one.on_add = [&seen](ExportedVariableList* list) { seen.push_back(list); };
  EXPECT_EQ(state.SweepExportedVariableListNames(
                &one, {"x{k=1}", "missing"}, false, &not_found),
            1);
  EXPECT_THAT(seen, ElementsAre(&newer));
  EXPECT_THAT(not_found, ElementsAre("missing"));

  seen.clear();
  RecordingFormatter both;
  both.on_add = one.on_add;
  not_found.clear();
  EXPECT_EQ(state.SweepExportedVariableListNames(&both, {"x{k=1}"}, true,
                                                 &not_found),
            1);
  EXPECT_THAT(seen, ElementsAre(&newer, &older));

  seen.clear();
  RecordingFormatter raw;
  raw.on_add = one.on_add;
  EXPECT_EQ(state.SweepExportedVariableListRawNames(&raw, {"x", "y"},
                                                    &not_found),
            1);
  EXPECT_THAT(seen, UnorderedElementsAre(&older, &newer, &other));
  EXPECT_THAT(not_found, ElementsAre("y"));

  // The entry's key views the older list's name: it must move to the
  // survivor's.
  state.RemoveExportedVariableList(older_id, &older);
  seen.clear();
  not_found.clear();
  RecordingFormatter survivor;
  survivor.on_add = one.on_add;
  EXPECT_EQ(state.SweepExportedVariableListNames(&survivor, {"x{k=1}"}, true,
                                                 &not_found),
            1);
  EXPECT_THAT(seen, ElementsAre(&newer));
  seen.clear();
  EXPECT_EQ(state.SweepExportedVariableListRawNames(&survivor, {"x"},
                                                    &not_found),
            1);
  EXPECT_THAT(seen, UnorderedElementsAre(&newer, &other));

  state.RemoveExportedVariableList(newer_id, &newer);
  state.RemoveExportedVariableList(other_id, &other);
  RecordingFormatter gone;
  EXPECT_EQ(state.SweepExportedVariableListNames(&gone, {"x{k=1}"}, true,
                                                 &not_found),
            0);
  EXPECT_EQ(state.SweepExportedVariableListRawNames(&gone, {"x"}, &not_found),
            0);
  EXPECT_THAT(not_found, ElementsAre("x{k=1}", "x"));
  EXPECT_THAT(gone.added, IsEmpty());
}

TEST(GlobalStateTest, PatternSweepMatchesWholeNames) {
  GlobalState state;
  FixedTextList abc("abc"), abcd("abcd");
  state.AddExportedVariableList(&abc);
  state.AddExportedVariableList(&abcd);
  RecordingFormatter matched;
  EXPECT_EQ(state.SweepExportedVariableListRE(&matched, re2::RE2("a.c")), 1);
  EXPECT_THAT(matched.added, ElementsAre("abc"));
  state.RemoveExportedVariableList(0, &abc);
  state.RemoveExportedVariableList(1, &abcd);
}

TEST(GlobalStateTest, ExportersAndTheirAlternatives) {
  GlobalState state;
  int plain_runs = 0, alternative_runs = 0, other_runs = 0;
  std::unique_ptr<GlobalState::ExporterCallback> plain(
      NewPermanentCallback(&CountRun, &plain_runs));
  std::unique_ptr<GlobalState::ExporterCallback> other(
      NewPermanentCallback(&CountRun, &other_runs));
  std::unique_ptr<GlobalState::SelectiveExporterCallback> alternative(
      NewPermanentCallback(&CountSelectiveRun, &alternative_runs));
  std::unique_ptr<GlobalState::SelectiveExporterCallback> second(
      NewPermanentCallback(&CountSelectiveRun, &alternative_runs));

  const int plain_id = state.AddExporterCallback(plain.get());
  const int other_id = state.AddExporterCallback(other.get());
  const int alternative_id =
      state.AddSelectiveExporterCallback(plain_id, alternative.get());
  // A second alternative to the same exporter keeps the first mapping.
  const int second_id =
      state.AddSelectiveExporterCallback(plain_id, second.get());
  state.RemoveSelectiveExporterCallback(second_id, second.get());

  ListProto proto;
  EXPECT_EQ(state.SweepAllExporterCallback(&proto), 2);
  EXPECT_EQ(plain_runs, 1);
  EXPECT_EQ(state.SweepExporterCallbackWithoutAlternatives(&proto), 1);
  EXPECT_EQ(plain_runs, 1);
  EXPECT_EQ(other_runs, 2);
  EXPECT_EQ(state.SweepSelectiveExporterCallback({"a"}, &proto), 1);
  EXPECT_EQ(alternative_runs, 1);

  // The mapping goes with the exporter; its id's next owner has none.
  state.RemoveExporterCallback(plain_id, plain.get());
  state.RemoveExporterCallback(plain_id, plain.get());  // already empty
  EXPECT_EQ(state.AddExporterCallback(plain.get()), plain_id);
  EXPECT_EQ(state.SweepExporterCallbackWithoutAlternatives(&proto), 2);
  EXPECT_EQ(plain_runs, 2);

  state.RemoveExporterCallback(plain_id, plain.get());
  state.RemoveExporterCallback(other_id, other.get());
  state.RemoveSelectiveExporterCallback(alternative_id, alternative.get());
  state.RemoveSelectiveExporterCallback(alternative_id, alternative.get());
  EXPECT_EQ(state.SweepAllExporterCallback(&proto), 0);
  EXPECT_EQ(state.SweepSelectiveExporterCallback({}, &proto), 0);
}

TEST(GlobalStateTest, RemovalWaitsForTheListsOwnCallOut) {
  GlobalState state;
  FixedTextList busy("busy"), idle("idle");
  const int busy_id = state.AddExportedVariableList(&busy);
  const int idle_id = state.AddExportedVariableList(&idle);

  absl::Notification inside, finish;
  RecordingFormatter blocking;
  blocking.on_add = [&](ExportedVariableList* list) {
    if (list != &busy) return;
    inside.Notify();
    finish.WaitForNotification();
  };
  std::thread sweep([&] { state.SweepExportedVariableList(&blocking); });
  inside.WaitForNotification();

  // Another list goes at once, while the sweep is still inside "busy".
  state.RemoveExportedVariableList(idle_id, &idle);

  std::atomic<bool> removed{false};
  std::thread remover([&] {
    state.RemoveExportedVariableList(busy_id, &busy);
    removed = true;
  });
  // A sweep starting now no longer sees the list being removed. Wait until
  // the removal has begun: the name disappears first.
  std::vector<std::string> not_found;
  while (not_found.empty()) {
    RecordingFormatter probe;
    state.SweepExportedVariableListNames(&probe, {"busy"}, false, &not_found);
  }
  RecordingFormatter later;
  EXPECT_EQ(state.SweepExportedVariableList(&later), 0);
  EXPECT_FALSE(removed);
  finish.Notify();
  remover.join();
  sweep.join();
  EXPECT_TRUE(removed);
  EXPECT_THAT(blocking.added, ElementsAre("busy"));
}

TEST(GlobalStateTest, NameSweepSurvivesRemovalDuringItsCallOuts) {
  GlobalState state;
  FixedTextList first("same"), second("same");
  const int first_id = state.AddExportedVariableList(&first);
  state.AddExportedVariableList(&second);
  absl::Notification inside, finish;
  RecordingFormatter blocking;
  blocking.on_add = [&](ExportedVariableList* list) {
    if (list != &second) return;
    inside.Notify();
    finish.WaitForNotification();
  };
  std::vector<std::string> not_found;
  std::thread sweep([&] {
    state.SweepExportedVariableListNames(&blocking, {"same"}, true,
                                         &not_found);
  });
  inside.WaitForNotification();
  // Removing the older list while the sweep is inside the newer one: the
  // remover waits for the sweep, which then skips it.
  std::thread remover(
      [&] { state.RemoveExportedVariableList(first_id, &first); });
  std::vector<std::string> unused;
  while (true) {
    RecordingFormatter check;
    std::vector<const ExportedVariableList*> seen;
    check.on_add = [&seen](ExportedVariableList* l) { seen.push_back(l); };
    state.SweepExportedVariableListRawNames(&check, {"same"}, &unused);
    if (seen.size() == 1) break;
  }
  finish.Notify();
  sweep.join();
  remover.join();
  EXPECT_THAT(blocking.added, ElementsAre("same"));
  state.RemoveExportedVariableList(1, &second);
}

TEST(GlobalStateTest, ManyThreadsRegisterRemoveAndSweep) {
  GlobalState state;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&state, t] {
      for (int i = 0; i < 200; ++i) {
        FixedTextList list("t" + std::to_string(t % 3), "v");
        const int id = state.AddExportedVariableList(&list);
        RecordingFormatter all;
        state.SweepExportedVariableList(&all);
        std::vector<std::string> not_found;
        RecordingFormatter named;
        state.SweepExportedVariableListNames(&named, {"t0", "t1", "t2"},
                                             true, &not_found);
        RecordingFormatter raw;
        state.SweepExportedVariableListRawNames(&raw, {"t0"}, &not_found);
        state.RemoveExportedVariableList(id, &list);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  RecordingFormatter none;
  EXPECT_EQ(state.SweepExportedVariableList(&none), 0);
}

TEST(GlobalStateTest, TestModeCallsOutWithTheLockHeld) {
  GlobalState state;
  state.SetTestMode();
  FixedTextList list("held");
  state.AddExportedVariableList(&list);
  RecordingFormatter formatter;
  EXPECT_EQ(state.SweepExportedVariableList(&formatter), 1);
  EXPECT_THAT(formatter.added, ElementsAre("held"));
  state.RemoveExportedVariableList(0, &list);
}

}  // namespace
}  // namespace internal
}  // namespace expvar
