#include "iobuffer/iobuffer.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/cord.h"
#include "absl/strings/str_format.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "strings/memblock.h"

namespace {

using ::testing::Contains;

std::string Letters(int n) {
  std::string s(n, ' ');
  for (int i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

// Both ends of a pipe, closed on destruction.
class Pipe {
 public:
  Pipe() { EXPECT_EQ(pipe(fds_), 0); }
  ~Pipe() {
    CloseWriteEnd();
    close(fds_[0]);
  }
  int read_end() const { return fds_[0]; }
  int write_end() const { return fds_[1]; }
  void CloseWriteEnd() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }
  std::string ReadAvailable() {
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    std::string out;
    char chunk[4096];
    ssize_t n;
    while ((n = read(fds_[0], chunk, sizeof(chunk))) > 0) out.append(chunk, n);
    return out;
  }

 private:
  int fds_[2] = {-1, -1};
};

TEST(IOBufferTest, ConstructionSizes) {
  struct Case {
    int max, headroom, block, want_max, want_block;
  };
  for (const Case& c : {Case{1024, 16, 0, 1024, 1024}, Case{100, 0, 50, 128, 50},
                        Case{4096, 0, 5000, 4096, 4096}}) {
    IOBuffer buffer(c.max, c.headroom, c.block);
    EXPECT_EQ(buffer.max_block_size(), c.want_max);
    EXPECT_EQ(buffer.buffer()->block_size(), c.want_block);
    EXPECT_EQ(buffer.UnreadBytes(), 0);
    EXPECT_TRUE(buffer.read_position().registered());
  }
}

TEST(IOBufferTest, ReadFDReadsUntilTheCountOrTheEnd) {
  // A writer that delivers 1000 bytes at a time: reads come back short and
  // the call reads again.
  for (int delivered : {3000, 2000}) {
    Pipe pipe;
    const std::string data = Letters(delivered);
    std::thread writer([&] {
      for (int i = 0; i < delivered; i += 1000) {
        ASSERT_EQ(write(pipe.write_end(), data.data() + i, 1000), 1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      pipe.CloseWriteEnd();
    });
    IOBuffer buffer(1024, 16, 0);
    EXPECT_EQ(buffer.ReadFD(pipe.read_end(), 3000), delivered);
    writer.join();
    EXPECT_EQ(buffer.ToString(), data);
  }
}

TEST(IOBufferTest, ReadFDWithWideVectorsAndAtTheEnd) {
  Pipe pipe;
  const std::string data = Letters(20000);
  ASSERT_EQ(write(pipe.write_end(), data.data(), data.size()), data.size());
  pipe.CloseWriteEnd();
  IOBuffer buffer(1024, 16, 0);
  buffer.AppendRawBlock("head", 4);
  EXPECT_EQ(buffer.ReadFD(pipe.read_end(), 20000), 20000);
  EXPECT_EQ(buffer.ToString(), "head" + data);
  EXPECT_EQ(buffer.buffer()->SlowLength(), 20004);
  // At end of file: 0, and the bytes stay as they were.
  EXPECT_EQ(buffer.ReadFD(pipe.read_end(), 100), 0);
  EXPECT_EQ(buffer.UnreadBytes(), 20004);
  EXPECT_EQ(buffer.buffer()->length(), 20004);
  // A count of 0 calls no read: an invalid descriptor is never touched.
  EXPECT_EQ(buffer.ReadFD(-1, 0), 0);
  EXPECT_EQ(buffer.ReadFD(-1, 10), -1);
  EXPECT_EQ(buffer.UnreadBytes(), 20004);
}

TEST(IOBufferTest, NegativeLengthsAreRefused) {
  IOBuffer buffer(1024, 16, 0);
  buffer.AppendRawBlock("abc", 3);
  absl::CaptureLogSink capture;
  EXPECT_EQ(buffer.ReadFD(-1, -5), -1);
  EXPECT_EQ(buffer.WriteFD(-1, -7), -1);
  EXPECT_THAT(capture.Messages(), Contains("Invalid length: -5"));
  EXPECT_THAT(capture.Messages(), Contains("Invalid length: -7"));
  EXPECT_EQ(buffer.ToString(), "abc");
}

TEST(IOBufferTest, WriteFDWritesWhatThereIsAndClearsTheBuffer) {
  Pipe pipe;
  IOBuffer buffer(1024, 16, 0);
  buffer.AppendRawBlock("xxabcd", 6);
  ASSERT_NE(buffer.ReadContiguous(2), nullptr);
  EXPECT_EQ(buffer.WriteFD(pipe.write_end(), 10), 4);
  EXPECT_EQ(pipe.ReadAvailable(), "abcd");
  EXPECT_EQ(buffer.UnreadBytes(), 0);
  EXPECT_EQ(buffer.buffer()->first_block(), nullptr);
  buffer.AppendRawBlock("z", 1);
  EXPECT_EQ(buffer.buffer()->first_block()->headroom(), 16);
  EXPECT_EQ(buffer.WriteFD(-1, 1), -1);  // nothing written: the error
  EXPECT_EQ(buffer.ToString(), "z");
}

TEST(IOBufferTest, WriteFDGathersManyRunsAndKeepsTheRest) {
  Pipe pipe;
  IOBuffer buffer(1024, 16, 0);
  std::vector<std::string> pieces;
  for (int i = 0; i < 40; ++i) pieces.push_back(std::string(100, 'A' + i % 26));
  std::string all;
  for (const std::string& piece : pieces) {
    buffer.AppendExternalMemory(piece, nullptr, &DataBufferBlock::ReleaseRaw);
    all += piece;
  }
  EXPECT_EQ(buffer.WriteFD(pipe.write_end(), 3050), 3050);
  EXPECT_EQ(pipe.ReadAvailable(), all.substr(0, 3050));
  EXPECT_EQ(buffer.ToString(), all.substr(3050));
  EXPECT_EQ(buffer.read_position().offset(), 0) << "consumed bytes released";
  EXPECT_EQ(buffer.buffer()->length(), 950);
}

TEST(IOBufferTest, ReadContiguousGathersAcrossBlocks) {
  IOBuffer buffer(1024, 16, 0);
  buffer.AppendExternalMemory("abc", nullptr, &DataBufferBlock::ReleaseRaw);
  buffer.AppendExternalMemory("defg", nullptr, &DataBufferBlock::ReleaseRaw);
  EXPECT_EQ(buffer.ReadContiguous(8), nullptr);
  const char* p = buffer.ReadContiguous(5);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(p, 5), "abcde");
  EXPECT_EQ(buffer.read_position().block(), buffer.buffer()->last_block());
  EXPECT_EQ(buffer.UnreadBytes(), 2);
  // In place when the bytes are in one block; the consumed bytes before
  // this call are released then.
  p = buffer.ReadContiguous(2);
  EXPECT_EQ(std::string(p, 2), "fg");
  EXPECT_EQ(buffer.buffer()->length(), 2);
  EXPECT_EQ(p, buffer.buffer()->first_block()->begin);
}

TEST(IOBufferTest, PendingLineFeed) {
  IOBuffer buffer(1024, 16, 0);
  buffer.set_pending_line_feed(true);
  buffer.AppendRawBlock("", 0);
  EXPECT_TRUE(buffer.pending_line_feed());
  buffer.AppendRawBlock("\nabc", 4);
  EXPECT_EQ(buffer.ToString(), "abc");
  EXPECT_FALSE(buffer.pending_line_feed());

  IOBuffer plain(1024, 16, 0);
  plain.set_pending_line_feed(true);
  std::string text = "abc";
  plain.AppendStringDestructive(&text);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(plain.ToString(), "abc");
  EXPECT_FALSE(plain.pending_line_feed());

  // AppendN is the one append that does not look.
  IOBuffer reserved(1024, 16, 0);
  reserved.set_pending_line_feed(true);
  *reserved.AppendN(1) = '\n';
  EXPECT_TRUE(reserved.pending_line_feed());
  reserved.SnarfLineFeed();
  EXPECT_EQ(reserved.UnreadBytes(), 0);
}

TEST(IOBufferTest, MovingBuffers) {
  IOBuffer src(1024, 16, 0), dst(1024, 16, 0);
  src.AppendRawBlock("consumed|rest", 13);
  src.ReadContiguous(9);
  dst.AppendIOBuffer(&src);
  EXPECT_EQ(dst.ToString(), "rest");
  EXPECT_EQ(dst.buffer()->length(), 4) << "src's consumed bytes not carried";
  EXPECT_EQ(src.UnreadBytes(), 0);
  EXPECT_EQ(src.read_position().offset(), 0);

  src.AppendRawBlock("0123456789", 10);
  src.ReadContiguous(2);
  dst.AppendIOBufferN(&src, 3);
  EXPECT_EQ(dst.ToString(), "rest234");
  EXPECT_EQ(src.ToString(), "56789");
  EXPECT_EQ(src.read_position().offset(), 0);
  dst.AppendIOBufferN(&src, 0);
  EXPECT_EQ(src.buffer()->length(), 5);

  dst.AppendIOBufferNonDestructive(src);
  EXPECT_EQ(dst.ToString(), "rest23456789");
  EXPECT_EQ(src.ToString(), "56789");
  dst.AppendIOBufferNonDestructiveN(src, 2);
  EXPECT_EQ(dst.ToString(), "rest2345678956");
  EXPECT_DEATH(dst.AppendIOBufferN(&src, 6), "n <= src->length\\(\\)");
  EXPECT_DEATH(dst.AppendIOBuffer(&dst), "src != this");
}

TEST(IOBufferTest, StringsMemBlocksAndCordsAreAdopted) {
  IOBuffer buffer(1024, 16, 0);
  std::string text(2000, 's');
  const char* text_bytes = text.data();
  buffer.AppendStringDestructive(&text);
  EXPECT_EQ(buffer.buffer()->first_block()->begin, text_bytes);

  auto* block = new VANTRx_strings::NewedMemBlock(300);
  std::memset(block->data(), 'm', 300);
  buffer.AppendMemBlock(block);
  buffer.AppendMemBlock(new VANTRx_strings::NewedMemBlock(0));

  const absl::Cord cord(std::string(5000, 'c'));
  buffer.AppendCord(cord);
  EXPECT_EQ(buffer.ToString(), std::string(2000, 's') + std::string(300, 'm') +
                                   std::string(5000, 'c'));
  EXPECT_EQ(buffer.ToString(), buffer.ToString());
  EXPECT_EQ(buffer.UnreadBytes(), 7300);
  EXPECT_EQ(std::string(buffer.ToCord()), buffer.ToString());
}

TEST(IOBufferTest, TruncateSetReadPositionClearAndSwap) {
  IOBuffer buffer(1024, 16, 0);
  buffer.AppendRawBlock("abcdefgh", 8);
  buffer.ReadContiguous(1);
  EXPECT_FALSE(buffer.TruncateToLength(8));
  EXPECT_TRUE(buffer.TruncateToLength(5));
  EXPECT_EQ(buffer.ToString(), "bcdef");

  DataPosition pos(buffer.read_position());
  pos.Skip(3);
  buffer.SetReadPosition(pos);
  EXPECT_EQ(buffer.ToString(), "ef");
  EXPECT_EQ(buffer.buffer()->length(), 2);
  IOBuffer other(1024, 16, 0);
  DataPosition foreign(other.read_position());
  EXPECT_DEATH(buffer.SetReadPosition(foreign), "p.buffer\\(\\) == &buffer_");

  other.AppendRawBlock("xyz", 3);
  other.ReadContiguous(1);
  other.set_pending_line_feed(true);
  buffer.Swap(other);
  EXPECT_EQ(buffer.ToString(), "yz");
  EXPECT_TRUE(buffer.pending_line_feed());
  EXPECT_EQ(other.ToString(), "ef");
  EXPECT_EQ(buffer.read_position().buffer(), buffer.buffer());
  EXPECT_EQ(other.read_position().buffer(), other.buffer());
  EXPECT_THAT(buffer.DebugString(),
              ::testing::StartsWith("Current block:\n  [Length: 3 Real length: "));

  buffer.Clear();
  EXPECT_EQ(buffer.UnreadBytes(), 0);
  EXPECT_FALSE(buffer.pending_line_feed());
  EXPECT_EQ(buffer.DebugString(), "Current block:\n  Empty!\nAll blocks:\n  ");
}

}  // namespace

TEST(IOBufferTest, AppendCopiesAndFormatWritesThroughTheSink) {
  IOBuffer buffer(1024, 16, 0);
  {
    std::string text(100, 'x');
    buffer.Append(text);
    text.assign(100, 'y');  // the buffer holds its own copy
  }
  absl::Format(&buffer, "%s:%d", "n", 42);
  EXPECT_EQ(buffer.ToString(), std::string(100, 'x') + "n:42");

  // A pending line feed is swallowed by the formatted append too.
  IOBuffer pending(1024, 16, 0);
  pending.set_pending_line_feed(true);
  absl::Format(&pending, "\n%s", "rest");
  EXPECT_EQ(pending.ToString(), "rest");
}
