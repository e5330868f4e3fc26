#include "zlibwrapper/gzipheader.h"

#include <string>

#include "gtest/gtest.h"

namespace {

// 1F 8B 08, flags, 6 bytes, then the optional parts the flags name.
std::string GzipHeaderBytes(int flags, const std::string& optional) {
  std::string header("\x1f\x8b\x08", 3);
  header += static_cast<char>(flags);
  header += std::string("\0\0\0\0\x02\xff", 6);
  return header + optional;
}

const std::string& HeaderWithEveryPart() {
  // FHCRC | FEXTRA | FNAME | FCOMMENT; extra field of 3 bytes.
  static const std::string* const header = new std::string(GzipHeaderBytes(
      0x1e, std::string("\x03\x00xyz", 5) + std::string("name\0", 5) +
                std::string("comment\0", 8) + std::string("\x12\x34", 2)));
  return *header;
}

TEST(GZipHeaderTest, ReadsHeadersWholeAndEndsAtTheirEnd) {
  struct Case {
    std::string data;
    GZipHeader::Status status;
    size_t end;  // for complete headers
  };
  const std::string plain = GzipHeaderBytes(0, "");
  const Case cases[] = {
      {plain, GZipHeader::COMPLETE_HEADER, 10},
      {plain + "body", GZipHeader::COMPLETE_HEADER, 10},
      {HeaderWithEveryPart() + "x", GZipHeader::COMPLETE_HEADER,
       HeaderWithEveryPart().size()},
      // Flags outside FHCRC|FEXTRA|FNAME|FCOMMENT are ignored.
      {GzipHeaderBytes(0xe1, ""), GZipHeader::COMPLETE_HEADER, 10},
      {plain.substr(0, 9), GZipHeader::INCOMPLETE_HEADER, 0},
      {GzipHeaderBytes(0x08, "name"), GZipHeader::INCOMPLETE_HEADER, 0},
      // The fixed part read, the name still to come.
      {GzipHeaderBytes(0x08, ""), GZipHeader::INCOMPLETE_HEADER, 0},
      {"", GZipHeader::INCOMPLETE_HEADER, 0},
      {"\x1f\x8c", GZipHeader::INVALID_HEADER, 0},
      {"x", GZipHeader::INVALID_HEADER, 0},
      {std::string("\x1f\x8b\x07", 3), GZipHeader::INVALID_HEADER, 0},
  };
  for (const Case& c : cases) {
    GZipHeader header;
    const char* end = nullptr;
    EXPECT_EQ(header.ReadMore(c.data.data(), c.data.size(), &end), c.status)
        << testing::PrintToString(c.data);
    if (c.status == GZipHeader::COMPLETE_HEADER) {
      EXPECT_EQ(end - c.data.data(), c.end);
    }
  }
}

TEST(GZipHeaderTest, ResumesAtEveryByte) {
  const std::string data = HeaderWithEveryPart() + "after";
  const size_t header_size = HeaderWithEveryPart().size();
  for (size_t cut = 0; cut < header_size; ++cut) {
    GZipHeader header;
    const char* end = nullptr;
    ASSERT_EQ(header.ReadMore(data.data(), cut, &end),
              GZipHeader::INCOMPLETE_HEADER)
        << cut;
    ASSERT_EQ(header.ReadMore(data.data() + cut, data.size() - cut, &end),
              GZipHeader::COMPLETE_HEADER)
        << cut;
    EXPECT_EQ(end - data.data(), header_size) << cut;
  }
  // One byte at a time.
  GZipHeader header;
  const char* end = nullptr;
  size_t i = 0;
  while (header.ReadMore(data.data() + i, 1, &end) ==
         GZipHeader::INCOMPLETE_HEADER) {
    ++i;
  }
  EXPECT_EQ(i + 1, header_size);
  EXPECT_EQ(end, data.data() + header_size);
}

TEST(GZipHeaderTest, ResetStartsOver) {
  GZipHeader header;
  const char* end = nullptr;
  ASSERT_EQ(header.ReadMore("\x1f", 1, &end), GZipHeader::INCOMPLETE_HEADER);
  header.Reset();
  EXPECT_EQ(header.ReadMore("\x8b", 1, &end), GZipHeader::INVALID_HEADER);
}

TEST(GZipHeaderDeathTest, NegativeLengthIsFatal) {
  GZipHeader header;
  const char* end = nullptr;
  EXPECT_DEATH(header.ReadMore("", -1, &end), "inbuf_len >= 0");
}

}  // namespace
