#include "iobuffer/message_streams.h"

#include <climits>
#include <string>
#include <vector>

#include "absl/strings/cord.h"
#include "gtest/gtest.h"
#include "iobuffer/data_buffer.h"
#include "iobuffer/iobuffer.h"
#include "iobuffer/test_record.pb.h"
#include "strings/bytestream.h"

namespace proto2 {
namespace bridge {
namespace {

using iobuffer_testing::TestRecord;

TestRecord Record(int id, int chunk_bytes) {
  TestRecord record;
  record.set_id(id);
  record.set_name("record " + std::to_string(id));
  record.add_chunks(std::string(chunk_bytes, 'c'));
  record.mutable_child()->set_id(id + 1);
  for (uint64_t v = 1; v < (1ull << 40); v *= 7) record.add_values(v);
  return record;
}

// Appends `bytes` cut at the given offsets, one block per piece.
void AppendInPieces(DataBuffer* buffer, const std::string& bytes,
                    const std::vector<size_t>& cuts,
                    std::vector<std::string>* storage) {
  storage->reserve(cuts.size() + 1);
  size_t from = 0;
  for (size_t i = 0; i <= cuts.size(); ++i) {
    const size_t to = i < cuts.size() ? cuts[i] : bytes.size();
    storage->push_back(bytes.substr(from, to - from));
    buffer->AppendExternalMemory(storage->back(), nullptr,
                                 &DataBufferBlock::ReleaseRaw);
    from = to;
  }
}

TEST(MessageStreamsTest, EmptyBufferParsesAsEmptyInput) {
  DataBuffer buffer(1024, 0, 0);
  DataPosition pos(&buffer);
  TestRecord expected, record;
  EXPECT_EQ(ParseFromDataBuffer(&pos, &record), expected.ParseFromString(""));
  EXPECT_TRUE(ParsePartialFromDataBuffer(&pos, &record));
  EXPECT_EQ(pos.offset(), 0);
}

TEST(MessageStreamsTest, MessageOverSeveralBlocksParsesThroughTheStream) {
  const TestRecord original = Record(7, 300);
  const std::string bytes = "XX" + original.SerializeAsString();
  std::vector<std::string> storage;
  DataBuffer buffer(1024, 0, 0);
  AppendInPieces(&buffer, bytes, {5, 200}, &storage);
  DataPosition pos(&buffer);
  pos.Skip(2);
  TestRecord record;
  ASSERT_TRUE(ParseFromDataBuffer(&pos, &record));
  EXPECT_EQ(record.SerializeAsString(), original.SerializeAsString());
  EXPECT_EQ(pos.offset(), bytes.size());

  // A truncated message fails, and the position still moves past what the
  // parser read.
  DataBuffer truncated(1024, 0, 0);
  std::vector<std::string> truncated_storage;
  AppendInPieces(&truncated, bytes.substr(2, bytes.size() - 10), {7, 100},
                 &truncated_storage);
  DataPosition truncated_pos(&truncated);
  EXPECT_FALSE(ParseFromDataBuffer(&truncated_pos, &record));
  EXPECT_GT(truncated_pos.offset(), 0);
}

TEST(MessageStreamsTest, ParseFlavours) {
  const std::string first = Record(1, 10).SerializeAsString();
  const std::string second = Record(2, 10).SerializeAsString();
  DataBuffer buffer(4096, 0, 0);
  buffer.Append(first.data(), first.size());  // contiguous: parsed in place
  TestRecord record;
  DataPosition pos(&buffer);
  ASSERT_TRUE(ParseFromDataBufferWithAliasing(&pos, &record));
  EXPECT_EQ(pos.offset(), first.size());
  EXPECT_EQ(record.id(), 1);

  std::vector<std::string> storage;
  DataBuffer more(1024, 0, 0);
  AppendInPieces(&more, second, {3}, &storage);
  DataPosition more_pos(&more);
  ASSERT_TRUE(MergeFromDataBuffer(&more_pos, &record));
  EXPECT_EQ(record.id(), 2);
  EXPECT_EQ(record.chunks_size(), 2);

  TestRecord missing_id;
  missing_id.set_name("no id");
  const std::string partial = missing_id.SerializePartialAsString();
  DataBuffer partial_buffer(1024, 0, 0);
  partial_buffer.Append(partial.data(), partial.size());
  DataPosition strict(&partial_buffer), lenient(&partial_buffer);
  EXPECT_FALSE(ParseFromDataBuffer(&strict, &record));
  EXPECT_TRUE(ParsePartialFromDataBuffer(&lenient, &record));
  EXPECT_EQ(record.name(), "no id");
}

TEST(MessageStreamsTest, IOBufferRoundTrip) {
  const TestRecord original = Record(3, 5000);
  const size_t size = original.ByteSizeLong();
  IOBuffer buffer(1024, 16, 0);
  ASSERT_TRUE(OutputToIOBuffer(&buffer, original));
  EXPECT_EQ(buffer.UnreadBytes(), size);
  EXPECT_EQ(buffer.buffer()->length(), size);
  EXPECT_EQ(buffer.ToString(), original.SerializeAsString());

  TestRecord record;
  ASSERT_TRUE(ParseFromIOBuffer(&buffer, &record));
  EXPECT_EQ(record.SerializeAsString(), original.SerializeAsString());
  EXPECT_EQ(buffer.UnreadBytes(), 0);
  EXPECT_EQ(buffer.buffer()->length(), 0) << "parsed bytes released";

  TestRecord missing_id;
  ASSERT_TRUE(OutputPartialToIOBuffer(&buffer, missing_id));
  EXPECT_EQ(buffer.UnreadBytes(), 0);
  buffer.AppendRawBlock("\x08\x05garbage", 9);
  EXPECT_FALSE(ParseFromIOBuffer(&buffer, &record));
  EXPECT_EQ(buffer.UnreadBytes(), 0) << "consumed even though it failed";

  buffer.AppendRawBlock("\x08\x05", 2);
  EXPECT_TRUE(ParsePartialFromIOBuffer(&buffer, &record));
  buffer.AppendRawBlock("\x08\x06", 2);
  EXPECT_TRUE(MergeFromIOBuffer(&buffer, &record));
  EXPECT_EQ(record.id(), 6);
}

TEST(MessageStreamsTest, InputStreamCounts) {
  const std::string run(100, 'r');
  std::vector<std::string> storage;
  DataBuffer buffer(1024, 0, 0);
  AppendInPieces(&buffer, run + "tail", {100}, &storage);
  DataPosition pos(&buffer);
  {
    DataBufferInputStream stream(&pos);
    const void* data;
    int size;
    ASSERT_TRUE(stream.Next(&data, &size));
    EXPECT_EQ(size, 100);
    stream.BackUp(40);
    EXPECT_EQ(stream.ByteCount(), 60);
    EXPECT_EQ(pos.offset(), 60);
    ASSERT_TRUE(stream.Next(&data, &size));
    EXPECT_EQ(size, 40);
    EXPECT_EQ(stream.ByteCount(), 100);
    EXPECT_TRUE(stream.Skip(2));
    EXPECT_EQ(pos.offset(), 102);
    EXPECT_FALSE(stream.Skip(3));
    EXPECT_EQ(pos.offset(), buffer.length());
    EXPECT_FALSE(stream.Next(&data, &size));
    EXPECT_TRUE(stream.AllowsAliasing());
  }
  EXPECT_EQ(pos.offset(), buffer.length());
}

TEST(MessageStreamsTest, ReadCordSharesOnlyLargeReads) {
  for (int n : {511, 512}) {
    DataBuffer buffer(600, 0, 0);
    const std::string data(600, 'd');
    buffer.Append(data.data(), data.size());
    ASSERT_EQ(buffer.first_block()->capacity(), 600);
    DataPosition pos(&buffer);
    absl::Cord cord;
    {
      DataBufferInputStream stream(&pos);
      EXPECT_TRUE(stream.ReadCord(&cord, n));
      EXPECT_EQ(stream.ByteCount(), n);
    }
    EXPECT_EQ(std::string(cord), data.substr(0, n));
    EXPECT_EQ(pos.offset(), n);
    // 512 goes through the position's copy, which shares 75% of a block.
    EXPECT_EQ(buffer.first_block()->reference.has_count(), n == 512) << n;
  }

  DataBuffer buffer(1024, 0, 0);
  buffer.Append("abc", 3);
  DataPosition pos(&buffer);
  DataBufferInputStream stream(&pos);
  absl::Cord cord;
  EXPECT_FALSE(stream.ReadCord(&cord, 600));
  EXPECT_EQ(std::string(cord), "abc");
  std::string out;
  VANTRx_strings::StringByteSink sink(&out);
  EXPECT_FALSE(stream.CopyToByteSink(&sink, 1));
}

TEST(MessageStreamsTest, CopyToByteSink) {
  DataBuffer buffer(1024, 0, 0);
  buffer.Append("hello world", 11);
  DataPosition pos(&buffer);
  DataBufferInputStream stream(&pos);
  const void* data;
  int size;
  ASSERT_TRUE(stream.Next(&data, &size));
  stream.BackUp(size - 6);
  std::string out;
  VANTRx_strings::StringByteSink sink(&out);
  EXPECT_TRUE(stream.CopyToByteSink(&sink, 5));
  EXPECT_EQ(out, "world");
  EXPECT_EQ(stream.ByteCount(), 11);
}

TEST(MessageStreamsTest, OutputStream) {
  DataBuffer buffer(256, 0, 128);
  buffer.Append("pre", 3);
  DataBufferOutputStream stream(&buffer);
  void* data;
  int size;
  ASSERT_TRUE(stream.Next(&data, &size));
  EXPECT_EQ(size, 125);  // the room of the last block
  stream.BackUp(120);
  EXPECT_EQ(stream.ByteCount(), 5);
  ASSERT_TRUE(stream.Next(&data, &size));
  EXPECT_EQ(size, 120);
  EXPECT_EQ(stream.InternalGetDestinationDataBuffer(120, 0), &buffer);
  EXPECT_EQ(buffer.length(), 8);
  // A full last block: the block size doubles for the next one.
  ASSERT_TRUE(stream.Next(&data, &size));
  ASSERT_TRUE(stream.Next(&data, &size));
  EXPECT_EQ(size, 256);
  stream.BackUp(size);

  const std::string raw(65, 'r');
  EXPECT_TRUE(stream.WriteAliasedRaw(raw.data(), raw.size()));
  EXPECT_EQ(buffer.last_block()->begin, raw.data());
  EXPECT_TRUE(stream.AllowsAliasing());

  const absl::Cord small("small cord");
  const absl::Cord large(std::string(4000, 'L'));
  const int64_t before = stream.ByteCount();
  EXPECT_TRUE(stream.WriteCord(small));
  EXPECT_TRUE(stream.WriteCord(large));
  EXPECT_EQ(stream.ByteCount(), before + 10 + 4000);
  DataPosition pos(&buffer);
  pos.Skip(before + 3);
  std::string tail;
  ASSERT_TRUE(pos.ReadToString(&tail, 4010));
  EXPECT_EQ(tail, "small cord" + std::string(4000, 'L'));
}

TEST(MessageStreamsTest, RemaindersOfTwoGibibytesAreRefused) {
  static const std::string kMebibyte(1 << 20, '\0');
  DataBuffer buffer(1024, 0, 0);
  for (int i = 0; i < 2048; ++i) {
    buffer.AppendExternalMemory(kMebibyte, nullptr,
                                &DataBufferBlock::ReleaseRaw);
  }
  ASSERT_EQ(buffer.length(), int64_t{INT_MAX} + 1);
  DataPosition pos(&buffer);
  TestRecord record;
  EXPECT_FALSE(ParsePartialFromDataBuffer(&pos, &record));
  EXPECT_EQ(pos.offset(), 0);
  // One byte less is parsed (and fails at its first byte, a zero tag).
  pos.Skip(1);
  EXPECT_FALSE(ParsePartialFromDataBuffer(&pos, &record));
  EXPECT_GT(pos.offset(), 1);
}

}  // namespace
}  // namespace bridge
}  // namespace proto2
