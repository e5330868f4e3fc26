#include "nlp/kelp/components/common/mobile/data_store.h"

#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/kelp/components/common/mobile/memory_image_reader.h"
#include "nlp/kelp/components/common/mobile/writer/memory_image_writer.h"

namespace nlp_kelp::mobile {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using writer::SerializeDeterministically;
using writer::WriteMemoryImage;

MemoryImageHeader Header(int alignment) {
  MemoryImageHeader header;
  header.set_alignment(alignment);
  return header;
}

uint64_t OffsetInImage(const DataBlobView& view, const std::string& image) {
  return static_cast<const char*>(view.data()) - image.data();
}

// Every view a reader serves lies inside its block.
void ExpectNoViews(const GeneralMemoryImageReader& reader) {
  EXPECT_FALSE(reader.is_valid());
  EXPECT_EQ(reader.num_data_blobs(), 0);
  EXPECT_EQ(reader.trimmed_proto_view().data(), nullptr);
}

TEST(MemoryImageReaderTest, RefusesBlocksWithoutSignature) {
  const std::string image = WriteMemoryImage(Header(8), "", {});
  struct Case {
    const char* name;
    const void* start;
    uint64_t size;
  } cases[] = {{"24 bytes", image.data(), 24}, {"null", nullptr, 100}};
  for (const Case& c : cases) {
    absl::CaptureLogSink capture;
    GeneralMemoryImageReader reader(c.start, c.size);
    ExpectNoViews(reader);
    EXPECT_THAT(capture.Messages(),
                ElementsAre("Not enough bytes to check signature"))
        << c.name;
  }

  std::string changed = image;
  changed[7] = '?';
  absl::CaptureLogSink capture;
  GeneralMemoryImageReader reader(changed.data(), changed.size());
  ExpectNoViews(reader);
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Different signature: actual \"Memory ?mage "
                          "$5%1#o3-1x32\" != expected \"Memory image "
                          "$5%1#o3-1x32\""));
}

TEST(MemoryImageReaderTest, RefusesBrokenHeaders) {
  std::string image = WriteMemoryImage(Header(8), "trimmed", {"blob"});
  std::string long_header = image;
  long_header[25] = 100;  // The header's length, little-endian.
  {
    absl::CaptureLogSink capture;
    GeneralMemoryImageReader reader(long_header.data(), long_header.size());
    ExpectNoViews(reader);
    const uint64_t left = image.size() - 29;
    EXPECT_THAT(capture.Messages(),
                ElementsAre(absl::StrCat("Not enough bytes: ", left,
                                         " available < 100 required "),
                            "Unable to read header_proto_str"));
  }
  {
    MemoryImageHeader big_endian = Header(8);
    big_endian.set_is_little_endian(false);
    const std::string big = WriteMemoryImage(big_endian, "", {"blob"});
    absl::CaptureLogSink capture;
    GeneralMemoryImageReader reader(big.data(), big.size());
    ExpectNoViews(reader);
    EXPECT_THAT(capture.Messages(),
                ElementsAre("Memory image is big endian. Local system is "
                            "different and we don't currently support "
                            "conversion between the two."));
  }
  {
    // Cut inside the trimmed proto's length.
    absl::CaptureLogSink capture;
    GeneralMemoryImageReader reader(image.data(), 29 + image[25] + 2);
    ExpectNoViews(reader);
    EXPECT_THAT(capture.Messages(),
                ElementsAre("Not enough bytes: available 2 < required 4",
                            "Unable to read string size",
                            "Unable to read trimmed proto binary "
                            "serialization"));
  }
}

TEST(MemoryImageReaderTest, AlignsBlobsFromTheImageStart) {
  // A 6-byte header and a 6-byte trimmed proto end at pos 45.
  for (const int alignment : {8, 1}) {
    const std::string image =
        WriteMemoryImage(Header(alignment), "abcdef", {"12345"});
    GeneralMemoryImageReader reader(image.data(), image.size());
    ASSERT_TRUE(reader.is_valid());
    EXPECT_EQ(OffsetInImage(reader.trimmed_proto_view(), image) + 6, 45u);
    ASSERT_EQ(reader.num_data_blobs(), 1);
    const DataBlobView blob = reader.data_blob_view(0);
    EXPECT_EQ(OffsetInImage(blob, image), alignment == 8 ? 48u : 45u);
    EXPECT_EQ(absl::string_view(static_cast<const char*>(blob.data()),
                                blob.size()),
              "12345");
  }
}

TEST(MemoryImageReaderTest, RefusesBlobsOutsideTheBlock) {
  // A 10-byte header and a 2-byte trimmed proto: blobs at 48 and 56.
  const std::string image = WriteMemoryImage(Header(8), "ab", {"12345", "678"});
  ASSERT_EQ(image.size(), 59u);
  {
    GeneralMemoryImageReader reader(image.data(), image.size());
    ASSERT_TRUE(reader.is_valid());
    EXPECT_EQ(OffsetInImage(reader.data_blob_view(1), image), 56u);
  }
  absl::CaptureLogSink capture;
  GeneralMemoryImageReader reader(image.data(), 58);
  ExpectNoViews(reader);
  EXPECT_THAT(capture.Messages(), ElementsAre("Not enough bytes for blob #i1"));
  capture.Clear();
  EXPECT_EQ(reader.data_blob_view(0).data(), nullptr);
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Blob index 0 outside range [0, 0); will return "
                          "empty data chunk"));

  // Padding that runs past the end, and an alignment that cannot be met.
  capture.Clear();
  GeneralMemoryImageReader short_padding(image.data(), 46);
  ExpectNoViews(short_padding);
  const std::string unaligned = WriteMemoryImage(Header(0), "ab", {"1"});
  GeneralMemoryImageReader zero_alignment(unaligned.data(), unaligned.size());
  ExpectNoViews(zero_alignment);
  EXPECT_THAT(capture.Messages(), ElementsAre("Unable to align for blob #i0",
                                              "Unable to align for blob #i0"));
}

TEST(MemoryImageReaderTest, AcceptsEmptyBlobsAndTrailingBytes) {
  const std::string no_blobs = WriteMemoryImage(Header(8), "", {}) + "junk";
  EXPECT_TRUE(GeneralMemoryImageReader(no_blobs.data(), no_blobs.size())
                  .is_valid());
  const std::string empty_blob = WriteMemoryImage(Header(8), "", {""});
  GeneralMemoryImageReader reader(empty_blob.data(), empty_blob.size());
  ASSERT_TRUE(reader.is_valid());
  EXPECT_EQ(reader.data_blob_view(0).size(), 0u);
}

std::string Store(const memory_image::DataStoreProto& proto,
                  const std::vector<std::string>& blobs) {
  return WriteMemoryImage(Header(8), SerializeDeterministically(proto), blobs);
}

TEST(DataStoreTest, ServesBlobEntriesInPlace) {
  memory_image::DataStoreProto proto;
  (*proto.mutable_entries())["net"].set_blob_index(0);
  (*proto.mutable_entries())["inline"].set_inline_bytes("abc");
  (*proto.mutable_entries())["before"].set_blob_index(-1);
  (*proto.mutable_entries())["after"].set_blob_index(1);
  (*proto.mutable_entries())["none"];
  const std::string image = Store(proto, {"weights"});
  memory_image::DataStore store(image);
  ASSERT_TRUE(store.is_valid());
  const DataBlobView net = store.GetData("net");
  EXPECT_EQ(OffsetInImage(net, image) + net.size(), image.size());
  EXPECT_EQ(net.size(), 7u);

  absl::CaptureLogSink capture;
  for (const char* key : {"k", "inline", "none", "before", "after"}) {
    EXPECT_EQ(store.GetData(key).data(), nullptr) << key;
  }
  EXPECT_THAT(
      capture.Messages(),
      ElementsAre("Unknown key: k; will return empty data chunk",
                  "DataStoreEntryBytes with no blob_index; will return empty "
                  "data chunk.",
                  "DataStoreEntryBytes with no blob_index; will return empty "
                  "data chunk.",
                  "Blob index -1 outside range [0, 1); will return empty "
                  "data chunk",
                  "Blob index 1 outside range [0, 1); will return empty "
                  "data chunk"));
}

TEST(DataStoreTest, UnparsableTrimmedProtoMakesTheStoreInvalid) {
  const std::string image =
      WriteMemoryImage(Header(8), "\x0a\x05" "ab", {"weights"});
  absl::CaptureLogSink capture;
  memory_image::DataStore store(image);
  EXPECT_FALSE(store.is_valid());
  EXPECT_EQ(store.GetData("net").data(), nullptr);
  const std::vector<absl::CaptureLogSink::Line> lines = capture.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].severity, absl::LogSeverity::kInfo);
  EXPECT_EQ(lines[0].message, "Unable to parse the trimmed proto");
  EXPECT_EQ(lines[1].message, "Unable to successfully initialize DataStore.");
  EXPECT_EQ(lines[2].message,
            "DataStore::GetData(net) called on invalid DataStore; will "
            "return empty data chunk");
}

TEST(DataStoreTest, WriterSortsEntriesByKey) {
  memory_image::DataStoreProto forward, backward;
  for (const char* key : {"a", "b", "c"}) {
    (*forward.mutable_entries())[key].set_blob_index(0);
  }
  for (const char* key : {"c", "b", "a"}) {
    (*backward.mutable_entries())[key].set_blob_index(0);
  }
  EXPECT_EQ(SerializeDeterministically(forward),
            SerializeDeterministically(backward));
  const std::string image =
      writer::WriteDataStore({{"b", "2"}, {"a", "1"}}, 4);
  memory_image::DataStore store(image);
  EXPECT_EQ(static_cast<const char*>(store.GetData("b").data())[0], '2');
  EXPECT_EQ((static_cast<const char*>(store.GetData("a").data()) -
             image.data()) % 4, 0);
}

}  // namespace
}  // namespace nlp_kelp::mobile
