#include "iobuffer/data_buffer.h"

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/cord.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "strings/cord_byte_sink.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;

// (data bytes, capacity) of every block.
std::vector<std::pair<int64_t, int64_t>> Blocks(const DataBuffer& buffer) {
  std::vector<std::pair<int64_t, int64_t>> blocks;
  for (const DataBufferBlock* b = buffer.first_block(); b != nullptr;
       b = b->next) {
    blocks.emplace_back(b->length(), b->capacity());
  }
  return blocks;
}

std::string Contents(const DataBuffer& buffer) {
  DataPosition pos(&buffer);
  std::string out;
  EXPECT_TRUE(pos.ReadToString(&out, buffer.length()));
  return out;
}

std::string Bytes(int n, char first = 'a') {
  std::string s(n, ' ');
  for (int i = 0; i < n; ++i) s[i] = static_cast<char>(first + i % 26);
  return s;
}

// A buffer whose blocks hold exactly the given pieces (external memory).
void AppendPieces(DataBuffer* buffer, const std::vector<std::string>& pieces,
                  std::vector<std::string>* storage) {
  storage->reserve(storage->size() + pieces.size());
  for (const std::string& piece : pieces) {
    storage->push_back(piece);
    buffer->AppendExternalMemory(storage->back(), nullptr,
                                 &DataBufferBlock::ReleaseRaw);
  }
}

struct ReleaseCounter {
  static void Release(void* arg) {
    static_cast<ReleaseCounter*>(arg)->count.fetch_add(1);
  }
  std::atomic<int> count{0};
};

TEST(DataBufferTest, ConstructionAndSizeSettings) {
  struct Case {
    int max, headroom, block;
    int want_max, want_block;
  };
  for (const Case& c : {Case{64, 0, 0, 128, 128}, Case{1024, 16, 2000, 1024, 1024},
                        Case{1024, 16, 256, 1024, 256}, Case{100, 0, 50, 128, 50},
                        Case{4096, 0, -5, 4096, 4096}}) {
    DataBuffer buffer(c.max, c.headroom, c.block);
    EXPECT_EQ(buffer.max_block_size(), c.want_max) << c.max;
    EXPECT_EQ(buffer.block_size(), c.want_block) << c.block;
    EXPECT_EQ(buffer.length(), 0);
    EXPECT_EQ(buffer.DebugString(), "");
  }

  DataBuffer buffer(1024, 0, 256);
  buffer.set_block_size(1024);  // equals the maximum: nothing changes
  EXPECT_EQ(buffer.block_size(), 256);
  buffer.set_block_size(2048);
  EXPECT_EQ(buffer.max_block_size(), 2048);
  EXPECT_EQ(buffer.block_size(), 2048);
  buffer.set_max_block_size(512);
  EXPECT_EQ(buffer.max_block_size(), 512);
  EXPECT_EQ(buffer.block_size(), 512);
  buffer.set_max_block_size(4096);  // the block size stays
  EXPECT_EQ(buffer.block_size(), 512);
}

TEST(DataBufferTest, AppendGrowsBlocksUpToTheMaximum) {
  DataBuffer buffer(1024, 16, 256);
  const std::string data = Bytes(1000);
  buffer.Append(data.data(), data.size());
  EXPECT_THAT(Blocks(buffer),
              ElementsAre(Pair(256, 256 + 16), Pair(512, 512), Pair(232, 1024)));
  EXPECT_EQ(buffer.first_block()->headroom(), 16);
  EXPECT_EQ(buffer.block_size(), 1024);
  EXPECT_EQ(buffer.length(), 1000);
  EXPECT_EQ(buffer.SlowLength(), 1000);
  EXPECT_EQ(Contents(buffer), data);
  EXPECT_EQ(buffer.DebugString(),
            "DataBuffer blocks:\n"
            "  [Length: 256 Real length: 272]\n"
            "  [Length: 512 Real length: 512]\n"
            "  [Length: 232 Real length: 1024]\n");

  // Small appends fill the last block's room.
  buffer.AppendPieces({"xy", "", "z"});
  EXPECT_THAT(Blocks(buffer).back(), Pair(235, 1024));
  EXPECT_EQ(Contents(buffer), data + "xyz");
}

// What a piece larger than the largest block leaves after the first block
// goes into one block of its own size; smaller pieces go on as before.
TEST(DataBufferTest, ALargePieceTakesOneBlock) {
  DataBuffer buffer(1024, 16, 256);
  const std::string large = Bytes(5000);
  buffer.Append(large.data(), large.size());
  const auto blocks = Blocks(buffer);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_THAT(blocks[0], Pair(256, 256 + 16));
  EXPECT_EQ(blocks[1].first, 5000 - 256);
  EXPECT_TRUE(buffer.last_block()->writable());

  const std::string small = Bytes(1024, 'A');
  buffer.Append(small.data(), small.size());
  buffer.Append(large.data(), large.size());
  EXPECT_EQ(buffer.length(), 5000 + 1024 + 5000);
  EXPECT_EQ(buffer.SlowLength(), buffer.length());
  EXPECT_EQ(Contents(buffer), large + small + large);
  for (const auto& block : Blocks(buffer)) EXPECT_LE(block.first, 5000);
}

TEST(DataBufferTest, RawBlocksAboveSixtyFourBytesAreReferenced) {
  const std::string small = Bytes(64), large = Bytes(65);
  DataBuffer buffer(1024, 0, 0);
  buffer.AppendRawBlock(small.data(), small.size());
  EXPECT_NE(buffer.first_block()->begin, small.data());
  buffer.AppendRawBlock(large.data(), large.size());
  ASSERT_EQ(Blocks(buffer).size(), 2);
  EXPECT_EQ(buffer.last_block()->begin, large.data());
  EXPECT_FALSE(buffer.last_block()->writable());
  // The next append goes to a new block, without doubling.
  buffer.Append("x", 1);
  EXPECT_THAT(Blocks(buffer).back(), Pair(1, 1024));
  EXPECT_EQ(Contents(buffer), small + large + "x");
}

TEST(DataBufferTest, ExternalMemoryIsReleasedByTheLastUser) {
  ReleaseCounter counter;
  {
    DataBuffer buffer(1024, 0, 0);
    buffer.AppendExternalMemory("", &counter, &ReleaseCounter::Release);
    EXPECT_EQ(counter.count, 1);  // empty: released at once
    EXPECT_EQ(buffer.first_block(), nullptr);

    const std::string data = Bytes(2000);
    buffer.AppendExternalMemory(data, &counter, &ReleaseCounter::Release);
    EXPECT_EQ(buffer.first_block()->begin, data.data());
    EXPECT_EQ(buffer.MinAppendExternalMemoryLength(), 1);
    // Shared with a second buffer: released only when both let go.
    DataBuffer other(1024, 0, 0);
    DataPosition pos(&buffer);
    other.CopyFrom(&pos, 2000);
    EXPECT_TRUE(other.first_block()->reference.has_count());
    buffer.Clear();
    EXPECT_EQ(counter.count, 1);
  }
  EXPECT_EQ(counter.count, 2);
}

TEST(DataBufferTest, GetAppendBufferHandsOutRoom) {
  DataBuffer buffer(256, 0, 128);
  char scratch[512];
  size_t size = 0;
  // A new block of the block size, or of the maximum for a larger wish.
  char* p = buffer.GetAppendBuffer(10, 10, scratch, sizeof(scratch), &size);
  EXPECT_EQ(size, 128);
  EXPECT_EQ(buffer.length(), 0);
  std::memcpy(p, "hello", 5);
  buffer.Append(p, 5);  // already in place: nothing copied
  EXPECT_EQ(Contents(buffer), "hello");
  EXPECT_EQ(buffer.GetAppendBuffer(100, 100, scratch, sizeof(scratch), &size),
            buffer.last_block()->end);
  EXPECT_EQ(size, 123);
  buffer.GetAppendBuffer(124, 200, scratch, sizeof(scratch), &size);
  EXPECT_EQ(size, 256);
  // Above the maximum block size: the caller's scratch.
  EXPECT_EQ(buffer.GetAppendBuffer(300, 300, scratch, sizeof(scratch), &size),
            scratch);
  EXPECT_EQ(size, sizeof(scratch));
  EXPECT_DEATH(buffer.GetAppendBuffer(0, 0, scratch, 1, &size),
               "min_capacity >= 1");
  EXPECT_DEATH(buffer.GetAppendBuffer(8, 8, scratch, 4, &size),
               "scratch_capacity >= min_capacity");
}

TEST(DataBufferTest, AppendNReservesContiguousBytes) {
  DataBuffer buffer(256, 8, 128);
  char* p = buffer.AppendN(100);
  ASSERT_NE(p, nullptr);
  EXPECT_THAT(Blocks(buffer), ElementsAre(Pair(100, 136)));
  std::memset(p, 'x', 100);
  // Larger than the block size: a block of max(n, maximum).
  EXPECT_NE(buffer.AppendN(300), nullptr);
  EXPECT_THAT(Blocks(buffer), ElementsAre(Pair(100, 136), Pair(300, 300)));
  EXPECT_EQ(buffer.block_size(), 128);  // AppendN does not grow it
  EXPECT_EQ(buffer.AppendN(-1), nullptr);
  EXPECT_EQ(buffer.AppendN(0), buffer.last_block()->end);
  EXPECT_EQ(buffer.length(), 400);
}

TEST(DataBufferTest, AppendBufferCopiesSmallSourcesAndSplicesOthers) {
  const std::string data = Bytes(500);
  for (int room : {600, 400}) {
    DataBuffer dst(1024, 0, room + 10);
    dst.Append("0123456789", 10);
    ASSERT_EQ(dst.last_block()->room(), room);
    DataBuffer src(1024, 0, 0);
    src.Append(data.data(), data.size());
    TrackingDataPosition src_pos(&src);
    src_pos.Skip(7);
    const DataBufferBlock* src_block = src.first_block();

    dst.AppendBuffer(&src);
    EXPECT_EQ(Contents(dst), "0123456789" + data);
    EXPECT_EQ(src.length(), 0);
    EXPECT_EQ(src.first_block(), nullptr);
    EXPECT_EQ(src_pos.offset(), 0);
    EXPECT_EQ(src_pos.block(), nullptr);
    if (room == 600) {
      EXPECT_EQ(Blocks(dst).size(), 1) << "copied";
    } else {
      EXPECT_EQ(dst.last_block(), src_block) << "spliced";
    }
  }
}

TEST(DataBufferTest, AppendBufferNCopiesOrSharesThePartialBlock) {
  for (int n : {100, 800}) {
    DataBuffer src(1024, 0, 0);
    const std::string data = Bytes(1024);
    src.Append(data.data(), data.size());
    TrackingDataPosition near(&src), far(&src);
    near.Skip(50);
    far.Skip(900);
    DataBuffer dst(1024, 0, 0);

    dst.AppendBufferN(&src, n);
    EXPECT_EQ(Contents(dst), data.substr(0, n));
    EXPECT_EQ(Contents(src), data.substr(n));
    EXPECT_EQ(near.offset(), 0);
    EXPECT_EQ(far.offset(), 900 - n);
    EXPECT_EQ(*far.ptr(), data[900]);
    const bool shared = n == 800;  // 800 >= 768, three quarters of 1024
    EXPECT_EQ(dst.first_block()->reference.has_count(), shared) << n;
    EXPECT_EQ(src.first_block()->writable(), !shared) << n;
    EXPECT_EQ(dst.first_block()->writable(), !shared) << n;
  }
}

TEST(DataBufferTest, AppendBufferNMovesWholeBlocksAndKeepsAnEmptyFirstBlock) {
  std::vector<std::string> storage;
  DataBuffer src(1024, 0, 0);
  AppendPieces(&src, {"abc", "de", "fgh"}, &storage);
  DataBuffer dst(1024, 0, 0);
  dst.AppendBufferN(&src, 5);
  EXPECT_EQ(Contents(dst), "abcde");
  EXPECT_THAT(Blocks(dst), ElementsAre(Pair(3, 3), Pair(2, 2)));
  EXPECT_EQ(Contents(src), "fgh");

  // src's empty first block goes back to it when it has nothing else.
  DataBuffer empty_first(1024, 0, 0);
  empty_first.Append("xy", 2);
  empty_first.RemoveLast(2);  // the block stays, empty
  empty_first.AppendExternalMemory(storage[2], nullptr,
                                   &DataBufferBlock::ReleaseRaw);
  DataBuffer taker(1024, 0, 0);
  taker.AppendBufferN(&empty_first, 3);
  EXPECT_EQ(Contents(taker), "fgh");
  EXPECT_THAT(Blocks(empty_first), ElementsAre(Pair(0, 1024)));
}

TEST(DataBufferTest, PreconditionsAreFatal) {
  DataBuffer buffer(1024, 0, 0);
  buffer.Append("abc", 3);
  DataBuffer other(1024, 0, 0);
  other.Append("xyz", 3);
  EXPECT_DEATH(buffer.RemoveLast(4), "n <= length_");
  EXPECT_DEATH(buffer.RemoveLast(-1), "n >= 0");
  EXPECT_DEATH(buffer.AppendBufferN(&other, 4), "n <= src->length\\(\\)");
  EXPECT_DEATH(buffer.AppendBuffer(&buffer), "src != this");
  EXPECT_DEATH(buffer.AppendBufferN(&buffer, 1), "src != this");
  DataPosition foreign(&other);
  EXPECT_DEATH(buffer.RemoveBefore(foreign), "pos.buffer\\(\\) == this");
  EXPECT_DEATH(buffer.RemoveAfter(foreign), "pos.buffer\\(\\) == this");
  DataPosition own(&buffer);
  EXPECT_DEATH(buffer.CopyFrom(&own, 1), "pos->buffer\\(\\) != this");
}

TEST(DataBufferTest, PrependUsesHeadroomThenANewBlock) {
  const std::string body = Bytes(30);
  const std::string ten = Bytes(10, 'A'), twenty = Bytes(20, 'A');
  {
    DataBuffer buffer(1024, 16, 0);
    buffer.Append(body.data(), body.size());
    TrackingDataPosition pos(&buffer);
    pos.Skip(5);
    buffer.Prepend(ten.data(), 10);
    EXPECT_EQ(Blocks(buffer).size(), 1);
    EXPECT_EQ(buffer.first_block()->headroom(), 6);
    EXPECT_EQ(Contents(buffer), ten + body);
    EXPECT_EQ(pos.offset(), 15);
    EXPECT_EQ(*pos.ptr(), body[5]);
  }
  {
    DataBuffer buffer(1024, 16, 0);
    buffer.Append(body.data(), body.size());
    TrackingDataPosition pos(&buffer);
    buffer.Prepend(twenty.data(), 20);
    // The last 16 bytes fill the headroom, the first 4 a new block that
    // keeps the rest as headroom.
    EXPECT_THAT(Blocks(buffer),
                ElementsAre(Pair(4, 1024 + 16), Pair(46, 1024 + 16)));
    EXPECT_EQ(buffer.first_block()->headroom(), 1036);
    EXPECT_EQ(Contents(buffer), twenty + body);
    EXPECT_EQ(pos.offset(), 20);
    EXPECT_EQ(*pos.ptr(), body[0]);
  }
  {
    DataBuffer buffer(1024, 0, 0);  // empty: a position takes the end
    TrackingDataPosition pos(&buffer);
    buffer.Prepend("xyz", 3);
    EXPECT_EQ(pos.offset(), 3);
    EXPECT_EQ(pos.Available(), 0);
    EXPECT_EQ(Contents(buffer), "xyz");
  }
}

TEST(DataBufferTest, RemovalsKeepTrackingPositionsOnTheirBytes) {
  std::vector<std::string> storage;
  DataBuffer buffer(1024, 0, 0);
  AppendPieces(&buffer, {"abcd", "efgh", "ijkl"}, &storage);
  TrackingDataPosition at3(&buffer), at10(&buffer), at8(&buffer);
  at3.Skip(3);
  at10.Skip(10);
  at8.Skip(8);
  DataPosition cut(&buffer);
  cut.Skip(4);
  buffer.RemoveBefore(cut);
  EXPECT_EQ(Contents(buffer), "efghijkl");
  EXPECT_EQ(at10.offset(), 6);
  EXPECT_EQ(*at10.ptr(), 'k');
  EXPECT_EQ(at3.offset(), 0);
  EXPECT_EQ(at3.PeekFast().front(), 'e');

  // at8 is now at 4; cutting after 1 moves it to the end.
  DataPosition end(&buffer);
  end.Skip(1);
  buffer.RemoveAfter(end);
  EXPECT_EQ(Contents(buffer), "e");
  EXPECT_EQ(at8.offset(), 1);
  EXPECT_EQ(at8.Available(), 0);
  EXPECT_EQ(at10.offset(), 1);

  DataPosition all(&buffer);
  all.Skip(1);
  buffer.RemoveBefore(all);
  EXPECT_EQ(buffer.length(), 0);
  EXPECT_EQ(buffer.first_block(), nullptr);
  for (const TrackingDataPosition* p : {&at3, &at8, &at10}) {
    EXPECT_EQ(p->offset(), 0);
    EXPECT_EQ(p->block(), nullptr);
  }
  // Positions without a block take the first block of the next append.
  buffer.Append("q", 1);
  EXPECT_EQ(at3.PeekFast(), "q");
}

TEST(DataBufferTest, RemoveAfterAtOffsetFiveMovesLaterPositionsToTheEnd) {
  DataBuffer buffer(1024, 0, 0);
  buffer.Append("0123456789", 10);
  TrackingDataPosition at8(&buffer);
  at8.Skip(8);
  DataPosition five(&buffer);
  five.Skip(5);
  buffer.RemoveAfter(five);
  EXPECT_EQ(at8.offset(), 5);
  EXPECT_EQ(at8.ptr(), buffer.last_block()->end);
}

TEST(DataBufferTest, RemoveLastWithinAndAcrossBlocks) {
  std::vector<std::string> storage;
  DataBuffer buffer(1024, 0, 0);
  AppendPieces(&buffer, {"abc", "def", "ghi"}, &storage);
  TrackingDataPosition at8(&buffer);
  at8.Skip(8);
  buffer.RemoveLast(2);
  EXPECT_EQ(Contents(buffer), "abcdefg");
  EXPECT_EQ(at8.offset(), 7) << "moved back onto the shortened end";
  buffer.RemoveLast(5);
  EXPECT_EQ(Contents(buffer), "ab");
  EXPECT_THAT(Blocks(buffer), ElementsAre(Pair(2, 3)));
  buffer.RemoveLast(2);  // the emptied last block stays
  EXPECT_THAT(Blocks(buffer), ElementsAre(Pair(0, 3)));
  buffer.RemoveLast(0);
  EXPECT_EQ(buffer.length(), 0);
}

TEST(DataBufferTest, SwapMovesPositionsWithTheirBytes) {
  DataBuffer a(1024, 0, 0), b(256, 4, 0);
  a.Append("hello", 5);
  b.Append("xy", 2);
  TrackingDataPosition in_a(&a), in_b(&b);
  in_a.Skip(1);
  b.Swap(&a);
  EXPECT_EQ(Contents(a), "xy");
  EXPECT_EQ(Contents(b), "hello");
  EXPECT_EQ(a.max_block_size(), 256);
  EXPECT_EQ(in_a.buffer(), &b);
  EXPECT_EQ(in_b.buffer(), &a);
  b.RemoveBefore(in_a);
  EXPECT_EQ(Contents(b), "ello");
  a.Swap(&a);
  EXPECT_EQ(Contents(a), "xy");
}

TEST(DataBufferTest, FreedRecordsAreCachedUpToEight) {
  std::vector<std::string> storage;
  DataBuffer buffer(1024, 0, 0);
  AppendPieces(&buffer, std::vector<std::string>(9, "x"), &storage);
  const size_t with_blocks = buffer.SpaceUsed();
  EXPECT_EQ(with_blocks,
            sizeof(DataBuffer) + 9 * (1 + sizeof(DataBufferBlock)));
  buffer.Clear();
  EXPECT_EQ(buffer.SpaceUsed(),
            sizeof(DataBuffer) + 8 * sizeof(DataBufferBlock));
}

TEST(DataBufferTest, CopyFromSharesLargeRunsAndReportsOverrun) {
  DataBuffer src(8192, 0, 0);
  const std::string data = Bytes(8192);
  src.Append(data.data(), data.size());
  DataBuffer dst(1024, 0, 0);
  DataPosition pos(&src);
  dst.CopyFrom(&pos, 999);  // below 1000: always copied
  EXPECT_FALSE(src.first_block()->reference.has_count());
  dst.CopyFrom(&pos, 7000);
  EXPECT_TRUE(src.first_block()->reference.has_count());
  EXPECT_EQ(pos.offset(), 7999);

  absl::CaptureLogSink capture;
  dst.CopyFrom(&pos, 1000);
  EXPECT_THAT(capture.Messages(),
              Contains(HasSubstr("DataBuffer::CopyFrom() overran input")));
  EXPECT_EQ(pos.offset(), 8192);
  EXPECT_EQ(dst.length(), 8192);
  EXPECT_EQ(Contents(dst), data);
}

TEST(DataBufferTest, CopyBufferAndEquals) {
  std::vector<std::string> storage;
  DataBuffer a(1024, 0, 0), b(128, 0, 0);
  AppendPieces(&a, {"ab", "cdefg", "h"}, &storage);
  b.Append("abc", 3);
  b.AppendRawBlock("defgh", 5);
  EXPECT_TRUE(a.Equals(b));
  EXPECT_TRUE(a.Equals(a));
  b.RemoveLast(1);
  b.Append("x", 1);
  EXPECT_FALSE(a.Equals(b));
  b.RemoveLast(1);
  EXPECT_FALSE(a.Equals(b));

  a.CopyBuffer(&a);
  EXPECT_EQ(Contents(a), "abcdefghabcdefgh");
  b.CopyBuffer(&a);
  EXPECT_EQ(Contents(b), "abcdefgabcdefghabcdefgh");
  EXPECT_EQ(DataBuffer::SlowDiff(a.first_block(), a.first_block()->begin + 1,
                                 a.last_block(), a.last_block()->end),
            a.length() - 1);
}

// Blocks shared between buffers and Cords are released on several threads;
// the counts keep the memory alive until the last one goes.
TEST(DataBufferTest, SharedBlocksReleasedOnSeveralThreads) {
  constexpr int kThreads = 4;
  ReleaseCounter counter;
  std::vector<absl::Cord> cords(kThreads);
  std::vector<DataBuffer*> copies;
  const std::string data = Bytes(4096);
  {
    DataBuffer buffer(4096, 0, 0);
    buffer.Append(data.data(), data.size());
    std::string external = data;
    buffer.AppendExternalMemory(external, &counter, &ReleaseCounter::Release);
    for (int i = 0; i < kThreads; ++i) {
      DataPosition pos(&buffer);
      VANTRx_CordByteSink sink(&cords[i]);
      pos.CopyTo(&sink, buffer.length());
      copies.push_back(new DataBuffer(1024, 0, 0));
      DataPosition again(&buffer);
      copies.back()->CopyFrom(&again, buffer.length());
    }
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        EXPECT_EQ(std::string(cords[i]).substr(0, 4096), data);
        cords[i] = absl::Cord();
        delete copies[i];
      });
    }
    threads.emplace_back([&buffer] { buffer.Clear(); });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(counter.count, 1);
  }
}

}  // namespace
