#include "file/base/inputbuffer.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/status/status.h"
#include "absl/strings/match.h"
#include "absl/synchronization/mutex.h"
#include "file/base/asyncio.h"
#include "file/base/file.h"
#include "file/base/test_file_systems.h"
#include "file/memfile/memfile.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "iobuffer/iobuffer.h"
#include "util/task/status_matchers.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::util::testing::StatusIs;

// Bytes whose value tells their offset apart.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

// A read-only file over a string that counts its positioned reads, with
// asynchronous reads completed on a worker thread of its own. Completions
// can deliver short reads or fail.
class AsyncReadTestFile : public file_testing::StringReadOnlyFile {
 public:
  enum class Mode { kWhole, kShort, kFail };

  AsyncReadTestFile(std::string contents, Mode mode = Mode::kWhole,
                    bool async = true)
      : StringReadOnlyFile("/test/async", contents),
        contents_(std::move(contents)),
        mode_(mode),
        async_(async),
        worker_([this] { RunWorker(); }) {}
  ~AsyncReadTestFile() override {
    {
      absl::MutexLock lock(&mu_);
      stopping_ = true;
    }
    worker_.join();
  }

  using File::PRead;

  bool SupportsAsyncRead() const override { return async_; }
  bool PReadAsync(int64_t offset, int64_t length, IOBuffer* buffer,
                  int64_t* bytes_read, AsyncIO* done) override {
    async_reads_.fetch_add(1);
    absl::MutexLock lock(&mu_);
    queue_.push_back({offset, length, buffer, done});
    return true;
  }
  int64_t PRead(int64_t offset, void* buffer, int64_t length) override {
    preads_.fetch_add(1);
    return StringReadOnlyFile::PRead(offset, buffer, length);
  }
  int64_t Size() override { return static_cast<int64_t>(contents_.size()); }

  int preads() const { return preads_.load(); }
  int async_reads() const { return async_reads_.load(); }
  // Reads wait until released (or until the file is destroyed).
  void Hold() {
    absl::MutexLock lock(&mu_);
    held_ = true;
  }
  void Release() {
    absl::MutexLock lock(&mu_);
    held_ = false;
  }

 private:
  struct Request {
    int64_t offset;
    int64_t length;
    IOBuffer* buffer;
    AsyncIO* done;
  };

  void RunWorker() {
    while (true) {
      Request request;
      {
        absl::MutexLock lock(&mu_);
        mu_.Await(absl::Condition(
            +[](AsyncReadTestFile* f) {
              return f->stopping_ || (!f->held_ && !f->queue_.empty());
            },
            this));
        if (queue_.empty()) return;  // stopping, and everything delivered
        request = queue_.front();
        queue_.pop_front();
      }
      const int64_t size = static_cast<int64_t>(contents_.size());
      int64_t n = std::max<int64_t>(
          0, std::min(request.length, size - request.offset));
      if (mode_ == Mode::kFail) {
        request.done->Finish(5, -1);
        continue;
      }
      if (mode_ == Mode::kShort && n > 1) n = n / 2 + 1;
      if (n > 0) {
        std::memcpy(request.buffer->AppendN(n), contents_.data() + request.offset,
                    n);
      }
      request.done->Finish(0, n);
    }
  }

  const std::string contents_;
  const Mode mode_;
  const bool async_;
  std::atomic<int> preads_{0};
  std::atomic<int> async_reads_{0};
  absl::Mutex mu_;
  std::deque<Request> queue_ ABSL_GUARDED_BY(mu_);
  bool stopping_ ABSL_GUARDED_BY(mu_) = false;
  bool held_ ABSL_GUARDED_BY(mu_) = false;
  std::thread worker_;
};

// Tell fails: the reader must put its wrapper in front.
class TellFailsFile : public file_testing::StringReadOnlyFile {
 public:
  explicit TellFailsFile(std::string contents)
      : StringReadOnlyFile("/test/pipe", std::move(contents)) {}
  absl::Status Tell(int64_t* position, const file::Options& options) override {
    return absl::UnimplementedError("no position");
  }
};

// Counts notifications.
class CountingAlert : public AsyncIO {
 public:
  void Finish(int error, int64_t bytes) override {
    absl::MutexLock lock(&mu_);
    ++count_;
    error_ = error;
  }
  int count() {
    absl::MutexLock lock(&mu_);
    return count_;
  }
  int error() {
    absl::MutexLock lock(&mu_);
    return error_;
  }
  // Bounded, generously for a loaded machine: false when the notifications
  // did not come.
  bool WaitFor(int n) {
    absl::MutexLock lock(&mu_);
    wanted_ = n;
    return mu_.AwaitWithTimeout(absl::Condition(this, &CountingAlert::Reached),
                                absl::Seconds(30));
  }

 private:
  bool Reached() const ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_) {
    return count_ >= wanted_;
  }

  absl::Mutex mu_;
  int wanted_ ABSL_GUARDED_BY(mu_) = 0;
  int count_ ABSL_GUARDED_BY(mu_) = 0;
  int error_ ABSL_GUARDED_BY(mu_) = 0;
};

File* Text(absl::string_view bytes) {
  return CordFile("/test/text", absl::Cord(bytes));
}

std::vector<std::string> AllLines(absl::string_view bytes) {
  InputBuffer reader(Text(bytes));
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(&line)) lines.push_back(line);
  EXPECT_EQ(line, "");
  return lines;
}

TEST(InputBufferLinesTest, LineEndings) {
  using ::testing::ElementsAre;
  EXPECT_THAT(AllLines(""), ElementsAre());
  EXPECT_THAT(AllLines("a\nb"), ElementsAre("a", "b"));
  EXPECT_THAT(AllLines("a\n"), ElementsAre("a"));
  EXPECT_THAT(AllLines("\n\n"), ElementsAre("", ""));
  EXPECT_THAT(AllLines("a\r\n"), ElementsAre("a\r"));
  char buf[8];
  InputBuffer empty(Text(""));
  EXPECT_EQ(empty.ReadLine(buf, sizeof(buf)), nullptr);
}

TEST(InputBufferLinesTest, LinesLongerThanTheBufferAndAcrossRefills) {
  const std::string long_line(600 * 1024, 'x');
  EXPECT_THAT(AllLines(long_line + "\nend"),
              ::testing::ElementsAre(long_line, "end"));
  // A small buffer: every line spans refills.
  InputBuffer reader(Text("first line\nsecond\n"), 4);
  std::string line;
  ASSERT_TRUE(reader.ReadLine(&line));
  EXPECT_EQ(line, "first line");
  ASSERT_TRUE(reader.ReadLine(&line));
  EXPECT_EQ(line, "second");
  EXPECT_FALSE(reader.ReadLine(&line));
}

TEST(InputBufferLinesTest, BoundedLineForms) {
  InputBuffer reader(Text("abcdefg\nxy\nlast"));
  char buf[5];
  EXPECT_EQ(reader.ReadLine(buf, 1), nullptr);
  EXPECT_EQ(reader.Tell(), 0);
  ASSERT_NE(reader.ReadLine(buf, 5), nullptr);
  EXPECT_STREQ(buf, "abcd");
  ASSERT_NE(reader.ReadLine(buf, 5), nullptr);
  EXPECT_STREQ(buf, "efg\n");
  EXPECT_EQ(reader.ReadLineAsString(1), "");
  EXPECT_EQ(reader.Tell(), 8);
  EXPECT_EQ(reader.ReadLineAsString(0), "xy\n");
  EXPECT_EQ(reader.ReadLineAsString(3), "la");
  EXPECT_EQ(reader.ReadLineAsString(0), "st");
  EXPECT_EQ(reader.ReadLineAsString(0), "");
  EXPECT_EQ(reader.ReadLine(buf, 5), nullptr);
}

TEST(InputBufferReadTest, ShortReadsAtTheEnd) {
  const std::string bytes = Pattern(140);
  InputBuffer reader(Text(bytes));
  char buf[100];
  ASSERT_EQ(reader.Read(buf, 100), 100);
  EXPECT_FALSE(reader.eof());  // bytes remain buffered
  EXPECT_EQ(reader.Read(buf, 100), 40);
  EXPECT_EQ(std::string(buf, 40), bytes.substr(100));
  EXPECT_EQ(reader.Read(buf, 100), 0);
  EXPECT_TRUE(reader.eof());
  EXPECT_EQ(reader.Size(), 140);
  EXPECT_EQ(reader.filename(), "/test/text");
  reader.Seek(10);
  EXPECT_EQ(reader.ReadOrDie(buf, 5), 5);
  EXPECT_EQ(std::string(buf, 5), bytes.substr(10, 5));
}

TEST(InputBufferReadTest, ReadToString) {
  const std::string bytes = Pattern(5000);
  InputBuffer reader(Text(bytes), 1024);
  std::string out;
  reader.ReadToString(&out, 10);
  EXPECT_EQ(out, bytes.substr(0, 10));
  reader.ReadToString(&out, -1);
  EXPECT_EQ(out, bytes.substr(10));
  reader.ReadToString(&out, 7);
  EXPECT_EQ(out, "");
}

TEST(InputBufferReadTest, Varints) {
  // 300, then five bytes whose last still has its top bit set, then a
  // varint cut short by the end of the file.
  const std::string bytes("\xac\x02\xff\xff\xff\xff\xff\x01\x80", 9);
  InputBuffer reader(Text(bytes));
  uint32_t value = 0;
  ASSERT_TRUE(reader.ReadVarint32(&value));
  EXPECT_EQ(value, 300u);
  ASSERT_TRUE(reader.ReadVarint32(&value));
  EXPECT_EQ(value, 0xffffffffu);
  EXPECT_EQ(reader.Tell(), 7);
  ASSERT_TRUE(reader.ReadVarint32(&value));
  EXPECT_EQ(value, 1u);
  value = 42;
  EXPECT_FALSE(reader.ReadVarint32(&value));
  EXPECT_EQ(value, 42u);
}

TEST(InputBufferSeekTest, SeekInsideTheWindowReadsNothing) {
  const std::string bytes = Pattern(10000);
  auto* file = new AsyncReadTestFile(bytes);
  InputBuffer reader(file, 4096);
  char buf[10];
  ASSERT_EQ(reader.Read(buf, 10), 10);
  EXPECT_EQ(file->preads(), 1);
  ASSERT_TRUE(reader.Seek(4000));
  ASSERT_EQ(reader.Read(buf, 10), 10);
  EXPECT_EQ(std::string(buf, 10), bytes.substr(4000, 10));
  ASSERT_TRUE(reader.Seek(3));
  ASSERT_EQ(reader.Read(buf, 2), 2);
  EXPECT_EQ(std::string(buf, 2), bytes.substr(3, 2));
  EXPECT_EQ(file->preads(), 1);
  // At the window's end the buffer is emptied.
  ASSERT_TRUE(reader.Seek(4096));
  ASSERT_EQ(reader.Read(buf, 2), 2);
  EXPECT_EQ(std::string(buf, 2), bytes.substr(4096, 2));
  EXPECT_EQ(file->preads(), 2);

  absl::CaptureLogSink sink;
  EXPECT_FALSE(reader.Seek(-1));
  EXPECT_EQ(reader.Tell(), 4098);
  bool logged = false;
  for (const std::string& m : sink.Messages()) {
    logged |= m == "Error while negative seeking to -1 of /test/async";
  }
  EXPECT_TRUE(logged);
  // With the default options no asynchronous read ever starts.
  EXPECT_EQ(file->async_reads(), 0);
  EXPECT_FALSE(reader.AsyncReadEnabled());
}

TEST(InputBufferOptionsTest, DerivedSizes) {
  InputBufferOptions options;
  options.memory_budget = 1048576;
  options.buffer_size = 262144;
  options.lookahead = 786432;
  InputBuffer reader(nullptr, options);
  EXPECT_EQ(reader.lookahead(), 524288);
  EXPECT_EQ(reader.cache_cap(), 786432);
  EXPECT_EQ(reader.Tell(), 0);

  InputBuffer defaults(nullptr);
  EXPECT_EQ(defaults.cache_cap(), 0);
  EXPECT_EQ(defaults.lookahead(), 0);
}

TEST(InputBufferOptionsDeathTest, InvalidOptionsAreFatal) {
  EXPECT_DEATH(InputBuffer(nullptr, 0), "memory_budget > 0");
  EXPECT_DEATH(InputBuffer(nullptr, 10, 11), "buffer_size <= memory_budget");
  EXPECT_DEATH(InputBuffer(nullptr, 10, 4, 7), "lookahead <= cache_cap_");
}

TEST(InputBufferCloseTest, OwnershipAndClosing) {
  std::string text = "abc";
  File* file = MutableStringFile("/test/owned", &text, DO_NOT_TAKE_OWNERSHIP);
  {
    InputBuffer reader(file);
    reader.RelinquishFileOwnership();
  }
  // Still open: the reader did not close it.
  EXPECT_OK(file->Seek(0, file::Defaults()));
  InputBuffer reader(file);
  EXPECT_TRUE(reader.CloseFile());
  EXPECT_TRUE(reader.CloseFile());  // nothing left to close
}

TEST(InputBufferWarningTest, AsyncBudgetOnASynchronousFile) {
  absl::CaptureLogSink sink;
  InputBuffer reader(Text("abc"), 1 << 16, 1 << 12, 1 << 12);
  EXPECT_FALSE(reader.AsyncReadEnabled());
  bool warned = false;
  for (const std::string& m : sink.Messages()) {
    warned |= m == "asynchronous I/O not supported by /test/text";
  }
  EXPECT_TRUE(warned);
  std::string line;
  EXPECT_TRUE(reader.ReadLine(&line));
  EXPECT_EQ(line, "abc");
}

// ---- Asynchronous reading.

struct AsyncCase {
  AsyncReadTestFile::Mode mode;
  int budget;
  int buffer;
  int lookahead;
};

class InputBufferAsyncTest : public ::testing::TestWithParam<AsyncCase> {};

TEST_P(InputBufferAsyncTest, RandomReadsMatchTheBytes) {
  const AsyncCase c = GetParam();
  const std::string bytes = Pattern(200000);
  auto* file = new AsyncReadTestFile(bytes, c.mode);
  InputBuffer reader(file, c.budget, c.buffer, c.lookahead);
  ASSERT_TRUE(reader.AsyncReadEnabled());
  std::mt19937 random(GetParam().budget + static_cast<int>(c.mode));
  std::string buf(20000, '\0');
  for (int step = 0; step < 300; ++step) {
    if (random() % 4 == 0) {
      ASSERT_TRUE(reader.Seek(random() % (bytes.size() + 10)));
    }
    const int64_t at = reader.Tell();
    const int64_t n = random() % (random() % 2 == 0 ? 100 : buf.size());
    const int64_t expected =
        std::max<int64_t>(0, std::min<int64_t>(n, bytes.size() - at));
    ASSERT_EQ(reader.Read(&buf[0], n), expected) << "at " << at << " n " << n;
    ASSERT_EQ(buf.substr(0, expected), bytes.substr(at, expected))
        << "at " << at << " n " << n;
    if (step % 50 == 0) {
      reader.Unfetch(reader.Tell(), 1 << 20);
      reader.Prefetch(reader.Tell(), c.buffer * 2, nullptr);
    }
  }
  EXPECT_GT(file->async_reads(), 0);
  // Then the rest line by line matches a synchronous reader.
  reader.Seek(0);
  InputBuffer plain(Text(bytes));
  std::string a, b;
  while (true) {
    const bool more = reader.ReadLine(&a);
    ASSERT_EQ(more, plain.ReadLine(&b));
    ASSERT_EQ(a, b);
    if (!more) break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Budgets, InputBufferAsyncTest,
    ::testing::Values(
        AsyncCase{AsyncReadTestFile::Mode::kWhole, 1 << 16, 1 << 12, 1 << 13},
        AsyncCase{AsyncReadTestFile::Mode::kWhole, 1 << 15, 1 << 14, 0},
        AsyncCase{AsyncReadTestFile::Mode::kShort, 1 << 16, 1 << 12, 1 << 13},
        AsyncCase{AsyncReadTestFile::Mode::kShort, 40000, 3000, 30000}));

TEST(InputBufferAsyncFailureTest, FailedReadIsReportedWithoutStopping) {
  auto* file = new AsyncReadTestFile(Pattern(50000),
                                     AsyncReadTestFile::Mode::kFail);
  InputBuffer reader(file, 1 << 16, 1 << 12, 1 << 13);
  char buf[16];
  absl::StatusOr<int64_t> r = reader.ReadExpensive(buf, 16, true, nullptr);
  EXPECT_THAT(
      r.status(),
      StatusIs(absl::StatusCode::kInternal,
               StartsWith("AsyncIO operation failed with error code 5 but we "
                          "don't know for sure which error space that is "
                          "in.  If it's really a file::ErrorCode, the error "
                          "would be file::permission denied: permission "
                          "denied.  If it's a canonical error code the error "
                          "would be not_found")));
  EXPECT_EQ(reader.Tell(), 0);
  // The failed read was given up: the next one reads the file directly.
  EXPECT_EQ(reader.Read(buf, 16), 16);
}

TEST(InputBufferAsyncAlertTest, NonBlockingReadsNotifyOnce) {
  const std::string bytes = Pattern(100000);
  for (int round = 0; round < 50; ++round) {
    auto* file = new AsyncReadTestFile(bytes);
    InputBufferOptions options;
    options.memory_budget = 1 << 16;
    options.buffer_size = 1 << 12;
    options.lookahead = 0;
    options.lookahead_at_start = false;
    InputBuffer reader(file, options);
    CountingAlert alert;
    char buf[100];
    absl::StatusOr<int64_t> r = reader.ReadExpensive(buf, 100, false, &alert);
    ASSERT_OK(r.status());
    EXPECT_EQ(*r, 0);  // nothing there yet
    ASSERT_TRUE(alert.WaitFor(1));
    // A second alert on the same (maybe completed) read.
    CountingAlert second;
    r = reader.ReadExpensive(buf, 100, false, &second);
    ASSERT_OK(r.status());
    if (*r == 0) ASSERT_TRUE(second.WaitFor(1));
    r = reader.ReadExpensive(buf, 100, true, nullptr);
    ASSERT_OK(r.status());
    EXPECT_EQ(alert.count(), 1);
    EXPECT_LE(second.count(), 1);
    // Prefetching a range already read notifies at once or on completion.
    CountingAlert prefetched;
    reader.Prefetch(50000, 100, &prefetched);
    ASSERT_TRUE(prefetched.WaitFor(1));
    EXPECT_EQ(prefetched.count(), 1);
    reader.Unfetch(0, 1 << 20);
  }
}

// A read given up before it completes (unfetched, or its reader destroyed)
// still tells the alerts waiting for it, so that none waits for ever.
TEST(InputBufferAsyncAlertTest, AlertsOfReadsGivenUpAreNotified) {
  auto* file = new AsyncReadTestFile(Pattern(100000));
  file->Hold();
  InputBufferOptions options;
  options.memory_budget = 1 << 16;
  options.buffer_size = 1 << 12;
  options.lookahead = 0;
  options.lookahead_at_start = false;
  CountingAlert unfetched;
  CountingAlert destroyed;
  {
    InputBuffer reader(file, options);
    reader.RelinquishFileOwnership();
    char buf[100];
    absl::StatusOr<int64_t> r = reader.ReadExpensive(buf, 100, false, &unfetched);
    ASSERT_OK(r.status());
    ASSERT_EQ(*r, 0);
    reader.Unfetch(0, 1 << 20);
    EXPECT_EQ(unfetched.count(), 1);
    EXPECT_EQ(unfetched.error(), ECANCELED);
    r = reader.ReadExpensive(buf, 100, false, &destroyed);
    ASSERT_OK(r.status());
    ASSERT_EQ(*r, 0);
    EXPECT_EQ(destroyed.count(), 0);
  }
  EXPECT_EQ(destroyed.count(), 1);
  EXPECT_EQ(destroyed.error(), ECANCELED);
  // The given-up reads complete and free themselves; nobody is told twice.
  file->Release();
  delete file;
  EXPECT_EQ(unfetched.count(), 1);
  EXPECT_EQ(destroyed.count(), 1);
}

TEST(InputBufferUnseekableTest, ReadsSequentiallyThroughTheWrapper) {
  const std::string text = "one\ntwo\nthree\n" + Pattern(3000);
  InputBuffer reader(new TellFailsFile(text), 1024);
  EXPECT_EQ(reader.filename(), "/test/pipe");
  std::string line;
  ASSERT_TRUE(reader.ReadLine(&line));
  EXPECT_EQ(line, "one");
  ASSERT_TRUE(reader.Seek(4));  // inside the window
  ASSERT_TRUE(reader.ReadLine(&line));
  EXPECT_EQ(line, "two");
  std::string rest;
  reader.ReadToString(&rest, 2000);
  EXPECT_EQ(rest, text.substr(8, 2000));

  ASSERT_TRUE(reader.Seek(1));  // outside the window
  char buf[4];
  absl::StatusOr<int64_t> r = reader.ReadExpensive(buf, 4, true, nullptr);
  EXPECT_THAT(r.status(),
              StatusIs(absl::StatusCode::kUnknown,
                       StartsWith("PRead on /test/pipe failed returning -1: '")));
}

}  // namespace
