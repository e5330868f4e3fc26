#include "util/random/mt_random.h"

#include <unistd.h>

#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

// Answers scripted 32-bit draws, so the derived draws can be checked.
class ScriptedRandom : public RandomBase {
 public:
  explicit ScriptedRandom(std::vector<uint32_t> draws)
      : draws_(draws.begin(), draws.end()) {}
  std::unique_ptr<RandomBase> Clone() const override { return nullptr; }
  uint8_t Rand8() override { return static_cast<uint8_t>(Rand32()); }
  uint16_t Rand16() override { return static_cast<uint16_t>(Rand32()); }
  uint32_t Rand32() override {
    ++taken_;
    const uint32_t r = draws_.front();
    draws_.pop_front();
    return r;
  }
  uint64_t Rand64() override {
    const uint64_t high = Rand32();
    return high << 32 | Rand32();
  }
  int taken() const { return taken_; }

 private:
  std::deque<uint32_t> draws_;
  int taken_ = 0;
};

// The reference single-word seeding (multiplier 1812433253) as a raw state.
std::vector<uint32_t> ReferenceState(uint32_t seed) {
  std::vector<uint32_t> state(MTRandom::kMTNumWords);
  state[0] = seed;
  for (int i = 1; i < MTRandom::kMTNumWords; ++i) {
    state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + i;
  }
  return state;
}

TEST(MTRandomTest, SeedingRulesGiveTheirKnownFirstDraws) {
  MTRandom single(5489);
  EXPECT_EQ(single.Rand32(), 458668616u);

  // The reference init_by_array output.
  const uint32_t key[] = {0x123, 0x234, 0x345, 0x456};
  MTRandom by_array(1);
  by_array.InitArray(key, 4);
  EXPECT_THAT((std::vector<uint32_t>{by_array.Rand32(), by_array.Rand32(),
                                     by_array.Rand32(), by_array.Rand32(),
                                     by_array.Rand32()}),
              testing::ElementsAre(1067595299u, 955945823u, 477289528u,
                                   4107218783u, 4228976476u));

  // A raw state seeded the reference way runs like std::mt19937, across
  // several regenerations.
  const std::vector<uint32_t> state = ReferenceState(5489);
  MTRandom raw(state.data(), static_cast<int>(state.size()));
  std::mt19937 reference(5489);
  EXPECT_EQ(raw.Rand32(), 3499211612u);
  reference();
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(raw.Rand32(), reference()) << i;
}

TEST(MTRandomTest, SeedTextPacksIntoLittleEndianWords) {
  MTRandom text("abcde");
  const uint32_t words[] = {0x64636261, 0x00000065};
  MTRandom packed(1);
  packed.InitArray(words, 2);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(text.Rand32(), packed.Rand32());
}

TEST(MTRandomTest, ByteDrawsHandOutOneWordLeastSignificantFirst) {
  MTRandom bytes(42), words(42);
  const uint32_t first = words.Rand32();
  const uint32_t second = words.Rand32();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes.Rand8(), (first >> (8 * i)) & 0xFF);
  EXPECT_EQ(bytes.Rand8(), second & 0xFF);

  // A 32-bit draw between byte draws leaves the byte sequence alone.
  MTRandom mixed(7), plain(7), reference(7);
  const uint32_t w0 = reference.Rand32();
  const uint32_t w1 = reference.Rand32();
  EXPECT_EQ(mixed.Rand8(), w0 & 0xFF);
  EXPECT_EQ(mixed.Rand32(), w1);
  EXPECT_EQ(mixed.Rand8(), (w0 >> 8) & 0xFF);

  EXPECT_EQ(plain.Rand16(), ((w0 & 0xFF) << 8) | ((w0 >> 8) & 0xFF));
  MTRandom wide(7);
  EXPECT_EQ(wide.Rand64(), uint64_t{w0} << 32 | w1);
}

TEST(MTRandomTest, ZeroRangesAnswerZeroAfterOneDraw) {
  MTRandom a(9), b(9);
  EXPECT_EQ(a.UnbiasedUniform(0), 0);
  EXPECT_EQ(a.Uniform(0), 0);
  EXPECT_EQ(a.UnbiasedUniform64(0), 0u);
  b.Rand32();
  b.Rand32();
  b.Rand64();
  EXPECT_EQ(a.Rand32(), b.Rand32());
}

TEST(MTRandomTest, CopiesContinueTheSequence) {
  MTRandom original(11);
  original.Rand8();
  original.Rand32();
  std::unique_ptr<RandomBase> clone = original.Clone();
  MTRandom copy(original.context());
  for (int i = 0; i < 700; ++i) {
    const uint8_t byte = original.Rand8();
    ASSERT_EQ(clone->Rand8(), byte);
    ASSERT_EQ(copy.Rand8(), byte);
  }
  original.Reset(11);
  MTRandom fresh(11);
  EXPECT_EQ(original.Rand32(), fresh.Rand32());
}

TEST(RandomBaseTest, DerivedDrawsFollowTheirRules) {
  // (2^32 - 1) mod 3 = 0: draw 0 is rejected, the next one is taken.
  ScriptedRandom unbiased({0, 7});
  EXPECT_EQ(unbiased.UnbiasedUniform(3), 1);
  EXPECT_EQ(unbiased.taken(), 2);
  ScriptedRandom power({0xFFFFFFFF});
  EXPECT_EQ(power.UnbiasedUniform(8), 7);
  ScriptedRandom modulo({10});
  EXPECT_EQ(modulo.Uniform(4), 2);

  ScriptedRandom floats({0x7FFFFF, 0xFFFFF, 0xFFFFFFFF, 0, 0});
  EXPECT_EQ(floats.RandFloat(), 1.0f - 0x1p-23f);
  EXPECT_EQ(floats.RandDouble(), 1.0 - 0x1p-52);
  EXPECT_EQ(floats.RandDouble(), 0.0);

  MTRandom text(3), bytes(3);
  const std::string drawn = text.RandString(5);
  ASSERT_EQ(drawn.size(), 5u);
  for (char c : drawn) EXPECT_EQ(static_cast<uint8_t>(c), bytes.Rand8());

  MTRandom exponential(4);
  for (int i = 0; i < 100; ++i) EXPECT_GE(exponential.RandExponential(), 0.0);
}

TEST(RandomBaseTest, WeakSeedFillsWhatFits) {
  uint8_t buffer[128];
  EXPECT_EQ(RandomBase::WeakSeed(buffer, 1), 1);   // time only
  EXPECT_EQ(RandomBase::WeakSeed(buffer, 2), 2);   // counter only
  EXPECT_EQ(RandomBase::WeakSeed(buffer, 14), 14);  // counter, cycles, time
  char host[128] = {};
  ASSERT_EQ(gethostname(host, sizeof(host)), 0);
  EXPECT_EQ(RandomBase::WeakSeed(buffer, 128), 18 + static_cast<int>(strlen(host)));
  EXPECT_EQ(std::memcmp(buffer + 18, host, strlen(host)), 0);

  // The counter makes consecutive seeds differ.
  EXPECT_NE(RandomBase::WeakSeed(2), RandomBase::WeakSeed(2));
  EXPECT_NE(RandomBase::WeakSeed32(), RandomBase::WeakSeed32());
  MTRandom a, b;
  EXPECT_NE(a.Rand64(), b.Rand64());
}

TEST(MTRandomDeathTest, BadSeedsStop) {
  EXPECT_DEATH(MTRandom(absl::string_view("")),
               "seed_str.length\\(\\) > 0 : MTRandom can not be initialized "
               "with an empty string");
  const std::vector<uint32_t> words(623);
  EXPECT_DEATH(MTRandom(words.data(), 623),
               "num_words == kMTNumWords : MTRandom must be initialized with "
               "a buffer of size 624");
  MTRandom r(1);
  EXPECT_DEATH(r.InitRaw(words.data(), 623), "InitRaw num_words mismatch.");
  EXPECT_DEATH(r.InitArray(words.data(), 0), "seed_length > 0");
  EXPECT_DEATH(r.UnbiasedUniform(-1), "0 <= n");
  EXPECT_DEATH(r.RandString(-1), "desired_len >= 0");
}

}  // namespace
