#include "file/base/operation.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/log/capture_sink.h"
#include "absl/status/status.h"
#include "absl/time/time.h"
#include "base/context.h"
#include "credential_schemas/slimseal.pb.h"
#include "file/base/options.pb.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tech/file/stat.pb.h"

namespace file {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

slimseal::SlimSeal Ticket(const std::string& text) {
  slimseal::SlimSeal ticket;
  ticket.set_text_2(text);
  return ticket;
}

TEST(OperationTest, NewOperation) {
  Operation op;
  EXPECT_TRUE(op.status().ok());
  EXPECT_EQ(op.deadline(), absl::InfiniteFuture());
  EXPECT_EQ(op.priority(), 10);
  EXPECT_FALSE(op.has_priority());
  EXPECT_EQ(op.slimseal(), nullptr);
  EXPECT_EQ(op.destination_slimseal(), nullptr);
  EXPECT_FALSE(op.traffic_class().has_value);
  EXPECT_FALSE(op.stat_flag());
  EXPECT_EQ(op.cid().total_length, 0);
  EXPECT_DEATH(op.data_crc(), "has_data_crc_");
}

TEST(OperationTest, DefaultPriorityFlag) {
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_fileops_default_priority, "expedited");
  Operation op;
  EXPECT_EQ(op.priority(), 50);
  EXPECT_FALSE(op.has_priority());

  absl::SetFlag(&FLAGS_fileops_default_priority, "bogus");
  EXPECT_DEATH(Operation(),
               "::util::String2Priority\\(absl::GetFlag\\(FLAGS_fileops_"
               "default_priority\\), &priority_\\).*Unknown priority bogus");
}

TEST(OperationTest, StateChecks) {
  EXPECT_DEATH(
      {
        Operation op;
        op.InternalStart("Open", "/a");
        op.InternalStart("Open", "/a");
      },
      "state_ != ACTIVE.*: restarting active operation");
  EXPECT_DEATH(
      {
        Operation op;
        op.InternalStart("Open", "/a");
      },
      "state_ != ACTIVE.*: deleting active operation");
  EXPECT_DEATH(Operation().InternalFinish(),
               "state_ == ACTIVE.*: finishing operation that was not started");
}

TEST(OperationTest, SeriesOfCalls) {
  Operation op;
  op.InternalStart("Read", "/a");
  op.set_status(absl::NotFoundError("gone"));
  op.InternalFinish();
  EXPECT_EQ(op.status().code(), absl::StatusCode::kNotFound);
  op.InternalStart("Read", "/b");
  EXPECT_TRUE(op.status().ok());
  op.InternalFinish();

  op.set_status(absl::InternalError("x"));
  op.ClearError();
  EXPECT_TRUE(op.status().ok());
}

TEST(OperationTest, CopyFromKeepsTheTargetsState) {
  Operation source;
  source.InternalStart("Write", "/s");
  source.set_status(absl::DataLossError("torn"));
  source.set_deadline(absl::UnixEpoch());
  source.set_slimseal(Ticket("s"));
  source.set_traffic_class({true, net_base::qos::AF1});
  source.InternalFinish();

  Operation target;
  target.set_destination_slimseal(Ticket("d"));
  target.InternalStart("Write", "/t");
  target.CopyFrom(source);
  EXPECT_EQ(target.status(), source.status());
  EXPECT_EQ(target.deadline(), absl::UnixEpoch());
  ASSERT_NE(target.slimseal(), nullptr);
  EXPECT_NE(target.slimseal(), source.slimseal());
  EXPECT_EQ(target.slimseal()->text_2(), "s");
  EXPECT_EQ(target.destination_slimseal(), nullptr);
  EXPECT_TRUE(target.traffic_class().has_value);
  EXPECT_EQ(target.traffic_class().value, net_base::qos::AF1);
  target.InternalFinish();  // still active: no death
}

TEST(OperationTest, TicketsAreOwnedCopies) {
  Operation op;
  slimseal::SlimSeal ticket = Ticket("a");
  op.set_slimseal(ticket);
  ticket.set_text_2("changed");
  EXPECT_EQ(op.slimseal()->text_2(), "a");
  op.set_slimseal(Ticket("b"));
  EXPECT_EQ(op.slimseal()->text_2(), "b");
}

TEST(OperationTest, StatusIsStoredCanonical) {
  Operation op;
  op.set_status(absl::UnavailableError("later"));
  EXPECT_EQ(op.status().code(), absl::StatusCode::kUnavailable);
  EXPECT_EQ(op.status().message(), "later");
}

TEST(OperationFromOptionsTest, DestinationTicketPreference) {
  absl::CaptureLogSink capture;
  Options options;
  *options.mutable_copy()->mutable_destination_slimseal() = Ticket("A");
  *options.mutable_snapshot()->mutable_destination_slimseal() = Ticket("B");
  Operation op;
  OperationFromContextAndOptions(&op, options);
  ASSERT_NE(op.destination_slimseal(), nullptr);
  EXPECT_EQ(op.destination_slimseal()->text_2(), "A");
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Copy and Snapshot options have different slimseals. "
                          "Preferring Copy to Snapshot."));
  EXPECT_EQ(capture.Lines()[0].severity, absl::LogSeverity::kError);
  EXPECT_THAT(capture.Lines()[0].file, ::testing::HasSubstr("file/base/operation"));

  capture.Clear();
  options.Clear();
  *options.mutable_snapshot()->mutable_destination_slimseal() = Ticket("B");
  *options.mutable_rename_options()->mutable_destination_slimseal() =
      Ticket("C");
  Operation from_snapshot;
  OperationFromContextAndOptions(&from_snapshot, options);
  EXPECT_EQ(from_snapshot.destination_slimseal()->text_2(), "B");
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Snapshot and Rename options have different "
                          "slimseals. Preferring Snapshot to Rename."));

  capture.Clear();
  options.Clear();
  *options.mutable_copy()->mutable_destination_slimseal() = Ticket("A");
  *options.mutable_rename_options()->mutable_destination_slimseal() =
      Ticket("C");
  Operation from_copy;
  OperationFromContextAndOptions(&from_copy, options);
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Copy and Rename options have different slimseals. "
                          "Preferring Copy to Rename."));

  capture.Clear();
  options.Clear();
  *options.mutable_rename_options()->mutable_destination_slimseal() =
      Ticket("C");
  *options.mutable_copy()->mutable_destination_slimseal() = Ticket("C");
  Operation same;
  OperationFromContextAndOptions(&same, options);
  options.clear_copy();
  Operation from_rename;
  OperationFromContextAndOptions(&from_rename, options);
  EXPECT_EQ(from_rename.destination_slimseal()->text_2(), "C");
  EXPECT_THAT(capture.Messages(), IsEmpty());
}

TEST(OperationFromOptionsTest, Deadline) {
  Operation op;
  const absl::Time mine = absl::UnixEpoch() + absl::Hours(1);
  op.set_deadline(mine);
  OperationFromContextAndOptions(&op, Defaults());
  EXPECT_EQ(op.deadline(), mine);

  const absl::Time past = absl::UnixEpoch() + absl::Seconds(5);
  base::WithDeadline scope(past);
  OperationFromContextAndOptions(&op, Defaults());
  EXPECT_EQ(op.deadline(), past);
}

TEST(OperationFromOptionsTest, CallFields) {
  Options options;
  *options.mutable_slimseal() = Ticket("t");
  options.set_traffic_class(net_base::qos::NC0);
  options.set_priority(100);
  options.mutable_write()->set_data_crc(77);
  std::unique_ptr<Operation> op = NewOperationFromContextAndOptions(options);
  EXPECT_EQ(op->slimseal()->text_2(), "t");
  EXPECT_TRUE(op->traffic_class().has_value);
  EXPECT_EQ(op->traffic_class().value, net_base::qos::NC0);
  EXPECT_EQ(op->priority(), 100);
  EXPECT_TRUE(op->has_priority());
  EXPECT_TRUE(op->has_data_crc());
  EXPECT_EQ(op->data_crc(), 77u);
  EXPECT_FALSE(op->stat_flag());
  EXPECT_EQ(op->cid().total_length, 0);

  EXPECT_DEATH(OperationFromContextAndOptions(nullptr, options),
               "op != nullptr");
}

TEST(OperationFromOptionsTest, StatFlag) {
  Options open_flag;
  open_flag.mutable_open_file()->set_flag_10(true);
  Options stat_flag;
  stat_flag.mutable_stat()->set_flag_3(true);
  for (const Options* options : {&open_flag, &stat_flag}) {
    Operation op;
    OperationFromContextAndOptions(&op, *options);
    EXPECT_TRUE(op.stat_flag());
    // Never cleared here.
    OperationFromContextAndOptions(&op, Defaults());
    EXPECT_TRUE(op.stat_flag());
  }
}

TEST(PresetsTest, SharedPresets) {
  EXPECT_EQ(&Defaults(), &Defaults());
  EXPECT_EQ(Defaults().ByteSizeLong(), 0u);

  const Options& overwrite = Overwrite();
  EXPECT_EQ(&overwrite, &Overwrite());
  EXPECT_TRUE(overwrite.rename_options().overwrite());
  EXPECT_TRUE(overwrite.copy().overwrite());

  EXPECT_TRUE(PartialRead().read().allow_partial_read());
  EXPECT_TRUE(PartialWrite().write().allow_partial_write());
  EXPECT_TRUE(FromMachine().flush().has_type());
  EXPECT_EQ(FromMachine().flush().type(),
            tech::file::FlushOptions::FROM_MACHINE);
  EXPECT_EQ(ImmutableAfterClose().close().mutability(),
            tech::file::CloseOptions::IMMUTABLE);
  EXPECT_EQ(PartialRead().ByteSizeLong(), 5u);  // A2 01 02 08 01: nothing else
}

TEST(PresetsTest, BuiltPresets) {
  EXPECT_TRUE(MatchMode(8).has_match());
  EXPECT_EQ(MatchMode(8).match().ByteSizeLong(), 0u);
  EXPECT_EQ(MatchMode(0).ByteSizeLong(), 0u);
  const Options five = MatchMode(5);
  EXPECT_TRUE(five.match().match_dot_files());
  EXPECT_TRUE(five.match().flag_3());
  EXPECT_FALSE(five.match().has_flag_2());
  EXPECT_TRUE(MatchMode(2).match().flag_2());

  EXPECT_EQ(StatMask(static_cast<tech::file::StatMask>(-1)).stat().stat_mask(),
            -1);
  EXPECT_EQ(StatMask(tech::file::STAT_LENGTH).stat().stat_mask(), 2);

  const Options none = AllowedPrefixes({});
  EXPECT_TRUE(none.has_security());
  EXPECT_EQ(none.security().allowed_prefixes_size(), 0);
  const Options two = AllowedPrefixes({"/b", "/a"});
  EXPECT_THAT(two.security().allowed_prefixes(), ElementsAre("/b", "/a"));
  EXPECT_TRUE(PreventParentTraversal().security().prevent_parent_traversal());

  const Options mode = CreationMode(0644);
  EXPECT_EQ(mode.create_dir().stat().mode(), 0644u);
  EXPECT_EQ(mode.open_file().stat().mode(), 0644u);
  EXPECT_TRUE(mode.open_file().stat().has_mode());
}

// Eight threads make their first calls of the shared presets at once, each
// starting with another preset; true when all saw the same objects.
bool AllThreadsSeeOnePresetEach() {
  using Preset = const Options& (*)();
  constexpr Preset kPresets[] = {&Defaults,    &Overwrite,   &PartialRead,
                                 &PartialWrite, &FromMachine, &ImmutableAfterClose};
  constexpr int kCount = 6;
  constexpr int kThreads = 8;
  std::atomic<int> ready{0};
  const Options* seen[kThreads][kCount] = {};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) {
      }
      for (int i = 0; i < kCount; ++i) {
        const int p = (t + i) % kCount;
        seen[t][p] = &kPresets[p]();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (int p = 0; p < kCount; ++p) {
      if (seen[t][p] != &kPresets[p]()) return false;
    }
  }
  return true;
}

// In a fresh process, so that these are the presets' first calls.
TEST(PresetsTest, ConcurrentFirstCallsCreateEachOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(AllThreadsSeeOnePresetEach() ? 0 : 1),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace file
