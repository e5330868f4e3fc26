#include "file/base/outputbuffer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/status/status.h"
#include "absl/strings/match.h"
#include "file/base/checksummer.h"
#include "file/base/errorcode.h"
#include "file/base/file.h"
#include "file/base/filefactory.h"
#include "file/base/helpers.h"
#include "file/base/operation.h"
#include "file/base/options.pb.h"
#include "file/base/test_file_systems.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tech/file/options.pb.h"
#include "tech/file/stat.pb.h"
#include "util/task/status.h"

namespace {

using ::file_testing::AsyncWriteTestFile;
using ::file_testing::MutableMem;
using ::testing::HasSubstr;
using WriteCompletion = AsyncWriteTestFile::Completion;

constexpr char kOutPath[] = "/mmemfile/out/data";

// A new empty file of the writable in-memory file system.
File* OpenEmptyMemFile() {
  MutableMem().Reset();
  MutableMem().AddDirectory("/mmemfile/out");
  File* file = nullptr;
  EXPECT_TRUE(file::Open(kOutPath, "w", &file, file::Defaults()).ok());
  return file;
}

bool WriteText(OutputBuffer* out, absl::string_view text) {
  return out->Write(text.data(), text.size()) == text.size();
}

bool LoggedWith(const absl::CaptureLogSink& capture, absl::string_view text) {
  for (const std::string& message : capture.Messages()) {
    if (absl::StrContains(message, text)) return true;
  }
  return false;
}

struct BudgetCase {
  int memory_budget;
  int aio_budget;
  bool async_file;
  int32_t buffer_size;
  bool writes_behind;
};

TEST(OutputBufferTest, DividesTheMemoryBudget) {
  const BudgetCase cases[] = {
      {524288, 0, false, 524288, false},
      {524288, 0, true, 524288, false},
      {1 << 20, -1, false, 1 << 20, false},  // no asynchronous writes
      {1 << 20, -1, true, 524288, true},
      {3 << 20, -1, true, 524288, true},
      {100000, -1, true, 100000, false},
      {8 << 20, -1, true, 762600, true},
      {1 << 20, 524288, true, 524288, true},
  };
  for (const BudgetCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.memory_budget << " " << c.aio_budget
                                    << " " << c.async_file);
    File* file = c.async_file
                     ? static_cast<File*>(new AsyncWriteTestFile(
                           "/t/split", WriteCompletion::kInline))
                     : OpenEmptyMemFile();
    OutputBuffer out(file, c.memory_budget, c.aio_budget);
    EXPECT_EQ(out.buffer_size(), c.buffer_size);
    EXPECT_EQ(out.aio_budget(), c.memory_budget - c.buffer_size);
    EXPECT_EQ(out.WritesBehind(), c.writes_behind);
  }
  OutputBufferOptions defaults;
  EXPECT_EQ(defaults.memory_budget, 524288);
  EXPECT_EQ(defaults.aio_budget, 0);
}

TEST(OutputBufferTest, BudgetTooSmallForDoubleBufferingWritesSynchronously) {
  absl::CaptureLogSink capture;
  OutputBuffer out(new AsyncWriteTestFile("/t/small", WriteCompletion::kInline),
                   1 << 20, 100000);
  EXPECT_EQ(out.buffer_size(), (1 << 20) - 100000);
  EXPECT_FALSE(out.WritesBehind());
  EXPECT_TRUE(LoggedWith(capture,
                         "OutputBuffer with AIO budget 100000 does not write "
                         "asynchronously because  budget is not enough for "
                         "double buffering "));
}

TEST(OutputBufferTest, BuffersUntilFullAndWritesLargeWritesDirectly) {
  OutputBuffer out(OpenEmptyMemFile(), 8, 0);
  EXPECT_TRUE(WriteText(&out, "abc"));
  EXPECT_EQ(MutableMem().Contents(kOutPath), "");
  EXPECT_EQ(out.Size(), 3);  // counts what is still buffered
  EXPECT_TRUE(WriteText(&out, "0123456789"));  // larger than the buffer
  EXPECT_EQ(MutableMem().Contents(kOutPath), "abc0123456789");
  EXPECT_TRUE(WriteText(&out, "defgh"));
  EXPECT_TRUE(WriteText(&out, "ijkl"));  // no room left: written out first
  EXPECT_EQ(MutableMem().Contents(kOutPath), "abc0123456789defgh");
  EXPECT_EQ(out.Tell(), 22);
  EXPECT_TRUE(out.Flush());
  EXPECT_EQ(MutableMem().Contents(kOutPath), "abc0123456789defghijkl");
  EXPECT_TRUE(out.CloseFile(file::Defaults()).ok());
  EXPECT_TRUE(out.CloseFile(file::Defaults()).ok());  // a second release
}

TEST(OutputBufferTest, SeekInsideTheBufferOverwritesInPlace) {
  OutputBuffer out(OpenEmptyMemFile(), 64, 0);
  EXPECT_TRUE(WriteText(&out, "abcdefgh"));
  // To the end of the buffered data and back: nothing is written out.
  EXPECT_TRUE(out.Seek(2));
  EXPECT_TRUE(out.Seek(8));
  EXPECT_TRUE(out.Seek(2));
  EXPECT_EQ(MutableMem().Contents(kOutPath), "");
  EXPECT_TRUE(WriteText(&out, "XY"));
  EXPECT_EQ(out.Tell(), 4);
  EXPECT_EQ(out.Size(), 8);
  EXPECT_TRUE(out.Flush());
  EXPECT_EQ(MutableMem().Contents(kOutPath), "abXYefgh");
  // The file was put back at the logical position.
  EXPECT_EQ(out.Tell(), 4);
  EXPECT_TRUE(WriteText(&out, "Z"));
  EXPECT_TRUE(out.Flush());
  EXPECT_EQ(MutableMem().Contents(kOutPath), "abXYZfgh");
  // A seek outside the buffer writes it out and moves the file.
  EXPECT_TRUE(WriteText(&out, "!"));
  EXPECT_TRUE(out.Seek(0));
  EXPECT_EQ(MutableMem().Contents(kOutPath), "abXYZ!gh");
  EXPECT_TRUE(WriteText(&out, "A"));
  EXPECT_TRUE(out.CloseFile());
  EXPECT_EQ(MutableMem().Contents(kOutPath), "AbXYZ!gh");
}

TEST(OutputBufferTest, AlignPadsToTheNextMultiple) {
  OutputBuffer out(OpenEmptyMemFile(), 64, 0);
  EXPECT_TRUE(WriteText(&out, "0123456789abc"));
  EXPECT_TRUE(out.Align(8, '.'));
  EXPECT_EQ(out.Tell(), 16);
  EXPECT_TRUE(out.AlignDefault('-'));
  EXPECT_EQ(out.Tell(), 16);
  EXPECT_TRUE(out.Align(0, '-'));
  EXPECT_TRUE(out.CloseFile());
  EXPECT_EQ(MutableMem().Contents(kOutPath), "0123456789abc...");
}

TEST(OutputBufferTest, TruncateAndExtend) {
  OutputBuffer out(OpenEmptyMemFile(), 64, 0);
  EXPECT_TRUE(WriteText(&out, "abcdefgh"));
  EXPECT_TRUE(out.Truncate(4));
  EXPECT_EQ(MutableMem().Contents(kOutPath), "abcd");
  EXPECT_EQ(out.Tell(), 4);
  EXPECT_TRUE(out.Seek(1));
  EXPECT_TRUE(out.Extend(7).ok());
  EXPECT_EQ(MutableMem().Contents(kOutPath), std::string("abcd\0\0\0", 7));
  // The next bytes still go where the writer stood.
  EXPECT_TRUE(WriteText(&out, "B"));
  EXPECT_TRUE(out.CloseFile());
  EXPECT_EQ(MutableMem().Contents(kOutPath), std::string("aBcd\0\0\0", 7));
}

TEST(OutputBufferTest, ChecksumCoversEveryByteWritten) {
  OutputBufferOptions options;
  options.set_memory_budget(16);
  options.set_calculate_checksum(true);
  std::unique_ptr<OutputBuffer> out(
      OutputBuffer::OpenWithFile(OpenEmptyMemFile(), options));
  const std::string data = "a checksum over more bytes than the buffer holds";
  EXPECT_TRUE(WriteText(out.get(), data.substr(0, 5)));
  EXPECT_TRUE(WriteText(out.get(), data.substr(5, 30)));
  EXPECT_TRUE(WriteText(out.get(), data.substr(35)));
  ChecksumState checksum;
  out->GetChecksum(&checksum);
  EXPECT_EQ(checksum.Length(), static_cast<int64_t>(data.size()));
  ChecksumState expected;
  expected.Add(data.data(), data.size());
  EXPECT_EQ(checksum.Checksum(), expected.Checksum());
  EXPECT_TRUE(out->Seek(static_cast<int64_t>(data.size())));
  EXPECT_DEATH(out->Seek(3), "seek conflicts with checksum");
  EXPECT_TRUE(out->CloseFile());
  EXPECT_EQ(MutableMem().Contents(kOutPath), data);
}

// Bytes written in pieces of many sizes, some larger than the buffer or
// than the budget for writes in flight, and a seek back and forth.
void WritePattern(OutputBuffer* out, std::string* expected) {
  std::mt19937 random(7);
  // With a 200000-byte buffer and 300000 bytes for writes in flight.
  const int sizes[] = {1, 100, 4096, 150000, 250000, 70000, 3, 350000, 200000};
  for (int round = 0; round < 3; ++round) {
    for (int size : sizes) {
      std::string piece(size, '\0');
      for (char& c : piece) c = static_cast<char>(random());
      ASSERT_EQ(out->Write(piece.data(), piece.size()), piece.size());
      expected->append(piece);
    }
  }
  const int64_t end = out->Tell();
  ASSERT_TRUE(out->Seek(100));
  ASSERT_TRUE(WriteText(out, "XYZ"));
  expected->replace(100, 3, "XYZ");
  ASSERT_TRUE(out->Seek(end));
  ASSERT_TRUE(WriteText(out, "tail"));
  expected->append("tail");
}

TEST(OutputBufferTest, WriteBehindLeavesTheSameBytesAsSynchronousWriting) {
  std::string expected;
  {
    OutputBuffer out(OpenEmptyMemFile(), 400000, 0);
    WritePattern(&out, &expected);
    EXPECT_TRUE(out.CloseFile());
  }
  EXPECT_EQ(MutableMem().Contents(kOutPath), expected);

  AsyncWriteTestFile file("/t/behind", WriteCompletion::kOtherThread);
  std::string behind_expected;
  {
    OutputBuffer out(&file, 500000, 300000);
    ASSERT_TRUE(out.WritesBehind());
    EXPECT_EQ(out.buffer_size(), 200000);
    out.RelinquishFileOwnership();
    WritePattern(&out, &behind_expected);
    EXPECT_TRUE(out.ReleaseFile());
  }
  EXPECT_EQ(behind_expected, expected);
  EXPECT_EQ(file.contents(), expected);
  EXPECT_GE(file.writes().size(), 6u);
}

TEST(OutputBufferTest, FailedSynchronousWriteIsReportedWithoutStopping) {
  MutableMem().Reset();
  MutableMem().AddFile("/mmemfile/readonly", "x");
  File* file = nullptr;
  ASSERT_TRUE(file::Open("/mmemfile/readonly", "r", &file, file::Defaults())
                  .ok());
  absl::CaptureLogSink capture;
  OutputBuffer out(file, 16, 0);
  EXPECT_TRUE(WriteText(&out, "0123456789"));  // buffered
  EXPECT_EQ(out.Write("0123456789", 10), 0u);
  EXPECT_FALSE(out.Flush());
  EXPECT_TRUE(LoggedWith(capture, "writing to /mmemfile/readonly"));
  const absl::Status flushed = out.Flush(file::Defaults());
  EXPECT_EQ(flushed.code(), absl::StatusCode::kDataLoss);
  EXPECT_THAT(flushed.message(),
              HasSubstr("error while writing buffer on Flush "
                        "/mmemfile/readonly: Writing 10 bytes synchronously "
                        "failed: "));
  const absl::Status closed = out.CloseFile(file::Defaults());
  EXPECT_EQ(closed.code(), absl::StatusCode::kDataLoss);
  EXPECT_THAT(closed.message(),
              HasSubstr("Error while flushing on release of File "
                        "/mmemfile/readonly"));
  EXPECT_EQ(MutableMem().Contents("/mmemfile/readonly"), "x");
}

TEST(OutputBufferTest, FailedWriteBehindIsReportedByTheNextCall) {
  auto* file = new AsyncWriteTestFile("/t/failing", WriteCompletion::kDeferred);
  OutputBuffer out(file, 2048, 1024);
  ASSERT_TRUE(out.WritesBehind());
  const std::string block(1024, 'b');
  EXPECT_TRUE(WriteText(&out, block));
  EXPECT_TRUE(WriteText(&out, "c"));  // hands the full buffer to the pipe
  ASSERT_EQ(file->pending(), 1);
  ASSERT_TRUE(file->CompleteNext(/*error=*/5));

  EXPECT_EQ(out.Write("d", 1), 0u);  // no byte is accepted any more
  const absl::Status flushed = out.Flush(file::Defaults());
  EXPECT_EQ(flushed.code(), absl::StatusCode::kDataLoss);
  EXPECT_THAT(flushed.message(),
              HasSubstr("error 5 while writing 1024 bytes to /t/failing at 0"));
  EXPECT_EQ(file->pending(), 0);
  const absl::Status closed = out.CloseFile(file::Defaults());
  EXPECT_EQ(closed.code(), absl::StatusCode::kDataLoss);
}

TEST(OutputBufferTest, FailedWriteBehindSeenAfterWaitingForThePipe) {
  auto* file = new AsyncWriteTestFile("/t/late", WriteCompletion::kDeferred);
  OutputBuffer out(file, 2048, 1024);
  EXPECT_TRUE(WriteText(&out, std::string(1000, 'a')));
  EXPECT_TRUE(WriteText(&out, std::string(100, 'b')));  // one write behind
  ASSERT_EQ(file->pending(), 1);
  // The writes complete, failing, while Flush waits for the pipe.
  std::atomic<bool> flushed{false};
  std::thread completer([file, &flushed] {
    while (!flushed) {
      file->CompleteNext(/*error=*/28);
      std::this_thread::yield();
    }
  });
  EXPECT_FALSE(out.Flush());
  flushed = true;
  completer.join();
  EXPECT_EQ(out.Flush(file::Defaults()).code(), absl::StatusCode::kDataLoss);
  EXPECT_FALSE(out.CloseFile());
}

TEST(OutputBufferTest, FailedCloseIsReportedAndLoggedByTheDestructor) {
  File* file = OpenEmptyMemFile();
  MutableMem().InjectFailure("Close", kOutPath,
                             absl::UnavailableError("disk gone"));
  File* second = nullptr;
  ASSERT_TRUE(file::Open(kOutPath, "w", &second, file::Defaults()).ok());
  {
    OutputBuffer out(second, 64, 0);
    EXPECT_TRUE(WriteText(&out, "abc"));
    const absl::Status closed = out.CloseFile(file::Defaults());
    EXPECT_EQ(closed.code(), absl::StatusCode::kUnavailable);
    EXPECT_THAT(closed.message(),
                HasSubstr("Error while closing /mmemfile/out/data at 3"));
  }
  absl::CaptureLogSink capture;
  {
    OutputBuffer out(file, 64, 0);  // opened before the failure was set
    EXPECT_TRUE(WriteText(&out, "d"));
  }
  EXPECT_FALSE(LoggedWith(capture, "Error closing file"));
  File* third = nullptr;
  ASSERT_TRUE(file::Open(kOutPath, "w", &third, file::Defaults()).ok());
  { OutputBuffer out(third, 64, 0); }
  EXPECT_TRUE(LoggedWith(capture, "Error closing file"));
}

TEST(OutputBufferTest, OwnershipRulesAreChecked) {
  File* file = OpenEmptyMemFile();
  OutputBuffer out(file, 64, 0);
  EXPECT_DEATH(out.ReleaseFile(file::Defaults()).IgnoreError(),
               "Do not call ReleaseFile\\(\\) if you haven't called "
               "OutputBuffer::RelinquishFileOwnership\\(\\)\\.");
  out.RelinquishFileOwnership();
  EXPECT_DEATH(out.CloseFile(file::Defaults()).IgnoreError(),
               "Do not call CloseFile\\(\\) after "
               "OutputBuffer::RelinquishFileOwnership\\(\\)");
  EXPECT_TRUE(WriteText(&out, "kept"));
  EXPECT_TRUE(out.ReleaseFile());
  EXPECT_EQ(MutableMem().Contents(kOutPath), "kept");
  // Released, not closed: the file is still the caller's to use.
  EXPECT_EQ(out.Write("x", 1), 0u);
  EXPECT_TRUE(file::WriteString(file, "!", file::Defaults()).ok());
  EXPECT_TRUE(file->Close(file::Defaults()).ok());
  EXPECT_EQ(MutableMem().Contents(kOutPath), "kept!");
}

TEST(OutputBufferTest, OpenWithOptionsPassesPermissionsAndGroup) {
  file_testing::RecordingFileFactory& recorder = file_testing::Recorder();
  recorder.Reset();
  OutputBufferOptions options;
  options.set_file_permissions(0640);
  options.set_file_group("staff");
  std::unique_ptr<OutputBuffer> out(
      OutputBuffer::OpenWithOptions("/rec/out", "w", options));
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->filename(), "/rec/out");
  const std::vector<file_testing::RecordingFileFactory::Call> calls =
      recorder.calls();
  ASSERT_FALSE(calls.empty());
  const tech::file::StatProto& stat = calls[0].options.open_file().stat();
  EXPECT_EQ(stat.mode(), 0640u);
  EXPECT_EQ(stat.group(), "staff");
  // The file's own error, in the file error space (the base class reports
  // UNKNOWN_ERROR).
  EXPECT_TRUE(util::HasErrorCode(out->GetCurrentStatus(), file::ErrorSpace(),
                                 file::UNKNOWN_ERROR));

  recorder.Reset();
  std::unique_ptr<OutputBuffer> plain(
      OutputBuffer::OpenWithOptions("/rec/plain", "w", OutputBufferOptions()));
  ASSERT_NE(plain, nullptr);
  const tech::file::StatProto& no_stat =
      recorder.calls()[0].options.open_file().stat();
  EXPECT_FALSE(no_stat.has_mode());
  EXPECT_FALSE(no_stat.has_group());

  recorder.SetStatus("Open", absl::NotFoundError("no"));
  EXPECT_EQ(OutputBuffer::OpenWithOptions("/rec/missing", "w", options),
            nullptr);
  recorder.Reset();
}

TEST(ExtendToSizeTest, AppendsThePatternCutAtTheSize) {
  struct Case {
    std::string initial;
    std::string pattern;
    int64_t size;
    std::string expected;
  };
  const Case cases[] = {
      {"", "ab", 5, "ababa"},
      {"", "", 5, std::string(5, '\0')},
      {"12345", "ab", 5, "12345"},
      {"123456", "ab", 3, "123456"},
      {"x", "abc", 2500, "x" + [] {
         std::string s;
         while (s.size() < 2499) s += "abc";
         return s.substr(0, 2499);
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern + " " + std::to_string(c.size));
    MutableMem().Reset();
    MutableMem().AddFile("/mmemfile/grow", c.initial);
    EXPECT_TRUE(
        file::ExtendToSize("/mmemfile/grow", c.pattern, c.size, file::Defaults())
            .ok());
    EXPECT_EQ(MutableMem().Contents("/mmemfile/grow"), c.expected);
  }
}

TEST(ExtendToSizeTest, OpenFileStaysOpenAtItsNewEnd) {
  File* file = OpenEmptyMemFile();
  ASSERT_TRUE(file::WriteString(file, "ab", file::Defaults()).ok());
  ASSERT_TRUE(file->Seek(0, file::Defaults()).ok());
  EXPECT_TRUE(file::ExtendToSize(file, "-", 4, file::Defaults()).ok());
  int64_t position = -1;
  EXPECT_TRUE(file->Tell(&position, file::Defaults()).ok());
  EXPECT_EQ(position, 4);
  EXPECT_TRUE(file->Close(file::Defaults()).ok());
  EXPECT_EQ(MutableMem().Contents(kOutPath), "ab--");

  const absl::Status null_file =
      file::ExtendToSize(static_cast<File*>(nullptr), "a", 3, file::Defaults());
  EXPECT_EQ(null_file.code(), absl::StatusCode::kInvalidArgument);
  EXPECT_EQ(null_file.message(), "file is null");
}

}  // namespace
