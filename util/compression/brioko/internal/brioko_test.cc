#include "util/compression/brioko/internal/brioko.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "strings/bytestream.h"
#include "util/compression/brioko/internal/entropy.h"

namespace util {
namespace compression {
namespace brioko {
namespace {

using ::testing::ElementsAre;

std::string RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

// Words from a small vocabulary, like text: matches and skewed literals.
std::string TextLike(size_t n, uint32_t seed) {
  static const char* const kWords[] = {
      "the ", "file ", "system ", "of ", "a ", "compressed ", "block ",
      "and ", "to ", "name ", "inline ", "data, ", "is ", "in ", "bytes. "};
  std::mt19937 gen(seed);
  std::string s;
  while (s.size() < n) {
    if (gen() % 5 == 0) s.push_back(static_cast<char>('A' + gen() % 26));
    s += kWords[gen() % (sizeof(kWords) / sizeof(kWords[0]))];
  }
  s.resize(n);
  return s;
}

// Hands out its bytes in pieces of the given sizes, in turn.
class PiecewiseSource : public VANTRx_strings::ByteSource {
 public:
  PiecewiseSource(absl::string_view data, std::vector<size_t> pieces)
      : data_(data), pieces_(std::move(pieces)) {}
  size_t Available() const override { return data_.size(); }
  absl::string_view Peek() override {
    return data_.substr(0, std::max<size_t>(1, pieces_[turn_ % pieces_.size()]));
  }
  void Skip(size_t n) override {
    data_.remove_prefix(n);
    ++turn_;
  }

 private:
  absl::string_view data_;
  const std::vector<size_t> pieces_;
  size_t turn_ = 0;
};

// A sink with no buffers of its own: every append buffer is the caller's
// scratch.
class CollectingSink : public VANTRx_strings::ByteSink {
 public:
  void Append(const char* bytes, size_t n) override { data.append(bytes, n); }
  std::string data;
};

std::string CompressedWithBrioko(absl::string_view input) {
  Brioko brioko;
  std::string out;
  const size_t size = brioko.Compress(input, &out);
  EXPECT_EQ(size, out.size());
  EXPECT_LE(out.size(), MaxCompressedLength(input.size()));
  return out;
}

// Checks every decoding form against `input`.
void ExpectRoundTrips(const std::string& input) {
  Brioko brioko;
  const std::string compressed = CompressedWithBrioko(input);
  std::string back;
  ASSERT_TRUE(brioko.Uncompress(compressed, &back)) << input.size();
  ASSERT_EQ(back, input);

  // Stream compression, from a piecewise source, gives the same bytes.
  PiecewiseSource source(input, {1000, 7, 70000});
  CollectingSink compressed_sink;
  EXPECT_EQ(brioko.CompressStream(&source, &compressed_sink),
            compressed.size());
  EXPECT_EQ(compressed_sink.data, compressed);
  EXPECT_EQ(source.Available(), 0);

  // Stream decoding into a sink without buffers and into a string.
  PiecewiseSource pieces(compressed, {3, 1, 17, 4096});
  CollectingSink small;
  ASSERT_TRUE(brioko.UncompressStream(&pieces, &small));
  EXPECT_EQ(small.data, input);
  VANTRx_strings::ArrayByteSource whole(compressed);
  std::string direct;
  {
    VANTRx_strings::StringByteSink sink(&direct);
    ASSERT_TRUE(brioko.UncompressStream(&whole, &sink));
  }
  EXPECT_EQ(direct, input);
}

TEST(BriokoTest, RoundTrips) {
  for (const size_t n : {0, 1, 14, 15, 16, 17, 100, 201, 4096, 65535, 65536,
                         65537, 131072, 200000, 300000}) {
    SCOPED_TRACE(n);
    ExpectRoundTrips(RandomBytes(n, static_cast<uint32_t>(n)));
    ExpectRoundTrips(TextLike(n, static_cast<uint32_t>(n)));
    ExpectRoundTrips(std::string(n, 'q'));
  }
  // Long runs between matches and a skewed alphabet.
  std::string mixed = RandomBytes(100000, 3);
  for (size_t i = 0; i < mixed.size(); i += 3) mixed[i] = 'e';
  ExpectRoundTrips(mixed);
  ExpectRoundTrips(RandomBytes(70000, 4) + RandomBytes(70000, 4));
}

TEST(BriokoTest, TextCompresses) {
  const std::string text = TextLike(300000, 5);
  EXPECT_LT(CompressedWithBrioko(text).size(), text.size() / 2);
  // The same input always gives the same output, also from a fresh object.
  Brioko reused;
  std::string first;
  std::string second;
  reused.Compress(RandomBytes(1000, 6), &first);
  reused.Compress(text, &first);
  reused.Compress(text, &second);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, CompressedWithBrioko(text));
}

TEST(BriokoTest, EmptyInput) {
  EXPECT_EQ(CompressedWithBrioko(""), std::string(1, '\0'));
  Brioko brioko;
  std::string out = "stale";
  EXPECT_TRUE(brioko.Uncompress(absl::string_view("\0", 1), &out));
  EXPECT_EQ(out, "");
  for (size_t extra = 1; extra <= 9; ++extra) {
    EXPECT_FALSE(brioko.Uncompress(std::string(1 + extra, '\0'), &out))
        << extra;
  }
  VANTRx_strings::ArrayByteSource empty("");
  CollectingSink sink;
  EXPECT_EQ(brioko.CompressStream(&empty, &sink), 1);
  EXPECT_EQ(sink.data, std::string(1, '\0'));
}

TEST(BriokoTest, Lengths) {
  Brioko brioko;
  size_t n = 0;
  EXPECT_FALSE(brioko.GetUncompressedLength("", &n));
  EXPECT_FALSE(brioko.GetUncompressedLength("\x05" "abcdefgh", &n));
  EXPECT_FALSE(brioko.GetUncompressedLength("\x02\x01", &n));  // k == size
  EXPECT_TRUE(brioko.GetUncompressedLength("\x02\x01\x02", &n));
  EXPECT_EQ(n, 0x201);
  EXPECT_FALSE(brioko.GetUncompressedLength(
      absl::string_view("\x04\x00\x00\x00\x80", 5), &n));
  EXPECT_EQ(n, size_t{1} << 31);
  EXPECT_TRUE(brioko.GetUncompressedLength("\x04\xff\xff\xff\x7f", &n));

  VANTRx_strings::ArrayByteSource source("\x02\x01\x02rest");
  EXPECT_TRUE(brioko.GetUncompressedLengthStream(&source, &n));
  EXPECT_EQ(n, 0x201);
  EXPECT_EQ(source.Available(), 4);
  VANTRx_strings::ArrayByteSource cut("\x03\x01");
  EXPECT_FALSE(brioko.GetUncompressedLengthStream(&cut, &n));
  VANTRx_strings::ArrayByteSource five("\x05xxxxx");
  EXPECT_FALSE(brioko.GetUncompressedLengthStream(&five, &n));

  EXPECT_EQ(MaxCompressedLength(0), 75);
  EXPECT_EQ(MaxCompressedLength(65536), 81978 + 75);
  EXPECT_EQ(MaxCompressedLength(1), ((10 + 63) >> 3 & 0x3FFF8) + 75);
  BriokoAdaptor adaptor;
  EXPECT_EQ(adaptor.MaxCompressedLength(123456), MaxCompressedLength(123456));
}

TEST(BriokoTest, ImpossibleLengthsAreRefusedBeforeAllocating) {
  Brioko brioko;
  std::string out;
  // 2^31 - 1 bytes claimed by one byte of blocks.
  EXPECT_FALSE(brioko.Uncompress(
      absl::string_view("\x04\xff\xff\xff\x7f\x00", 6), &out));
  EXPECT_EQ(out.capacity() < 1000, true);
  VANTRx_strings::ArrayByteSource source(
      absl::string_view("\x04\xff\xff\xff\x7f\x00", 6));
  CollectingSink sink;
  EXPECT_FALSE(brioko.UncompressStream(&source, &sink));
}

TEST(LZ77Test, RunsAndCopies) {
  const auto commands_of = [](const std::string& block) {
    LZ77 lz77(block.size());
    const char* literals;
    size_t literal_count;
    const uint32_t* commands;
    size_t command_count;
    lz77.CompressFragment(block.data(), block.size(), nullptr, &literals,
                          &literal_count, &commands, &command_count);
    return std::vector<uint32_t>(commands, commands + command_count);
  };
  const auto copy = [](uint32_t distance, uint32_t length) {
    return distance | (length << 24) | kCopyFlag;
  };
  for (const size_t n : {14, 15, 16}) {
    EXPECT_THAT(commands_of(std::string(n, 'a')), ElementsAre(n));
  }
  EXPECT_THAT(commands_of(std::string(17, 'a')), ElementsAre(1, copy(1, 16)));
  EXPECT_THAT(commands_of(std::string(201, 'a')),
              ElementsAre(1, copy(1, 64), copy(1, 64), copy(1, 64),
                          copy(1, 8)));
  uint32_t commands[8];
  size_t count = 0;
  EmitCopyForTesting(300, 68, commands, &count);
  EXPECT_THAT(std::vector<uint32_t>(commands, commands + count),
              ElementsAre(copy(300, 64), copy(300, 4)));
}

TEST(BriokoTest, FewLiteralsAreStoredRaw) {
  const std::string input = RandomBytes(200, 8);
  const std::string out = CompressedWithBrioko(input);
  // Header (2), command count (2), one command word, mask 0, the bytes.
  ASSERT_EQ(out.size(), 2 + 2 + 8 + 4 + 200);
  EXPECT_EQ(out.substr(12, 4), std::string(4, '\0'));
  EXPECT_EQ(out.substr(16), input);
}

TEST(BriokoTest, ManyLiteralsOfASkewedAlphabetAreCoded) {
  std::mt19937 gen(9);
  std::string literals(3000, '\0');
  for (char& c : literals) c = static_cast<char>("etaoinshrdlu"[gen() % 12]);
  const uint32_t run = static_cast<uint32_t>(literals.size());
  char block[4096];
  const char* end =
      Entropy::Compress(literals.data(), literals.size(), &run, 1, block);
  EXPECT_NE(std::string(block + 10, 4), std::string(4, '\0'));
  EXPECT_LT(end - block, 3000 * 7 / 8);
  const std::string compressed =
      std::string("\x02\xb8\x0b", 3) + std::string(block, end - block);
  std::string back;
  Brioko brioko;
  ASSERT_TRUE(brioko.Uncompress(compressed, &back));
  EXPECT_EQ(back, literals);
}

TEST(BriokoTest, FirstBlocksDependOnTheFirstBlockAlone) {
  const std::string head = RandomBytes(65536, 10);
  std::string a = head + TextLike(5000, 11);
  std::string b = head + TextLike(5000, 12);
  const std::string first = CompressedWithBrioko(head).substr(4);
  const std::string out_a = CompressedWithBrioko(a);
  const std::string out_b = CompressedWithBrioko(b);
  EXPECT_EQ(out_a.substr(4, first.size()), first);
  EXPECT_EQ(out_b.substr(4, first.size()), first);
  EXPECT_NE(out_a, out_b);
}

// Writes hand-made blocks: fields most significant bit first into
// little-endian 64-bit words.
class BlockBuilder {
 public:
  BlockBuilder& Bits(uint64_t value, int n) {
    for (int i = n - 1; i >= 0; --i) bits_.push_back((value >> i) & 1);
    return *this;
  }
  // Ends a bit stream at a word boundary and appends it.
  BlockBuilder& EndStream() {
    while (bits_.size() % 64 != 0) bits_.push_back(0);
    for (size_t w = 0; w < bits_.size(); w += 64) {
      uint64_t word = 0;
      for (int i = 0; i < 64; ++i) word = (word << 1) | bits_[w + i];
      for (int i = 0; i < 8; ++i) out_.push_back(static_cast<char>(word >> (8 * i)));
    }
    bits_.clear();
    return *this;
  }
  BlockBuilder& Bytes(absl::string_view bytes) {
    out_.append(bytes.data(), bytes.size());
    return *this;
  }
  BlockBuilder& Count(uint16_t count) {
    out_.push_back(static_cast<char>(count));
    out_.push_back(static_cast<char>(count >> 8));
    return *this;
  }
  BlockBuilder& Mask(uint32_t mask) {
    for (int i = 3; i >= 0; --i) out_.push_back(static_cast<char>(mask >> (8 * i)));
    return *this;
  }
  // A literal run of `n` (at most 53) and a copy of type 2.
  BlockBuilder& Run(int n) { return Bits(n - 1, 8); }
  BlockBuilder& ShortCopy(int distance, int length) {
    return Bits(2, 3).Bits(length - 4, 2).Bits(distance - 1, 10);
  }
  std::string With(uint8_t header_length, uint32_t n) const {
    std::string s(1, static_cast<char>(header_length));
    for (int i = 0; i < header_length; ++i) s.push_back(static_cast<char>(n >> (8 * i)));
    return s + out_;
  }

 private:
  std::vector<int> bits_;
  std::string out_;
};

// Decodes with both decoders; they must agree.
bool DecodesTo(const std::string& compressed, std::string* out) {
  Brioko brioko;
  const bool buffer_ok = brioko.Uncompress(compressed, out);
  PiecewiseSource source(compressed, {5});
  CollectingSink sink;
  const bool stream_ok = brioko.UncompressStream(&source, &sink);
  EXPECT_EQ(buffer_ok, stream_ok);
  if (buffer_ok && stream_ok) {
    EXPECT_EQ(*out, sink.data);
  }
  return buffer_ok;
}

TEST(BriokoDecoderTest, HandMadeBlocks) {
  std::string out;
  // A run of 2 and a copy of 10 at distance 1.
  const std::string repeat = BlockBuilder()
                                 .Count(2)
                                 .Run(2)
                                 .Bits(5, 3).Bits(10 - 8, 3).Bits(0, 10)
                                 .EndStream()
                                 .Mask(0)
                                 .Bytes("xy")
                                 .With(1, 12);
  ASSERT_TRUE(DecodesTo(repeat, &out));
  EXPECT_EQ(out, "xy" + std::string(10, 'y'));

  // The 8-bit value 52 is a run of 53; 53 announces 6 more bits.
  const std::string letters(60, 'L');
  ASSERT_TRUE(DecodesTo(BlockBuilder().Count(1).Bits(52, 8).EndStream()
                            .Mask(0).Bytes(letters.substr(0, 53)).With(1, 53),
                        &out));
  EXPECT_EQ(out, letters.substr(0, 53));
  ASSERT_TRUE(DecodesTo(BlockBuilder().Count(1).Bits(53, 8).Bits(59, 6)
                            .EndStream().Mask(0).Bytes(letters).With(1, 60),
                        &out));
  EXPECT_EQ(out, letters);
}

TEST(BriokoDecoderTest, BadBlocksFail) {
  std::string out;
  // A copy reaching before the data.
  EXPECT_FALSE(DecodesTo(BlockBuilder().Count(2).Run(1).ShortCopy(2, 4)
                             .EndStream().Mask(0).Bytes("a").With(1, 5),
                         &out));
  EXPECT_FALSE(DecodesTo(BlockBuilder().Count(1).ShortCopy(1, 4)
                             .EndStream().Mask(0).With(1, 4),
                         &out));
  // Output longer or shorter than stated.
  const BlockBuilder four = BlockBuilder().Count(2).Run(1).ShortCopy(1, 4)
                                .EndStream().Mask(0).Bytes("a");
  EXPECT_TRUE(DecodesTo(four.With(1, 5), &out));
  EXPECT_FALSE(DecodesTo(four.With(1, 4), &out));
  EXPECT_FALSE(DecodesTo(four.With(1, 6), &out));
  // Literals missing from the input; no commands at all.
  EXPECT_FALSE(DecodesTo(BlockBuilder().Count(1).Run(9).EndStream().Mask(0)
                             .Bytes("abc").With(1, 9),
                         &out));
  EXPECT_FALSE(DecodesTo(BlockBuilder().Count(0).Bits(0, 64).EndStream()
                             .Mask(0).With(1, 0),
                         &out));
  // Trailing bytes after the last block.
  const std::string good = CompressedWithBrioko("hello hello hello hello");
  EXPECT_TRUE(DecodesTo(good, &out));
  EXPECT_FALSE(DecodesTo(good + "x", &out));
  EXPECT_FALSE(DecodesTo(good + std::string(12, '\0'), &out));
  // A command stream cut short.
  EXPECT_FALSE(DecodesTo(good.substr(0, good.size() - 1), &out));
}

// A code table of `marked` values in 8-value groups from 0 up, `six` of
// them with 6-bit codes, then a literal stream.
std::string CodedBlock(int marked, int six) {
  BlockBuilder block;
  block.Count(1).Run(1).EndStream();
  uint32_t mask = 0;
  std::string groups;
  for (int s = 0; s * 8 < marked; ++s) {
    mask |= 0x80000000u >> s;
    const int in_group = std::min(8, marked - 8 * s);
    groups.push_back(static_cast<char>(0xFF00 >> in_group));
  }
  std::string flags(12, '\0');
  for (int i = 0; i < six; ++i) flags[i / 8] |= static_cast<char>(0x80 >> (i % 8));
  return block.Mask(mask).Bytes(groups).Bytes(flags).Bits(0, 6).EndStream()
      .With(1, 1);
}

TEST(BriokoDecoderTest, CodeTablesMustMark96Values) {
  std::string out;
  ASSERT_TRUE(DecodesTo(CodedBlock(96, 32), &out));
  EXPECT_EQ(out, std::string(1, '\0'));  // 6-bit code 0: the smallest value
  EXPECT_FALSE(DecodesTo(CodedBlock(95, 32), &out));
  EXPECT_FALSE(DecodesTo(CodedBlock(97, 32), &out));
  EXPECT_FALSE(DecodesTo(CodedBlock(96, 31), &out));
  EXPECT_FALSE(DecodesTo(CodedBlock(96, 33), &out));
}

TEST(BriokoAdaptorTest, SharedInstance) {
  Compressor* shared = BriokoCompressor();
  EXPECT_EQ(shared, BriokoCompressor());
  const std::string text = TextLike(100000, 13);
  std::string compressed;
  shared->Compress(text, &compressed);
  EXPECT_EQ(compressed, CompressedWithBrioko(text));
  std::string back;
  ASSERT_TRUE(shared->Uncompress(compressed, &back));
  EXPECT_EQ(back, text);
  std::unique_ptr<Compressor> own(NewBriokoCompressor());
  ASSERT_TRUE(own->Uncompress(compressed, &back));
  EXPECT_EQ(back, text);
  size_t n = 0;
  ASSERT_TRUE(shared->GetUncompressedLength(compressed, &n));
  EXPECT_EQ(n, text.size());
}

}  // namespace
}  // namespace brioko
}  // namespace compression
}  // namespace util
