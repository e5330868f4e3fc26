#include "translating/offline/dictionary/trie_image_check.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "absl/numeric/bits.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "util/task/status_builder.h"

namespace translating {
namespace offline {
namespace dictionary {
namespace {

// The layout read here is marisa 0.2's (64-bit words): a 16-byte header,
// then one trie level after another, each
//   LOUDS bits, terminal flags, link flags   (bit vectors)
//   bases                                    (one byte per node)
//   extras                                   (packed high bits of links)
//   tail: bytes and end flags                (bit vector; empty for text)
//   [the next level, when there are links and no tail]
//   cache                                    (12-byte entries)
//   first-level node count, configuration    (32 bits each)
// A vector is a 64-bit byte count, the elements and padding to 8 bytes. A
// bit vector is 64-bit words, its bit count and count of ones (32 bits
// each), a rank index (12 bytes per 512 bits, plus one) and two select
// indexes (32-bit positions of every 512th zero or one, then the bit count).
constexpr char kTrieHeader[16] = "We love Marisa.";
constexpr int kMaxTrieLevels = 127;  // marisa builds at most this many
constexpr size_t kBitsPerRankBlock = 512;
constexpr size_t kWordsPerRankBlock = kBitsPerRankBlock / 64;
constexpr size_t kSelectSpacing = 512;
constexpr size_t kRankEntryBytes = 12;
constexpr size_t kCacheEntryBytes = 12;
constexpr uint32_t kUnusedCacheNode = 0xFFFFFFFF;
constexpr uint32_t kNoLinkExtra = 0xFFFFFF;

absl::Status Damaged(absl::string_view what) {
  return util::DataLossErrorBuilder() << "Damaged trie image: " << what << ".";
}

template <typename T>
T LoadAt(const uint8_t* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof(value));
  return value;
}

// Elements of one width, read with memcpy.
struct ArrayImage {
  const uint8_t* data = nullptr;
  size_t count = 0;
  size_t width = 1;

  template <typename T>
  T Get(size_t i) const {
    return LoadAt<T>(data + i * width);
  }
};

class ImageCursor {
 public:
  ImageCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  template <typename T>
  bool Read(T* value) {
    if (size_ - position_ < sizeof(T)) return false;
    *value = LoadAt<T>(data_ + position_);
    position_ += sizeof(T);
    return true;
  }

  bool ReadArray(size_t width, ArrayImage* array) {
    uint64_t bytes;
    if (!Read(&bytes) || bytes % width != 0) return false;
    const size_t left = size_ - position_;
    const uint64_t padding = (8 - bytes % 8) % 8;
    if (bytes > left || padding > left - bytes) return false;
    array->data = data_ + position_;
    array->count = static_cast<size_t>(bytes / width);
    array->width = width;
    position_ += static_cast<size_t>(bytes + padding);
    return true;
  }

 private:
  const uint8_t* const data_;
  const size_t size_;
  size_t position_ = 0;
};

struct BitVectorImage {
  ArrayImage words;
  uint32_t size = 0;
  uint32_t num_ones = 0;
  ArrayImage ranks;
  ArrayImage select_zeros;
  ArrayImage select_ones;

  size_t num_words() const { return (size_t{size} + 63) / 64; }
  // Word `w` with the bits past the end cleared.
  uint64_t Word(size_t w) const {
    uint64_t word = words.Get<uint64_t>(w);
    const size_t valid = std::min<size_t>(64, size - w * 64);
    if (valid < 64) word &= (uint64_t{1} << valid) - 1;
    return word;
  }
  uint64_t ZeroWord(size_t w) const {
    const size_t valid = std::min<size_t>(64, size - w * 64);
    const uint64_t mask =
        valid < 64 ? (uint64_t{1} << valid) - 1 : ~uint64_t{0};
    return ~words.Get<uint64_t>(w) & mask;
  }
  bool Bit(size_t i) const { return (words.Get<uint64_t>(i / 64) >> (i % 64)) & 1; }
  // Ones before bit `i`, from the rank index (checked before use).
  size_t Rank(size_t i) const {
    const size_t block = i / kBitsPerRankBlock;
    size_t ones = ranks.Get<uint32_t>(block);
    for (size_t w = block * kWordsPerRankBlock; w < i / 64; ++w) {
      ones += absl::popcount(words.Get<uint64_t>(w));
    }
    if (i % 64 != 0) {
      ones += absl::popcount(words.Get<uint64_t>(i / 64) &
                             ((uint64_t{1} << (i % 64)) - 1));
    }
    return ones;
  }
};

bool ReadBitVector(ImageCursor* cursor, BitVectorImage* bits) {
  return cursor->ReadArray(sizeof(uint64_t), &bits->words) &&
         cursor->Read(&bits->size) && cursor->Read(&bits->num_ones) &&
         cursor->ReadArray(kRankEntryBytes, &bits->ranks) &&
         cursor->ReadArray(sizeof(uint32_t), &bits->select_zeros) &&
         cursor->ReadArray(sizeof(uint32_t), &bits->select_ones);
}

// Position of the `n`th set bit of `word` (n < popcount).
size_t NthSetBit(uint64_t word, size_t n) {
  for (; n > 0; --n) word &= word - 1;
  return static_cast<size_t>(absl::countr_zero(word));
}

// A select index is either absent or exactly what marisa builds.
bool SelectIndexMatches(const BitVectorImage& bits, const ArrayImage& stored,
                        bool of_ones) {
  if (stored.count == 0) return true;
  size_t entry = 0;
  size_t seen = 0;
  for (size_t w = 0; w < bits.num_words(); ++w) {
    const uint64_t word = of_ones ? bits.Word(w) : bits.ZeroWord(w);
    const size_t count = absl::popcount(word);
    const size_t next = (seen + kSelectSpacing - 1) / kSelectSpacing *
                        kSelectSpacing;
    if (next < seen + count) {
      if (entry >= stored.count ||
          stored.Get<uint32_t>(entry) != w * 64 + NthSetBit(word, next - seen)) {
        return false;
      }
      ++entry;
    }
    seen += count;
  }
  return entry + 1 == stored.count && stored.Get<uint32_t>(entry) == bits.size;
}

absl::Status CheckBitVector(const BitVectorImage& bits, absl::string_view name) {
  if (bits.words.count < bits.num_words()) {
    return Damaged(absl::StrCat(name, " has fewer words than bits"));
  }
  // Vectors only read bit by bit (the tail's end flags, the terminal flags
  // of a further level) are written without indexes.
  if (bits.ranks.count == 0) {
    size_t ones = 0;
    for (size_t w = 0; w < bits.num_words(); ++w) {
      ones += absl::popcount(bits.Word(w));
    }
    if (ones != bits.num_ones || bits.select_zeros.count != 0 ||
        bits.select_ones.count != 0) {
      return Damaged(absl::StrCat(name, " has an index without ranks"));
    }
    return absl::OkStatus();
  }
  const size_t num_blocks = (size_t{bits.size} + kBitsPerRankBlock - 1) /
                            kBitsPerRankBlock;
  if (bits.ranks.count != num_blocks + 1) {
    return Damaged(absl::StrCat(name, " rank index has the wrong length"));
  }
  // Each rank entry: the ones before its block, then the ones from the block
  // start to each of its words 1..7, packed in 7, 8, 8, 9, 9, 9, 9 bits.
  static constexpr int kRelativeShift[8] = {0, 0, 7, 15, 23, 0, 9, 18};
  size_t ones = 0;
  for (size_t block = 0; block < bits.ranks.count; ++block) {
    const size_t block_ones = ones;
    uint32_t low = 0, high = 0;
    for (size_t k = 0; k < kWordsPerRankBlock; ++k) {
      if (k > 0) {
        const uint32_t relative = static_cast<uint32_t>(ones - block_ones);
        (k <= 4 ? low : high) |= relative << kRelativeShift[k];
      }
      const size_t w = block * kWordsPerRankBlock + k;
      if (w < bits.num_words()) ones += absl::popcount(bits.Word(w));
    }
    const uint8_t* entry = bits.ranks.data + block * kRankEntryBytes;
    if (LoadAt<uint32_t>(entry) != block_ones ||
        LoadAt<uint32_t>(entry + 4) != low ||
        LoadAt<uint32_t>(entry + 8) != high) {
      return Damaged(absl::StrCat(name, " rank index does not match its bits"));
    }
  }
  if (ones != bits.num_ones) {
    return Damaged(absl::StrCat(name, " count of ones does not match its bits"));
  }
  if (!SelectIndexMatches(bits, bits.select_zeros, /*of_ones=*/false) ||
      !SelectIndexMatches(bits, bits.select_ones, /*of_ones=*/true)) {
    return Damaged(absl::StrCat(name, " select index does not match its bits"));
  }
  return absl::OkStatus();
}

// marisa's packed vector of small integers.
struct PackedImage {
  ArrayImage words;
  uint32_t value_bits = 0;
  uint32_t mask = 0;
  uint64_t size = 0;

  uint32_t Get(size_t i) const {
    const size_t position = i * value_bits;
    const size_t w = position / 64;
    const size_t offset = position % 64;
    uint64_t value = words.Get<uint64_t>(w) >> offset;
    if (offset + value_bits > 64) {
      value |= words.Get<uint64_t>(w + 1) << (64 - offset);
    }
    return static_cast<uint32_t>(value) & mask;
  }
};

struct TrieLevel {
  BitVectorImage louds;
  BitVectorImage terminal_flags;
  BitVectorImage link_flags;
  ArrayImage bases;
  PackedImage extras;
  ArrayImage tail;
  BitVectorImage tail_end_flags;
  ArrayImage cache;
  size_t num_nodes = 0;
  // Links name positions in `tail` or, without a tail, nodes of the next
  // level, of which there are this many.
  size_t next_level_nodes = 0;
};

absl::Status CheckLevel(ImageCursor* cursor, int level, size_t* num_nodes);

absl::Status ReadLevel(ImageCursor* cursor, int level, TrieLevel* trie) {
  const absl::Status truncated = Damaged("a section runs past its end");
  if (!ReadBitVector(cursor, &trie->louds) ||
      !ReadBitVector(cursor, &trie->terminal_flags) ||
      !ReadBitVector(cursor, &trie->link_flags) ||
      !cursor->ReadArray(1, &trie->bases) ||
      !cursor->ReadArray(sizeof(uint64_t), &trie->extras.words) ||
      !cursor->Read(&trie->extras.value_bits) ||
      !cursor->Read(&trie->extras.mask) || !cursor->Read(&trie->extras.size) ||
      !cursor->ReadArray(1, &trie->tail) ||
      !ReadBitVector(cursor, &trie->tail_end_flags)) {
    return truncated;
  }
  if (trie->link_flags.num_ones != 0 && trie->tail.count == 0) {
    if (level + 1 >= kMaxTrieLevels) return Damaged("too many trie levels");
    // The next level's own checks must pass before its node count is used.
    if (absl::Status status =
            CheckLevel(cursor, level + 1, &trie->next_level_nodes);
        !status.ok()) {
      return status;
    }
  }
  uint32_t num_first_level_nodes, config_flags;
  if (!cursor->ReadArray(kCacheEntryBytes, &trie->cache) ||
      !cursor->Read(&num_first_level_nodes) || !cursor->Read(&config_flags)) {
    return truncated;
  }
  return absl::OkStatus();
}

// The tree: the super root "10", then for each node in breadth-first order
// a one per child and a zero. Every parent must come before its child, so
// walks towards the root end; `on_node(child, parent)` sees each node but
// the root.
template <typename OnNode>
absl::Status CheckTreeShape(const BitVectorImage& louds, OnNode on_node) {
  const size_t num_nodes = louds.num_ones;
  if (num_nodes == 0 || louds.size < 2 || !louds.Bit(0) || louds.Bit(1) ||
      louds.size - num_nodes < num_nodes + 1) {
    return Damaged("the tree is malformed");
  }
  size_t ones = 1, zeros = 1;
  for (size_t i = 2; i < louds.size; ++i) {
    if (!louds.Bit(i)) {
      ++zeros;
      continue;
    }
    // Node `ones` is a child of node `zeros - 1`.
    if (zeros > ones) return Damaged("a node comes before its parent");
    on_node(ones, zeros - 1);
    ++ones;
  }
  return absl::OkStatus();
}

absl::Status CheckLinks(const TrieLevel& trie) {
  const size_t num_links = trie.link_flags.num_ones;
  const PackedImage& extras = trie.extras;
  if (extras.value_bits > 32 ||
      extras.mask != (extras.value_bits == 32
                          ? 0xFFFFFFFFu
                          : (uint32_t{1} << extras.value_bits) - 1) ||
      extras.size != num_links ||
      (num_links > 0 &&
       (extras.words.count == 0 ||
        extras.words.count < (uint64_t{extras.value_bits} * num_links + 63) / 64))) {
    return Damaged("the link extras are malformed");
  }
  if (num_links == 0) return absl::OkStatus();
  const bool text_tail = trie.tail_end_flags.size == 0;
  if (trie.tail.count > 0) {
    if (text_tail ? trie.tail.Get<uint8_t>(trie.tail.count - 1) != 0
                  : trie.tail_end_flags.size != trie.tail.count ||
                        !trie.tail_end_flags.Bit(trie.tail.count - 1)) {
      return Damaged("the tail has an unterminated string");
    }
  }
  size_t link_rank = 0;
  for (size_t node = 0; node < trie.num_nodes; ++node) {
    if (!trie.link_flags.Bit(node)) continue;
    const size_t link = trie.bases.Get<uint8_t>(node) |
                        (size_t{extras.Get(link_rank++)} << 8);
    if (trie.tail.count > 0
            ? link >= trie.tail.count ||
                  (text_tail && trie.tail.Get<uint8_t>(link) == 0)
            : link >= trie.next_level_nodes) {
      return Damaged("a link points outside its target");
    }
  }
  return absl::OkStatus();
}

// A used cache entry must repeat its child's parent, label and link: marisa
// follows it in place of the node.
struct CacheEntry {
  uint32_t parent;
  uint32_t child;
  uint32_t label_and_extra;
};

absl::Status CheckCacheEntry(const TrieLevel& trie, const CacheEntry& entry) {
  const uint32_t child = entry.child;
  uint32_t extra = kNoLinkExtra;
  if (trie.link_flags.Bit(child)) {
    extra = trie.extras.Get(trie.link_flags.Rank(child));
  }
  const uint32_t expected = trie.bases.Get<uint8_t>(child) | (extra << 8);
  if (entry.label_and_extra != expected) {
    return Damaged("a cache entry does not match its node");
  }
  // marisa keeps 24 bits of the extra here: the link it then follows must
  // still be inside its target.
  if ((expected >> 8) != kNoLinkExtra) {
    if (trie.tail.count > 0
            ? expected >= trie.tail.count ||
                  (trie.tail_end_flags.size == 0 &&
                   trie.tail.Get<uint8_t>(expected) == 0)
            : expected >= trie.next_level_nodes) {
      return Damaged("a cache entry points outside its target");
    }
  }
  return absl::OkStatus();
}

absl::Status CheckLevel(ImageCursor* cursor, int level, size_t* num_nodes) {
  TrieLevel trie;
  if (absl::Status status = ReadLevel(cursor, level, &trie); !status.ok()) {
    return status;
  }
  for (const auto& [bits, name] :
       {std::make_pair(&trie.louds, "tree"),
        std::make_pair(&trie.terminal_flags, "terminal flags"),
        std::make_pair(&trie.link_flags, "link flags"),
        std::make_pair(&trie.tail_end_flags, "tail end flags")}) {
    if (absl::Status status = CheckBitVector(*bits, name); !status.ok()) {
      return status;
    }
  }
  // Walks towards the root select ones of the tree on every level. Only the
  // first level is walked from the root (selecting zeros of the tree) and
  // has keys (selecting ones of the terminal flags).
  // Links are counted with the rank index of the link flags.
  if (trie.louds.select_ones.count == 0 || trie.link_flags.ranks.count == 0 ||
      (level == 0 && (trie.louds.select_zeros.count == 0 ||
                      trie.terminal_flags.select_ones.count == 0))) {
    return Damaged("an index is missing");
  }
  trie.num_nodes = trie.louds.num_ones;
  if (trie.link_flags.size != trie.num_nodes ||
      trie.bases.count != trie.num_nodes) {
    return Damaged("node flags and the tree disagree in length");
  }
  // marisa writes one terminal flag more than there are nodes; a key must
  // still end on a node.
  if (level == 0 && (trie.terminal_flags.size < trie.num_nodes ||
                     trie.terminal_flags.Rank(trie.num_nodes) !=
                         trie.terminal_flags.num_ones)) {
    return Damaged("a key ends outside the tree");
  }
  if (absl::Status status = CheckLinks(trie); !status.ok()) return status;

  if (trie.cache.count == 0) return Damaged("the cache is empty");
  // Used entries by child, to meet each child's parent in one pass.
  std::vector<CacheEntry> used;
  for (size_t i = 0; i < trie.cache.count; ++i) {
    const uint8_t* bytes = trie.cache.data + i * kCacheEntryBytes;
    const CacheEntry entry = {LoadAt<uint32_t>(bytes),
                              LoadAt<uint32_t>(bytes + 4),
                              LoadAt<uint32_t>(bytes + 8)};
    if (entry.parent == kUnusedCacheNode && entry.child == kUnusedCacheNode) {
      continue;
    }
    if (entry.child == 0 || entry.child >= trie.num_nodes) {
      return Damaged("a cache entry names no node");
    }
    if (absl::Status status = CheckCacheEntry(trie, entry); !status.ok()) {
      return status;
    }
    used.push_back(entry);
  }
  std::sort(used.begin(), used.end(),
            [](const CacheEntry& a, const CacheEntry& b) {
              return a.child < b.child;
            });
  auto next_used = used.begin();
  bool cache_parents_match = true;
  if (absl::Status status = CheckTreeShape(
          trie.louds,
          [&](size_t child, size_t parent) {
            for (; next_used != used.end() && next_used->child == child;
                 ++next_used) {
              cache_parents_match &= next_used->parent == parent;
            }
          });
      !status.ok()) {
    return status;
  }
  if (!cache_parents_match) {
    return Damaged("a cache entry does not match its node");
  }
  *num_nodes = trie.num_nodes;
  return absl::OkStatus();
}

}  // namespace

absl::Status CheckTrieImage(const uint8_t* image, size_t size) {
  if (image == nullptr || reinterpret_cast<uintptr_t>(image) % 8 != 0) {
    return Damaged("the image is not 8-byte aligned");
  }
  if (size < sizeof(kTrieHeader) ||
      std::memcmp(image, kTrieHeader, sizeof(kTrieHeader)) != 0) {
    return Damaged("the header is missing");
  }
  ImageCursor cursor(image + sizeof(kTrieHeader), size - sizeof(kTrieHeader));
  size_t num_nodes;
  return CheckLevel(&cursor, /*level=*/0, &num_nodes);
}

}  // namespace dictionary
}  // namespace offline
}  // namespace translating
