#include "file/base/bulk.h"

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "absl/status/status.h"
#include "absl/synchronization/mutex.h"
#include "absl/synchronization/notification.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "base/context.h"
#include "file/base/file.h"
#include "file/base/filefactory.h"
#include "file/base/filestat.h"
#include "file/base/options.pb.h"
#include "file/base/test_file_systems.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tech/file/stat.pb.h"
#include "util/task/status_matchers.h"

namespace file {
namespace bulk {
namespace {

using ::file_testing::MutableMem;
using ::file_testing::Recorder;
using ::file_testing::RecordingFileFactory;
using ::testing::ElementsAre;
using ::testing::Pair;
using ::util::testing::IsOk;
using ::util::testing::StatusIs;

// Records each bulk call (method and names) and the user name it runs
// under; can make its bulk methods hide a failure or return short vectors.
class BulkRecordingFactory : public RecordingFileFactory {
 public:
  enum class Fault { kNone, kHiddenFailure, kShortResult };

  struct BulkCall {
    std::string method;
    std::vector<std::string> names;
  };

  void ResetBulk() {
    Reset();
    absl::MutexLock lock(&bulk_mutex_);
    bulk_calls_.clear();
    fault_ = Fault::kNone;
  }
  void set_fault(Fault fault) {
    absl::MutexLock lock(&bulk_mutex_);
    fault_ = fault;
  }
  std::vector<BulkCall> bulk_calls() const {
    absl::MutexLock lock(&bulk_mutex_);
    return bulk_calls_;
  }

  absl::Status BulkStat(const std::vector<absl::string_view>& names,
                        std::vector<absl::Status>* statuses,
                        std::vector<FileStat>* stats,
                        const Options& options) override {
    return Faulted("BulkStat", names, statuses,
                   FileFactory::BulkStat(names, statuses, stats, options));
  }
  absl::Status BulkDelete(const std::vector<absl::string_view>& names,
                          std::vector<absl::Status>* statuses,
                          const Options& options) override {
    return Faulted("BulkDelete", names, statuses,
                   FileFactory::BulkDelete(names, statuses, options));
  }
  absl::Status BulkRename(const std::vector<absl::string_view>& sources,
                          const std::vector<absl::string_view>& destinations,
                          std::vector<absl::Status>* statuses,
                          const Options& options) override {
    return Faulted(
        "BulkRename", sources, statuses,
        FileFactory::BulkRename(sources, destinations, statuses, options));
  }

 private:
  absl::Status Faulted(const char* method,
                       const std::vector<absl::string_view>& names,
                       std::vector<absl::Status>* statuses,
                       absl::Status result) {
    absl::MutexLock lock(&bulk_mutex_);
    bulk_calls_.push_back({method, {names.begin(), names.end()}});
    switch (fault_) {
      case Fault::kNone:
        return result;
      case Fault::kHiddenFailure:
        statuses->assign(names.size(), absl::OkStatus());
        return absl::UnavailableError("whole batch lost");
      case Fault::kShortResult:
        statuses->pop_back();
        return result;
    }
    return result;
  }

  mutable absl::Mutex bulk_mutex_;
  std::vector<BulkCall> bulk_calls_ ABSL_GUARDED_BY(bulk_mutex_);
  Fault fault_ ABSL_GUARDED_BY(bulk_mutex_) = Fault::kNone;
};

BulkRecordingFactory* first_factory = nullptr;
BulkRecordingFactory* second_factory = nullptr;

class BulkOperationsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    first_factory = new BulkRecordingFactory;
    second_factory = new BulkRecordingFactory;
    ASSERT_TRUE(FileFactory::RegisterFactoryPrefix(first_factory, "/bulka/"));
    ASSERT_TRUE(FileFactory::RegisterFactoryPrefix(second_factory, "/bulkb/"));
  }
  static void TearDownTestSuite() {
    delete FileFactory::UnRegisterFactoryPrefix("/bulka/");
    delete FileFactory::UnRegisterFactoryPrefix("/bulkb/");
  }
  void SetUp() override {
    first_factory->ResetBulk();
    second_factory->ResetBulk();
    MutableMem().Reset();
  }
};

MATCHER_P2(BulkCallIs, method, names, "") {
  return arg.method == method && arg.names == names;
}

TEST_F(BulkOperationsTest, AsksEachFactoryOnceInFirstSeenOrder) {
  second_factory->SetStatus("Stat", absl::PermissionDeniedError("b"));
  std::vector<absl::Status> statuses;
  std::vector<FileStat> stats;
  EXPECT_THAT(Stat({"/bulkb/1", "/bulka/2", "/bulkb/3", "/bulka/4"},
                   &statuses, &stats, Defaults()),
              StatusIs(absl::StatusCode::kPermissionDenied, "b"));
  EXPECT_THAT(statuses, ElementsAre(StatusIs(absl::StatusCode::kPermissionDenied),
                                    IsOk(),
                                    StatusIs(absl::StatusCode::kPermissionDenied),
                                    IsOk()));
  EXPECT_EQ(stats.size(), 4u);
  EXPECT_THAT(second_factory->bulk_calls(),
              ElementsAre(BulkCallIs("BulkStat", std::vector<std::string>{
                                                     "/bulkb/1", "/bulkb/3"})));
  EXPECT_THAT(first_factory->bulk_calls(),
              ElementsAre(BulkCallIs("BulkStat", std::vector<std::string>{
                                                     "/bulka/2", "/bulka/4"})));
}

TEST_F(BulkOperationsTest, UnservedPathRunsAloneAndCanBeTheFirstFailure) {
  std::vector<absl::Status> statuses;
  EXPECT_THAT(Delete({"/bulka/1", "/nowhere/x", "/bulka/2"}, &statuses,
                     Defaults()),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "FileFactory not found for file: /nowhere/x"));
  EXPECT_THAT(statuses, ElementsAre(IsOk(), testing::Not(IsOk()), IsOk()));
  EXPECT_THAT(first_factory->bulk_calls(),
              ElementsAre(BulkCallIs("BulkDelete", std::vector<std::string>{
                                                       "/bulka/1", "/bulka/2"})));
}

TEST_F(BulkOperationsTest, ExistsPrefersOtherFailuresOverTheLastNotFound) {
  MutableMem().AddFile("/mmemfile/here", "x");
  MutableMem().InjectFailure("Stat", "/mmemfile/gone2",
                             absl::NotFoundError("second"));
  std::vector<absl::Status> statuses;
  EXPECT_THAT(Exists({"/mmemfile/gone1", "/mmemfile/here", "/mmemfile/gone2"},
                     &statuses, Defaults()),
              StatusIs(absl::StatusCode::kNotFound, "second"));
  EXPECT_THAT(statuses[1], IsOk());

  second_factory->SetStatus("Stat", absl::PermissionDeniedError("denied"));
  EXPECT_THAT(Exists({"/mmemfile/gone1", "/bulkb/x", "/mmemfile/gone2"},
                     nullptr, Defaults()),
              StatusIs(absl::StatusCode::kPermissionDenied, "denied"));
  // The stat asked for no fields.
  ASSERT_FALSE(second_factory->calls().empty());
  EXPECT_EQ(second_factory->calls().back().options.stat().stat_mask(), 0);
}

TEST_F(BulkOperationsTest, RenameOfUnequalListsRenamesNothing) {
  std::vector<absl::Status> statuses;
  const char kMessage[] =
      "Rename: Number of sources and destinations not equal (srcs: 3; "
      "dests: 2)";
  EXPECT_THAT(Rename({"/bulka/1", "/bulkb/2", "/bulka/3"},
                     {"/bulka/x", "/bulkb/y"}, &statuses, Defaults()),
              StatusIs(absl::StatusCode::kInvalidArgument, kMessage));
  EXPECT_THAT(statuses,
              testing::Each(StatusIs(absl::StatusCode::kInvalidArgument,
                                     kMessage)));
  EXPECT_EQ(statuses.size(), 3u);
  EXPECT_TRUE(first_factory->bulk_calls().empty());
  EXPECT_TRUE(second_factory->bulk_calls().empty());

  EXPECT_OK(Rename({"/bulka/1", "/bulkb/2"}, {"/bulka/x", "/bulkb/y"},
                   &statuses, Defaults()));
  EXPECT_THAT(first_factory->calls()[0].paths, ElementsAre("/bulka/1", "/bulka/x"));
}

TEST_F(BulkOperationsTest, EmptyListsGiveEmptyOutputs) {
  std::vector<absl::Status> statuses(3);
  std::vector<FileStat> stats(2);
  std::vector<File*> files(2, nullptr);
  EXPECT_OK(Stat({}, &statuses, &stats, Defaults()));
  EXPECT_TRUE(statuses.empty());
  EXPECT_TRUE(stats.empty());
  EXPECT_OK(Open({}, "r", nullptr, &files, Defaults()));
  EXPECT_TRUE(files.empty());
  EXPECT_OK(Exists({}, nullptr, Defaults()));
  tech::file::StatProto stat;
  EXPECT_OK(SetStat({}, tech::file::STAT_MODE, stat, nullptr, Defaults()));
}

TEST_F(BulkOperationsTest, OpenAndSetStatReachTheFactoryPerPath) {
  MutableMem().AddFile("/mmemfile/a", "abc");
  std::vector<absl::Status> statuses;
  std::vector<File*> files;
  EXPECT_THAT(Open({"/mmemfile/a", "/mmemfile/none"}, "r", &statuses, &files,
                   Defaults()),
              StatusIs(absl::StatusCode::kNotFound));
  ASSERT_NE(files[0], nullptr);
  EXPECT_EQ(files[1], nullptr);
  EXPECT_OK(files[0]->Close(Defaults()));

  tech::file::StatProto stat;
  stat.set_mode(0640);
  EXPECT_OK(SetStat({"/mmemfile/a"}, tech::file::STAT_MODE, stat, &statuses,
                    Defaults()));
  EXPECT_EQ(MutableMem().StatOf("/mmemfile/a").mode & 0777, 0640u);
}

TEST_F(BulkOperationsTest, BulkMethodsCannotHideFailures) {
  first_factory->set_fault(BulkRecordingFactory::Fault::kHiddenFailure);
  std::vector<absl::Status> statuses;
  EXPECT_THAT(Delete({"/bulka/1", "/bulkb/2", "/bulka/3"}, &statuses,
                     Defaults()),
              StatusIs(absl::StatusCode::kUnavailable, "whole batch lost"));
  EXPECT_THAT(statuses,
              ElementsAre(StatusIs(absl::StatusCode::kUnavailable), IsOk(),
                          StatusIs(absl::StatusCode::kUnavailable)));

  first_factory->set_fault(BulkRecordingFactory::Fault::kShortResult);
  std::vector<FileStat> stats;
  EXPECT_THAT(Stat({"/bulka/1", "/bulkb/2", "/bulka/3"}, &statuses, &stats,
                   Defaults()),
              StatusIs(absl::StatusCode::kInternal,
                       "BulkStat of the file factory serving \"/bulka/1\" "
                       "returned 1 results for 2 paths"));
  EXPECT_THAT(statuses, ElementsAre(StatusIs(absl::StatusCode::kInternal),
                                    IsOk(),
                                    StatusIs(absl::StatusCode::kInternal)));
}

TEST(BulkRunNTest, EmptyAndFirstFailure) {
  std::vector<absl::Status> none;
  EXPECT_OK(BulkRunN(&none, [](int) { return absl::InternalError("x"); }));
  std::vector<absl::Status> statuses(4);
  EXPECT_THAT(BulkRunN(&statuses,
                       [](int i) {
                         return i % 2 == 1
                                    ? absl::InternalError(std::to_string(i))
                                    : absl::OkStatus();
                       }),
              StatusIs(absl::StatusCode::kInternal, "1"));
  EXPECT_THAT(statuses[3], StatusIs(absl::StatusCode::kInternal, "3"));
}

// Runs BulkRunN over n indices where every call but the caller's waits
// until `concurrent` calls are inside f at once; returns the most seen.
struct FanOutRecord {
  int most_at_once = 0;
  std::set<std::thread::id> threads;
  std::thread::id thread_of_index_0;
  std::vector<std::string> user_names;
};

FanOutRecord RunFanOut(int n, int concurrent) {
  FanOutRecord record;
  record.user_names.resize(n);
  absl::Mutex mutex;
  int inside = 0;
  absl::Notification all_inside;
  std::vector<absl::Status> statuses(n);
  const std::thread::id caller = std::this_thread::get_id();
  EXPECT_OK(BulkRunN(&statuses, [&](int i) {
    record.user_names[i] = GetCurrentThreadUserName();
    const bool on_caller = std::this_thread::get_id() == caller;
    {
      absl::MutexLock lock(&mutex);
      if (i == 0) record.thread_of_index_0 = std::this_thread::get_id();
      if (!on_caller) record.threads.insert(std::this_thread::get_id());
      if (on_caller) return absl::OkStatus();
      ++inside;
      record.most_at_once = std::max(record.most_at_once, inside);
      if (inside == concurrent && !all_inside.HasBeenNotified()) {
        all_inside.Notify();
      }
    }
    all_inside.WaitForNotificationWithTimeout(absl::Seconds(5));
    absl::MutexLock lock(&mutex);
    --inside;
    return absl::OkStatus();
  }));
  return record;
}

TEST(BulkRunNTest, UpTo100IndicesRunOneFiberEachWithTheCallersUserName) {
  SetCurrentThreadUserName("alice");
  const FanOutRecord record = RunFanOut(100, 99);
  EXPECT_EQ(record.thread_of_index_0, std::this_thread::get_id());
  EXPECT_EQ(record.most_at_once, 99);
  EXPECT_EQ(record.threads.size(), 99u);
  EXPECT_THAT(record.user_names, testing::Each("alice"));
  EXPECT_EQ(GetCurrentThreadUserName(), "alice");
  SetCurrentThreadUserName("");
}

TEST(BulkRunNTest, MoreThan100IndicesShare100Workers) {
  SetCurrentThreadUserName("bob");
  const FanOutRecord record = RunFanOut(101, 100);
  EXPECT_EQ(record.most_at_once, 100);
  EXPECT_NE(record.thread_of_index_0, std::this_thread::get_id());
  EXPECT_THAT(record.user_names, testing::Each("bob"));
  EXPECT_EQ(GetCurrentThreadUserName(), "bob");
  SetCurrentThreadUserName("");
}

TEST(BulkRunNTest, DeadlineStopsDispatchAndMarksTheRest) {
  std::vector<absl::Status> statuses(1000);
  // The deadline has passed before dispatch starts, and every call holds
  // its worker for half a second from its own start (however late its
  // thread started): dispatch fills the channel and the workers, then
  // blocks on an expired deadline long before 700 calls could finish.
  {
    base::WithDeadline deadline(absl::Now() - absl::Milliseconds(1));
    EXPECT_THAT(BulkRunN(&statuses,
                         [](int) {
                           absl::SleepFor(absl::Milliseconds(500));
                           return absl::OkStatus();
                         }),
                StatusIs(absl::StatusCode::kDeadlineExceeded, "BulkRunN"));
  }
  size_t first_undispatched = 0;
  while (first_undispatched < statuses.size() &&
         statuses[first_undispatched].ok()) {
    ++first_undispatched;
  }
  // Only what the channel and the workers hold can have gone out.
  EXPECT_LT(first_undispatched, statuses.size());
  for (size_t i = first_undispatched; i < statuses.size(); ++i) {
    ASSERT_THAT(statuses[i],
                StatusIs(absl::StatusCode::kDeadlineExceeded, "BulkRunN"))
        << i;
  }
}

TEST(ScopedUserNameTest, RestoresThePreviousName) {
  SetCurrentThreadUserName("outer");
  {
    ScopedFileCurrentThreadUserNameOverride scoped("inner");
    EXPECT_EQ(GetCurrentThreadUserName(), "inner");
  }
  EXPECT_EQ(GetCurrentThreadUserName(), "outer");
  SetCurrentThreadUserName("");
}

}  // namespace
}  // namespace bulk
}  // namespace file
