#include "util/coding/huffman.h"

#include <memory>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/coding/bit_encoder.h"
#include "util/coding/coder.h"

namespace {

using ::testing::ElementsAre;

std::vector<int> Lengths(const HuffmanCode& code) {
  std::vector<int> lengths;
  for (int i = 0; i < code.num_symbols(); ++i) lengths.push_back(code.length(i));
  return lengths;
}

TEST(HuffmanCodeTest, LengthsAreLimited) {
  const int equal[] = {1, 1, 1, 1};
  std::unique_ptr<HuffmanCode> code(HuffmanCode::Create(equal, 4, 2));
  EXPECT_THAT(Lengths(*code), ElementsAre(2, 2, 2, 2));

  // Unlimited, the frequent symbol takes one bit.
  const int skewed[] = {100, 1, 1, 1};
  code.reset(HuffmanCode::Create(skewed, 4, 27));
  EXPECT_THAT(Lengths(*code), ElementsAre(1, 2, 3, 3));
  // Limited to two bits it fits only once the frequencies are shifted by 6.
  code.reset(HuffmanCode::Create(skewed, 4, 2));
  EXPECT_THAT(Lengths(*code), ElementsAre(2, 2, 2, 2));

  const int single[] = {5};
  code.reset(HuffmanCode::Create(single, 1, 3));
  EXPECT_THAT(Lengths(*code), ElementsAre(1));
  code.reset(HuffmanCode::CreateFromFreqCountPairs(nullptr, 0, 4, 2));
  EXPECT_THAT(Lengths(*code), ElementsAre(2, 2, 2, 2));
  const int pairs[] = {0, 50, 3, 2, 0, 100};
  code.reset(HuffmanCode::CreateFromFreqCountPairs(pairs, 3, 4, 27));
  EXPECT_EQ(code->length(0), 1);
}

TEST(HuffmanCodeTest, CanonicalCodesAreBitReversed) {
  const int freqs[] = {10, 1, 1};
  std::unique_ptr<HuffmanCode> code(HuffmanCode::Create(freqs, 3, 27));
  ASSERT_THAT(Lengths(*code), ElementsAre(1, 2, 2));
  TableEncoder table;
  code->InitializeEncoder(&table);
  ASSERT_EQ(table.num_symbols(), 3);
  EXPECT_EQ(table.entry(0), 1u << 27 | 0);
  EXPECT_EQ(table.entry(1), 2u << 27 | BitEncoder::ReverseBits(2, 3));
  EXPECT_EQ(table.entry(2), 2u << 27 | BitEncoder::ReverseBits(2, 2));
}

TEST(HuffmanCodeTest, SaveAndRestore) {
  const int freqs[] = {10, 1, 1};
  std::unique_ptr<HuffmanCode> code(HuffmanCode::Create(freqs, 3, 27));
  std::vector<char> saved = {'x'};
  code->Save(&saved);
  ASSERT_EQ(saved.size(), 16u);
  const char* data = saved.data() + 1;
  int used = -1;
  std::unique_ptr<HuffmanCode> restored(HuffmanCode::Restore(data, 15, &used));
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(used, 15);
  EXPECT_THAT(Lengths(*restored), ElementsAre(1, 2, 2));

  // Any damage before the checksum, a short buffer or a huge count: null,
  // and the bytes-used output stays as it was.
  for (int i = 0; i < 11; ++i) {
    std::vector<char> damaged(data, data + 15);
    damaged[i] ^= 0x40;
    used = -1;
    EXPECT_EQ(HuffmanCode::Restore(damaged.data(), 15, &used), nullptr) << i;
    EXPECT_EQ(used, -1);
  }
  EXPECT_EQ(HuffmanCode::Restore(data, 11, &used), nullptr);
  std::vector<char> huge(data, data + 15);
  huge[4] = huge[5] = huge[6] = '\xff';
  huge[7] = '\x7f';
  EXPECT_EQ(HuffmanCode::Restore(huge.data(), 15, &used), nullptr);
  huge[7] = '\xff';  // negative
  EXPECT_EQ(HuffmanCode::Restore(huge.data(), 15, &used), nullptr);
  EXPECT_EQ(used, -1);
}

TEST(HuffmanCodeDeathTest, TooManySymbolsForTheLength) {
  const int freqs[] = {1, 1, 1, 1};
  EXPECT_DEATH(HuffmanCode::Create(freqs, 4, 1),
               "\\(unsigned int\\)N <= \\(1u<<max_length\\)");
}

TEST(BitEncoderTest, Tables) {
  EXPECT_EQ(BitEncoder::gamma_[1], 0x01000000u);
  EXPECT_EQ(BitEncoder::gamma_[2], 3u << 24 | 1u);
  EXPECT_EQ(BitEncoder::gamma_[3], 3u << 24 | 5u);
  EXPECT_EQ(BitEncoder::gamma_[255] >> 24, 15u);
  EXPECT_EQ(BitEncoder::gamma_[0], 0u);
  EXPECT_EQ(BitEncoder::mask_[0], 0u);
  EXPECT_EQ(BitEncoder::mask_[5], 31u);
  EXPECT_EQ(BitEncoder::mask_[64], ~uint64_t{0});
  EXPECT_EQ(BitEncoder::log2_table_[0], 0);
  EXPECT_EQ(BitEncoder::log2_table_[255], 7);
  EXPECT_EQ(BitEncoder::ReverseBits(3, 0b110), 0b011u);
  EXPECT_EQ(BitEncoder::ReverseBits(0, 7), 0u);
  char text[8];
  BitEncoder::UnparseLSBFirst(text, 0b1101, 5);
  EXPECT_STREQ(text, "10110");
}

TEST(EncoderTest, OwnBufferGrowsAndCallerMemoryDoesNot) {
  Encoder grown;
  grown.Ensure(4);
  grown.put32(0x01020304);
  const size_t first_capacity = grown.length() + grown.avail();
  grown.Ensure(first_capacity);
  EXPECT_GE(grown.length() + grown.avail(), 2 * 4u);
  EXPECT_EQ(grown.base()[0], 0x04);
  grown.Resize(2);
  EXPECT_EQ(grown.length(), 2u);

  Encoder moved = std::move(grown);
  EXPECT_EQ(moved.length(), 2u);
  EXPECT_EQ(grown.length(), 0u);

  char memory[4];
  Encoder fixed(memory, sizeof(memory));
  fixed.Ensure(4);
  fixed.put32(7);
  EXPECT_DEATH(fixed.Ensure(1), "ensure_allowed\\(\\)");
}

}  // namespace
