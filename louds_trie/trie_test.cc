#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "louds_trie/agent.h"
#include "louds_trie/base.h"
#include "louds_trie/io/writer.h"
#include "louds_trie/keyset.h"
#include "louds_trie/louds_trie_testing.h"
#include "louds_trie/scoped_ptr.h"
#include "louds_trie/trie.h"
#include "louds_trie/trie/cache.h"
#include "louds_trie/trie/config.h"
#include "louds_trie/vector/bit_vector.h"
#include "louds_trie/vector/flat_vector.h"
#include "louds_trie/vector/vector.h"

namespace marisa_quillon {
namespace {

using ::louds_trie_testing::AlignedBytes;
using ::louds_trie_testing::ImageOf;
using ::louds_trie_testing::KeyKind;
using ::louds_trie_testing::RandomKeys;
using ::louds_trie_testing::ScratchFile;
using ::louds_trie_testing::ThrownMessage;
using ::testing::EndsWith;

void BuildFrom(const std::vector<std::string>& keys, int flags, Trie* trie) {
  Keyset keyset;
  louds_trie_testing::PushKeys(keys, &keyset);
  trie->build(keyset, flags);
}

TEST(LoudsConfigTest, ParsesEachFieldWithItsDefaultAndRefusesUndefinedValues) {
  const struct {
    int flags;
    std::size_t num_tries;
    int cache_level, tail_mode, node_order;
  } kParsed[] = {
      {0, 3, 0x200, 0x1000, 0x20000},
      {0x7F | 0x80 | 0x2000 | 0x10000, 127, 0x80, 0x2000, 0x10000},
      {5 | 0x800 | 0x1000 | 0x20000, 5, 0x800, 0x1000, 0x20000},
      {0x100 | 0x400, 0, 0, 0, 0},  // two cache levels: undefined
  };
  for (const auto& c : kParsed) {
    grimoire::trie::Config config;
    if (c.num_tries == 0) {
      EXPECT_THAT(ThrownMessage([&] { config.parse(c.flags); }),
                  EndsWith(": MARISA_CODE_ERROR: undefined cache level"));
      continue;
    }
    config.parse(c.flags);
    EXPECT_EQ(config.num_tries(), c.num_tries) << c.flags;
    EXPECT_EQ(config.cache_level(), c.cache_level) << c.flags;
    EXPECT_EQ(config.tail_mode(), c.tail_mode) << c.flags;
    EXPECT_EQ(config.node_order(), c.node_order) << c.flags;
  }

  const struct {
    int flags;
    const char* message;
  } kRefused[] = {
      {0x100000, ": MARISA_CODE_ERROR: (config_flags & ~MARISA_CONFIG_MASK) != 0"},
      {-1, ": MARISA_CODE_ERROR: (config_flags & ~MARISA_CONFIG_MASK) != 0"},
      {0x30000, ": MARISA_CODE_ERROR: undefined node order"},
      {0x3000, ": MARISA_CODE_ERROR: undefined tail mode"},
      {0x180, ": MARISA_CODE_ERROR: undefined cache level"},
  };
  for (const auto& c : kRefused) {
    grimoire::trie::Config config;
    config.parse(7 | 0x2000);
    EXPECT_THAT(ThrownMessage([&] { config.parse(c.flags); }), EndsWith(c.message))
        << c.flags;
    // Nothing of a refused parse is taken.
    EXPECT_EQ(config.num_tries(), 7u);
    EXPECT_EQ(config.tail_mode(), MARISA_TAIL_BINARY);
  }

  Trie trie;
  EXPECT_THAT(ThrownMessage([&] { BuildFrom({"a"}, 0x30000, &trie); }),
              EndsWith(": MARISA_CODE_ERROR: undefined node order"));
}

TEST(LoudsTrieTest, DefaultFlagsBuildAtMostThreeLevelsTextTailWeightOrder) {
  Trie trie;
  BuildFrom(RandomKeys(5, 2000, KeyKind::kLong), 0, &trie);
  EXPECT_EQ(trie.num_tries(), 3u);
  EXPECT_EQ(trie.tail_mode(), MARISA_TAIL_TEXT);
  EXPECT_EQ(trie.node_order(), MARISA_ORDER_WEIGHT);

  // Labels of one byte leave nothing for a second level.
  BuildFrom({"a", "b"}, 0, &trie);
  EXPECT_EQ(trie.num_tries(), 1u);
}

TEST(LoudsTrieTest, TheCacheLevelDividesTheKeysIntoCacheEntries) {
  const std::vector<std::string> keys = RandomKeys(3, 50000, KeyKind::kText);
  Keyset keyset;
  louds_trie_testing::PushKeys(keys, &keyset);
  const struct {
    int flags;
    std::size_t cache_size;
  } kCases[] = {{0, 256}, {MARISA_CACHE_HUGE, 512}, {MARISA_CACHE_TINY, 256}};
  std::size_t distinct = 0;
  for (const auto& c : kCases) {
    Trie trie;
    trie.build(keyset, c.flags);
    distinct = trie.size();
    const auto levels = louds_trie_testing::DecodeImage(ImageOf(trie));
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels[0].cache.size(), c.cache_size) << c.flags;
  }
  // 256 < distinct / 128 <= 512.
  EXPECT_GT(distinct / MARISA_CACHE_HUGE, 256u);
  EXPECT_LE(distinct / MARISA_CACHE_HUGE, 512u);
}

TEST(LoudsTrieTest, AnEmptyTrieThrowsAStateErrorBeforeArgumentChecks) {
  const Trie trie;
  const std::string kState = ": MARISA_STATE_ERROR: trie_.get() == NULL";
  const std::vector<std::function<void()>> kCalls = {
      [&] { trie.num_tries(); },  [&] { trie.num_keys(); },
      [&] { trie.num_nodes(); },  [&] { trie.tail_mode(); },
      [&] { trie.node_order(); }, [&] { trie.empty(); },
      [&] { trie.size(); },       [&] { trie.total_size(); },
      [&] { trie.io_size(); },    [&] { trie.save(NULL); },
      [&] { trie.write(-1); },
  };
  for (std::size_t i = 0; i < kCalls.size(); ++i) {
    EXPECT_THAT(ThrownMessage(kCalls[i]), EndsWith(kState)) << i;
  }
  std::ostringstream out;
  EXPECT_THAT(ThrownMessage([&] { write(out, trie); }),
              EndsWith(": MARISA_STATE_ERROR: trie.trie_.get() == NULL"));
  EXPECT_THAT(ThrownMessage([&] { fwrite(NULL, trie); }),
              EndsWith(": MARISA_NULL_ERROR: file == NULL"));
  EXPECT_THAT(ThrownMessage([&] { fread(stdin, NULL); }),
              EndsWith(": MARISA_NULL_ERROR: trie == NULL"));
  EXPECT_THAT(ThrownMessage([&] { Trie().map(NULL, 1); }),
              EndsWith(": MARISA_NULL_ERROR: (ptr == NULL) && (size != 0)"));
  EXPECT_THAT(ThrownMessage([&] { Trie().read(-1); }),
              EndsWith(": MARISA_CODE_ERROR: fd == -1"));
  EXPECT_THAT(ThrownMessage([&] { Trie().mmap(NULL); }),
              EndsWith(": MARISA_NULL_ERROR: filename == NULL"));
}

TEST(LoudsTrieTest, ImagesRoundTripTheirSizesAndConfiguration) {
  const std::vector<std::string> keys = RandomKeys(9, 1500, KeyKind::kLong);
  const int kFlags[] = {0, 1, 2 | MARISA_TAIL_BINARY, 4 | MARISA_ORDER_LABEL,
                        1 | MARISA_ORDER_LABEL | MARISA_CACHE_HUGE};
  for (int flags : kFlags) {
    SCOPED_TRACE(flags);
    Trie built;
    BuildFrom(keys, flags, &built);
    const std::string image = ImageOf(built);
    EXPECT_EQ(image.size(), built.io_size());

    const AlignedBytes aligned(image);
    Trie mapped;
    mapped.map(aligned.data(), aligned.size());
    Trie read;
    std::istringstream in(image);
    in >> read;
    for (const Trie* trie : {&mapped, &read}) {
      EXPECT_EQ(trie->tail_mode(), built.tail_mode());
      EXPECT_EQ(trie->node_order(), built.node_order());
      EXPECT_EQ(trie->num_tries(), built.num_tries());
      EXPECT_EQ(trie->size(), built.size());
      EXPECT_EQ(trie->num_nodes(), built.num_nodes());
      EXPECT_EQ(trie->total_size(), built.total_size());
      EXPECT_EQ(ImageOf(*trie), image);
    }
  }
}

TEST(LoudsTrieTest, FilesAndDescriptorsCarryTheImage) {
  Trie built;
  BuildFrom(RandomKeys(4, 300, KeyKind::kText), 0, &built);
  const std::string image = ImageOf(built);
  const ScratchFile scratch("");
  const std::string path = scratch.path();

  built.save(path.c_str());
  Trie loaded, mapped;
  loaded.load(path.c_str());
  mapped.mmap(path.c_str());
  EXPECT_EQ(ImageOf(loaded), image);
  EXPECT_EQ(ImageOf(mapped), image);

  // Descriptors and FILE handles are left positioned after the trie.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  fwrite(file, built);
  std::fputs("after", file);
  std::fclose(file);
  file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  Trie from_file;
  fread(file, &from_file);
  char after[6] = {};
  EXPECT_EQ(std::fread(after, 1, 5, file), 5u);
  EXPECT_STREQ(after, "after");
  std::fclose(file);
  EXPECT_EQ(ImageOf(from_file), image);

  const int out = ::open(path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_NE(out, -1);
  built.write(out);
  ::close(out);
  const int in = ::open(path.c_str(), O_RDONLY);
  ASSERT_NE(in, -1);
  Trie from_fd;
  from_fd.read(in);
  ::close(in);
  EXPECT_EQ(ImageOf(from_fd), image);

  std::remove(path.c_str());
  EXPECT_THAT(ThrownMessage([&] { mapped.mmap(path.c_str()); }),
              EndsWith(": MARISA_IO_ERROR: ::stat(filename, &st) != 0"));
  EXPECT_EQ(ImageOf(mapped), image);  // the mapping it held stays
}

TEST(LoudsTrieTest, AChangedHeaderByteIsRefusedAndTheTrieKeepsItsContent) {
  Trie source;
  BuildFrom({"apple", "apricot", "banana"}, 0, &source);
  const std::string image = ImageOf(source);
  for (std::size_t i = 0; i < 16; ++i) {
    std::string damaged = image;
    damaged[i] = static_cast<char>(damaged[i] ^ 0x20);
    const AlignedBytes aligned(damaged);
    Trie trie;
    BuildFrom({"x"}, 0, &trie);
    EXPECT_THAT(ThrownMessage([&] { trie.map(aligned.data(), aligned.size()); }),
                EndsWith(": MARISA_FORMAT_ERROR: !test_header(ptr)"))
        << i;
    std::istringstream in(damaged);
    EXPECT_THAT(ThrownMessage([&] { in >> trie; }),
                EndsWith(": MARISA_FORMAT_ERROR: !test_header(buf)"))
        << i;
    EXPECT_EQ(trie.size(), 1u);
  }
}

TEST(LoudsTrieTest, ACutImageIsAnInputErrorAndTheTrieKeepsItsContent) {
  Trie source;
  BuildFrom(RandomKeys(6, 40, KeyKind::kShared), 3, &source);
  ASSERT_EQ(source.num_tries(), 3u);
  const std::string image = ImageOf(source);
  ASSERT_EQ(image.size() % 8, 0u);
  Trie trie;
  BuildFrom({"kept"}, 0, &trie);
  for (std::size_t size = 0; size < image.size(); size += 8) {
    const std::string cut = image.substr(0, size);
    const AlignedBytes aligned(cut);
    EXPECT_THAT(ThrownMessage([&] { trie.map(aligned.data(), aligned.size()); }),
                testing::HasSubstr(": MARISA_IO_ERROR: "))
        << size;
    std::istringstream in(cut);
    EXPECT_THAT(ThrownMessage([&] { in >> trie; }),
                testing::HasSubstr(": MARISA_IO_ERROR: "))
        << size;
    ASSERT_EQ(trie.size(), 1u);
  }
}

TEST(LoudsTrieTest, ImagesWithFlippedBytesOpenOrThrow) {
  std::mt19937 random(17);
  std::uint32_t seed = 60;
  for (KeyKind kind : {KeyKind::kText, KeyKind::kLong, KeyKind::kBinary}) {
    Trie source;
    BuildFrom(RandomKeys(seed++, 300, kind), 3, &source);
    const std::string image = ImageOf(source);
    for (int round = 0; round < 300; ++round) {
      std::string damaged = image;
      for (int flips = 1 + random() % 4; flips > 0; --flips) {
        damaged[random() % damaged.size()] ^= static_cast<char>(1 + random() % 255);
      }
      const AlignedBytes aligned(damaged);
      Trie mapped;
      Trie read;
      bool map_opened = false;
      try {
        mapped.map(aligned.data(), aligned.size());
        map_opened = true;
      } catch (const Exception&) {
      }
      try {
        std::istringstream in(damaged);
        in >> read;
      } catch (const Exception&) {
        EXPECT_FALSE(map_opened) << round;
        continue;
      }
      ASSERT_TRUE(map_opened) << round;
      EXPECT_EQ(mapped.io_size(), read.io_size());
      EXPECT_EQ(mapped.num_nodes(), read.num_nodes());
      EXPECT_EQ(mapped.size(), read.size());
      EXPECT_EQ(ImageOf(mapped).size(), mapped.io_size());
    }
  }
}

// An image whose levels each hold a root and one link child, the last one
// with the label "ab" in its tail: `num_levels` levels, as deep as a chain
// can be.
std::string ChainImage(std::size_t num_levels) {
  std::ostringstream out;
  grimoire::io::Writer writer;
  writer.open(out);
  writer.write("We love Marisa.", 16);
  std::function<void(std::size_t)> level = [&](std::size_t trie_id) {
    grimoire::vector::BitVector<64> louds, terminal_flags, link_flags;
    for (bool bit : {true, false, true, false, false, false}) louds.push_back(bit);
    louds.build(trie_id == 1, true);
    if (trie_id == 1) {
      for (bool bit : {false, true, false}) terminal_flags.push_back(bit);
      terminal_flags.build(false, true);
    }
    link_flags.push_back(false);
    link_flags.push_back(true);
    link_flags.build(false, false);
    grimoire::vector::Vector<UInt8> bases;
    bases.push_back(0);
    bases.push_back(0);
    grimoire::vector::Vector<UInt32> extra_values;
    extra_values.push_back(0);
    grimoire::vector::FlatVector<64> extras;
    extras.build(extra_values);
    grimoire::vector::Vector<char> tail;
    if (trie_id == num_levels) {
      for (char c : std::string("ab")) tail.push_back(c);
      tail.push_back('\0');
    }
    grimoire::vector::BitVector<64> end_flags;
    louds.write(writer);
    terminal_flags.write(writer);
    link_flags.write(writer);
    bases.write(writer);
    extras.write(writer);
    tail.write(writer);
    end_flags.write(writer);
    if (trie_id < num_levels) level(trie_id + 1);
    grimoire::trie::Cache unused;
    unused.set_parent(MARISA_QUILLON_UINT32_MAX);
    unused.set_child(MARISA_QUILLON_UINT32_MAX);
    grimoire::vector::Vector<grimoire::trie::Cache> cache;
    cache.push_back(unused);
    cache.write(writer);
    writer.write(UInt32{1});  // first-level nodes
    const std::size_t levels_below = num_levels - trie_id + 1;
    writer.write(static_cast<UInt32>(std::min<std::size_t>(levels_below, 127) |
                                     MARISA_TAIL_TEXT | MARISA_ORDER_WEIGHT));
  };
  level(1);
  return out.str();
}

TEST(LoudsTrieTest, AChainOfLevelsStopsAtTheDeepestABuildMakes) {
  for (std::size_t num_levels : {1, 127, 128, 2000}) {
    SCOPED_TRACE(num_levels);
    const std::string image = ChainImage(num_levels);
    const AlignedBytes aligned(image);
    Trie trie;
    const std::string message =
        ThrownMessage([&] { trie.map(aligned.data(), aligned.size()); });
    if (num_levels <= 127) {
      EXPECT_EQ(message, "no exception");
      EXPECT_EQ(trie.num_tries(), num_levels);
      EXPECT_EQ(trie.size(), 1u);
      EXPECT_EQ(trie.io_size(), image.size());
    } else {
      EXPECT_THAT(message, testing::HasSubstr(": MARISA_FORMAT_ERROR: "));
    }
  }
}

TEST(LoudsAgentTest, QueriesResetTheSearchAndPositionsRestoreIt) {
  Agent agent;
  EXPECT_FALSE(agent.has_state());
  EXPECT_EQ(agent.query().reverse_lookup_type(), MARISA_REVERSE_LOOKUP_KEY);
  EXPECT_THAT(ThrownMessage([&] { agent.state(); }),
              EndsWith(": MARISA_STATE_ERROR: state_.get() == NULL"));
  EXPECT_THAT(ThrownMessage([&] { agent.set_query(static_cast<const char*>(NULL)); }),
              EndsWith(": MARISA_NULL_ERROR: str == NULL"));
  EXPECT_THAT(ThrownMessage([&] { agent.set_query(NULL, 3); }),
              EndsWith(": MARISA_NULL_ERROR: (ptr == NULL) && (length != 0)"));

  agent.init_state();
  EXPECT_THAT(ThrownMessage([&] { agent.init_state(); }),
              EndsWith(": MARISA_STATE_ERROR: state_.get() != NULL"));
  grimoire::trie::State& state = agent.state();
  EXPECT_EQ(state.resume_child(), -1);
  EXPECT_EQ(state.wildcard(), -1);

  Agent::StateData data;
  agent.store_state(&data);
  EXPECT_EQ(data.resume_child, 4294967295u);  // "none", zero-extended

  state.set_node_id(12);
  state.set_query_pos(3);
  state.set_resume_child(40);
  state.set_status_code(grimoire::trie::MARISA_STATE_INCREMENTAL_LOOKUP);
  agent.set_query("abcd");
  // Only the status changes.
  EXPECT_EQ(state.status_code(), grimoire::trie::MARISA_STATE_READY);
  EXPECT_EQ(state.node_id(), 12u);
  EXPECT_EQ(state.query_pos(), 3u);
  EXPECT_EQ(agent.query().length(), 4u);

  agent.store_state(&data);
  Agent other;
  other.set_query("abcdef");
  other.restore_state(data);
  EXPECT_EQ(other.state().status_code(), grimoire::trie::MARISA_STATE_RESTORED);
  EXPECT_EQ(other.state().node_id(), 12u);
  EXPECT_EQ(other.state().query_pos(), 3u);
  EXPECT_EQ(other.state().resume_child(), 40);
  data.resume_child = 4294967295u;
  other.restore_state(data);
  EXPECT_EQ(other.state().resume_child(), -1);

  agent.set_query(MARISA_REVERSE_LOOKUP_EDGE);
  agent.clear();
  EXPECT_FALSE(agent.has_state());
  EXPECT_EQ(agent.query().reverse_lookup_type(), MARISA_REVERSE_LOOKUP_KEY);
  EXPECT_THAT(ThrownMessage([&] { agent.store_state(&data); }),
              EndsWith(": MARISA_STATE_ERROR: state_.get() == NULL"));
}

TEST(LoudsScopedPtrTest, ResettingToTheOwnedObjectThrowsAndKeepsIt) {
  int* const value = new int(5);
  scoped_ptr<int> owner(value);
  EXPECT_THAT(ThrownMessage([&] { owner.reset(value); }),
              EndsWith(": MARISA_RESET_ERROR: (ptr != NULL) && (ptr == ptr_)"));
  EXPECT_EQ(owner.get(), value);
  EXPECT_EQ(*owner, 5);
  owner.reset();
  EXPECT_EQ(owner.get(), nullptr);
}

}  // namespace
}  // namespace marisa_quillon
