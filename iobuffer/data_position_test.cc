#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/cord.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "iobuffer/data_buffer.h"
#include "strings/bytestream.h"
#include "strings/cord_byte_sink.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// Owns the bytes of buffers whose blocks are exactly the given pieces.
class PieceBuffer {
 public:
  explicit PieceBuffer(const std::vector<std::string>& pieces)
      : pieces_(pieces) {
    for (const std::string& piece : pieces_) {
      if (piece.empty()) {
        // An empty block: room handed out and never filled.
        size_t size;
        char scratch[1];
        buffer_.GetAppendBuffer(1, 1, scratch, 1, &size);
      } else {
        buffer_.AppendExternalMemory(piece, nullptr,
                                     &DataBufferBlock::ReleaseRaw);
      }
    }
  }
  DataBuffer* buffer() { return &buffer_; }

 private:
  const std::vector<std::string> pieces_;
  DataBuffer buffer_{1024, 0, 0};
};

TEST(DataPositionTest, PeekAndSkipCrossEmptyBlocks) {
  PieceBuffer pieces({"ab", "", "xy"});
  DataPosition pos(pieces.buffer());
  pos.Skip(2);
  EXPECT_EQ(pos.ptr(), pieces.buffer()->first_block()->end);
  EXPECT_EQ(pos.Peek(), "xy");
  EXPECT_EQ(pos.Available(), 2);
  pos.Skip(1);
  EXPECT_EQ(pos.block(), pieces.buffer()->last_block());
  EXPECT_EQ(pos.offset(), 3);
  EXPECT_EQ(pos.Peek(), "y");
  pos.Skip(1);
  EXPECT_TRUE(pos.Peek().empty());
  EXPECT_EQ(pos.Peek().data(), nullptr);
}

TEST(DataPositionTest, PositionTakenBeforeTheBytesStartsAtTheFirst) {
  DataBuffer buffer(1024, 0, 0);
  DataPosition early(&buffer);
  EXPECT_EQ(early.DebugString(), "Empty!");
  EXPECT_TRUE(early.Peek().empty());
  buffer.Append("hello", 5);
  EXPECT_EQ(early.Peek(), "hello");
  std::string s;
  EXPECT_TRUE(early.ReadToString(&s, 3));
  EXPECT_EQ(s, "hel");
  EXPECT_EQ(early.DebugString(), "[Length: 5 Real length: 1024]");
}

TEST(DataPositionTest, Varints) {
  struct Case {
    std::vector<std::string> pieces;
    int want_used32;
    uint32_t want32;
    int want_used64;
    uint64_t want64;
  };
  const Case cases[] = {
      {{"\x96\x01"}, 2, 150, 2, 150},
      {{"\x80"}, 0, 0, 0, 0},
      {{"\x80", "\x01"}, 2, 128, 2, 128},
      {{"\xff\xff", "", "\xff\xff\x0f"}, 5, 4294967295u, 5, 4294967295u},
      {{"\xff\xff\xff\xff\x10"}, 0, 0, 5, 0x10fffffffull},
      {{"\x7f", "rest"}, 1, 127, 1, 127},
      {{std::string(9, '\xff') + "\x01"}, 0, 0, 10, UINT64_MAX},
      {{std::string(9, '\xff'), "\x02"}, 0, 0, 0, 0},
      {{std::string(10, '\xff') + "\x01"}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    PieceBuffer p32(c.pieces), p64(c.pieces);
    DataPosition pos32(p32.buffer()), pos64(p64.buffer());
    uint32_t v32 = 7;
    uint64_t v64 = 7;
    EXPECT_EQ(pos32.ReadVarint32Helper(&v32), c.want_used32) << c.pieces[0];
    EXPECT_EQ(pos64.ReadVarint64Helper(&v64), c.want_used64) << c.pieces[0];
    EXPECT_EQ(v32, c.want_used32 ? c.want32 : 7);
    EXPECT_EQ(v64, c.want_used64 ? c.want64 : 7);
    EXPECT_EQ(pos32.offset(), c.want_used32);
    EXPECT_EQ(pos64.offset(), c.want_used64);
  }
  DataBuffer empty(1024, 0, 0);
  DataPosition pos(&empty);
  uint32_t v32 = 7;
  uint64_t v64 = 7;
  EXPECT_EQ(pos.ReadVarint32Helper(&v32), 0);
  EXPECT_EQ(pos.ReadVarint64Helper(&v64), 0);
  EXPECT_EQ(v32, 7);
  EXPECT_EQ(v64, 7);
}

TEST(DataPositionTest, ReadToStringGrowsTheStringGeometrically) {
  PieceBuffer pieces({std::string(20, 'a'), std::string(300, 'b')});
  DataPosition pos(pieces.buffer());

  std::string s;
  EXPECT_TRUE(pos.ReadToString(&s, 0));
  EXPECT_TRUE(s.empty());
  EXPECT_TRUE(pos.ReadToString(&s, 10));  // fits the short form
  EXPECT_EQ(s, std::string(10, 'a'));
  s.clear();
  s.shrink_to_fit();
  EXPECT_TRUE(pos.ReadToString(&s, 30));  // short form: 22 doubled
  EXPECT_EQ(s.capacity(), 44);
  EXPECT_EQ(s, std::string(10, 'a') + std::string(20, 'b'));
  EXPECT_EQ(pos.offset(), 40);

  std::string heap;
  heap.reserve(111);
  heap.assign(105, 'z');
  ASSERT_EQ(heap.capacity(), 111);
  EXPECT_TRUE(pos.ReadToString(&heap, 10));
  EXPECT_EQ(heap.capacity(), 222);

  const std::string before = heap;
  EXPECT_FALSE(pos.ReadToString(&heap, pos.Available() + 1));
  EXPECT_FALSE(pos.ReadToString(&heap, -1));
  EXPECT_EQ(heap, before);
  EXPECT_EQ(pos.offset(), 50);
}

TEST(DataPositionTest, ReadToBufferAndPeekFallback) {
  PieceBuffer pieces({"abc", "", "defg", "h"});
  DataPosition pos(pieces.buffer());
  pos.Skip(1);
  std::string scratch_string(100, 'x');
  EXPECT_STREQ(std::string(pos.PeekFallback(6, nullptr, &scratch_string), 6)
                   .c_str(),
               "bcdefg");
  char scratch[8] = {};
  EXPECT_EQ(pos.PeekFallback(7, scratch, nullptr), scratch);
  EXPECT_EQ(std::string(scratch, 7), "bcdefgh");
  EXPECT_EQ(pos.PeekFallback(8, scratch, nullptr), nullptr);
  EXPECT_EQ(pos.offset(), 1);

  char out[8] = {};
  EXPECT_FALSE(pos.ReadToBuffer(out, 8));
  EXPECT_FALSE(pos.ReadToBuffer(out, -1));
  EXPECT_EQ(pos.offset(), 1);
  EXPECT_TRUE(pos.ReadToBuffer(out, 5));
  EXPECT_EQ(std::string(out, 5), "bcdef");
  EXPECT_EQ(pos.offset(), 6);
  EXPECT_EQ(pos.Peek(), "g");
}

TEST(DataPositionTest, CopyToDataBufferSharesRunsOfThreeQuartersOfABlock) {
  for (int n : {5000, 7000}) {
    DataBuffer src(8192, 0, 0);
    const std::string data(8192, 'q');
    src.Append(data.data(), data.size());
    DataBuffer dst(1024, 0, 0);
    DataPosition pos(&src);
    EXPECT_EQ(pos.CopyTo(&dst, n), n);
    EXPECT_EQ(pos.offset(), n);
    EXPECT_EQ(dst.length(), n);
    // 6144 bytes are 75% of 8192.
    EXPECT_EQ(src.first_block()->reference.has_count(), n == 7000) << n;
  }
}

TEST(DataPositionTest, CopyToSinksThatTakeExternalMemory) {
  DataBuffer src(4096, 0, 0);
  const std::string data(4096 + 100, 'c');
  src.Append(data.data(), data.size());  // blocks of 4096 and 4096 (100)
  absl::Cord cord;
  VANTRx_CordByteSink sink(&cord);
  {
    DataPosition pos(&src);
    EXPECT_EQ(pos.CopyTo(&sink, data.size()), data.size());
  }
  EXPECT_TRUE(src.first_block()->reference.has_count());
  EXPECT_FALSE(src.last_block()->reference.has_count()) << "100 bytes copied";
  src.Clear();  // the Cord keeps the shared memory alive
  EXPECT_EQ(std::string(cord), data);

  // Below the sink's minimum: the generic copy; a plain sink always copies.
  DataBuffer small(1024, 0, 0);
  small.Append("hello", 5);
  DataPosition pos(&small);
  absl::Cord small_cord;
  VANTRx_CordByteSink small_sink(&small_cord);
  EXPECT_EQ(pos.CopyTo(&small_sink, 5), 5);
  EXPECT_EQ(std::string(small_cord), "hello");
  EXPECT_FALSE(small.first_block()->reference.has_count());
}

TEST(DataPositionTest, CopyToPastTheEndIsLogged) {
  DataBuffer src(1024, 0, 0);
  const std::string data(1000, 'd');
  src.Append(data.data(), data.size());
  absl::Cord cord;
  VANTRx_CordByteSink sink(&cord);
  absl::CaptureLogSink capture;
  DataPosition pos(&src);
  EXPECT_EQ(pos.CopyTo(&sink, 2000), 1000);
  EXPECT_THAT(capture.Messages(),
              Contains(HasSubstr("DataPosition::CopyTo() overran input")));
  EXPECT_EQ(pos.offset(), 1000);
  EXPECT_EQ(cord.size(), 1000);
}

TEST(DataPositionTest, TrackingPositionsRegisterWithTheirBuffer) {
  DataBuffer a(1024, 0, 0), b(1024, 0, 0);
  a.Append("abc", 3);
  b.Append("wxyz", 4);
  {
    TrackingDataPosition pos(&a);
    EXPECT_TRUE(pos.registered());
    EXPECT_TRUE(a.HasTrackingPositions());
    DataPosition in_b(&b);
    in_b.Skip(2);
    pos = in_b;  // moves its registration to b
    EXPECT_FALSE(a.HasTrackingPositions());
    EXPECT_TRUE(b.HasTrackingPositions());
    TrackingDataPosition copy(pos);
    TrackingDataPosition other(&a);
    other.Skip(1);
    copy.Swap(&other);
    EXPECT_EQ(copy.buffer(), &a);
    EXPECT_EQ(copy.offset(), 1);
    EXPECT_EQ(other.buffer(), &b);
    b.RemoveBefore(other);
    EXPECT_EQ(pos.offset(), 0);
    EXPECT_EQ(pos.Peek(), "yz");
    other.Clear();
    EXPECT_FALSE(other.registered());
    EXPECT_EQ(other.buffer(), nullptr);
  }
  EXPECT_FALSE(a.HasTrackingPositions());
  EXPECT_FALSE(b.HasTrackingPositions());

  // A destroyed buffer detaches the positions still registered with it.
  TrackingDataPosition survivor;
  {
    DataBuffer gone(1024, 0, 0);
    gone.Append("x", 1);
    survivor = DataPosition(&gone);
    EXPECT_TRUE(survivor.registered());
  }
  EXPECT_FALSE(survivor.registered());
  EXPECT_EQ(survivor.buffer(), nullptr);
  EXPECT_EQ(survivor.Available(), 0);
}

TEST(DataPositionTest, DeleteBlockReleasesASharedRecord) {
  DataPositionBase::DeleteBlock(nullptr);
  DataBuffer buffer(1024, 0, 0);
  const std::string data(1024, 'e');
  buffer.Append(data.data(), data.size());
  auto* alias = new DataBufferBlock;
  alias->InitAlias(buffer.first_block(), buffer.first_block()->begin, 1024);
  EXPECT_FALSE(buffer.first_block()->writable());
  buffer.Clear();  // the alias keeps the memory
  EXPECT_EQ(std::string(alias->begin, 1024), data);
  DataPositionBase::DeleteBlock(alias);
}

}  // namespace
