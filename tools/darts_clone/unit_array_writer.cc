#include "tools/darts_clone/unit_array_writer.h"

#include <algorithm>
#include <cstddef>
#include <deque>

#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"

namespace darts_clone {
namespace {

constexpr uint32_t kBlockSize = 256;
constexpr uint32_t kValueBit = 1u << 31;
constexpr uint32_t kHasLeafBit = 1u << 8;

// Places the nodes breadth first, each at the lowest free base whose
// children all fit, and keeps every base distinct so that a child's label
// identifies its parent.
class Builder {
 public:
  explicit Builder(const std::vector<KeyValue>& entries) : entries_(entries) {}

  absl::StatusOr<std::vector<uint32_t>> Build() {
    Reserve(0);
    used_[0] = true;
    // Base 0 would make the root the child of byte 0.
    base_used_[0] = true;
    first_free_ = 1;
    struct Pending {
      uint32_t pos;
      size_t begin, end, depth;
    };
    std::deque<Pending> queue;
    if (!entries_.empty()) queue.push_back({0, 0, entries_.size(), 0});
    std::vector<unsigned char> labels;
    std::vector<size_t> starts;
    while (!queue.empty()) {
      const Pending node = queue.front();
      queue.pop_front();
      // Children by label; a key ending here is the child of label 0,
      // which sorts first.
      labels.clear();
      starts.clear();
      for (size_t i = node.begin; i < node.end; ++i) {
        const std::string& key = entries_[i].key;
        const unsigned char label =
            key.size() == node.depth ? 0
                                     : static_cast<unsigned char>(key[node.depth]);
        if (labels.empty() || labels.back() != label) {
          labels.push_back(label);
          starts.push_back(i);
        }
      }
      starts.push_back(node.end);
      const absl::StatusOr<uint32_t> base = FindBase(node.pos, labels);
      if (!base.ok()) return base.status();
      base_used_[*base] = true;
      const uint32_t offset = node.pos ^ *base;
      units_[node.pos] |= EncodeOffset(offset);
      for (size_t k = 0; k < labels.size(); ++k) {
        const uint32_t child = *base ^ labels[k];
        used_[child] = true;
        if (labels[k] == 0) {
          units_[node.pos] |= kHasLeafBit;
          units_[child] = kValueBit | static_cast<uint32_t>(
                                          entries_[starts[k]].value);
        } else {
          units_[child] = labels[k];
          queue.push_back({child, starts[k], starts[k + 1], node.depth + 1});
        }
      }
      while (first_free_ < used_.size() && used_[first_free_]) ++first_free_;
    }
    FillUnused();
    return std::move(units_);
  }

 private:
  void Reserve(uint32_t pos) {
    if (pos < units_.size()) return;
    const size_t size = (pos / kBlockSize + 1) * kBlockSize;
    units_.resize(size, 0);
    used_.resize(size, false);
    base_used_.resize(size, false);
  }

  static bool Encodable(uint32_t offset) {
    return offset < (1u << 21) ||
           (offset < (1u << 29) && (offset & (kBlockSize - 1)) == 0);
  }

  static uint32_t EncodeOffset(uint32_t offset) {
    if (offset < (1u << 21)) return offset << 10;
    return (offset << 2) | (1u << 9);
  }

  absl::StatusOr<uint32_t> FindBase(uint32_t pos,
                                    const std::vector<unsigned char>& labels) {
    for (uint32_t free = first_free_;; ++free) {
      if (free >= (1u << 29)) {
        return absl::ResourceExhaustedError("darts-clone: array too large");
      }
      Reserve(free);
      if (used_[free]) continue;
      const uint32_t base = free ^ labels[0];
      Reserve(base | (kBlockSize - 1));
      if (base_used_[base] || !Encodable(pos ^ base)) continue;
      bool fits = true;
      for (size_t k = 1; k < labels.size() && fits; ++k) {
        fits = !used_[base ^ labels[k]];
      }
      if (fits) return base;
    }
  }

  // Gives every unused unit a label that no parent's child index can match:
  // the index XOR a base of its block that no node uses.
  void FillUnused() {
    for (size_t block = 0; block < units_.size(); block += kBlockSize) {
      // Each base of a block has a child in it, so a block with a free
      // unit has a spare base.
      uint32_t spare = block;
      while (spare < block + kBlockSize && base_used_[spare]) ++spare;
      if (spare == block + kBlockSize) continue;
      for (uint32_t pos = block; pos < block + kBlockSize; ++pos) {
        if (!used_[pos]) units_[pos] = pos ^ spare;
      }
    }
  }

  const std::vector<KeyValue>& entries_;
  std::vector<uint32_t> units_;
  std::vector<bool> used_;
  std::vector<bool> base_used_;
  uint32_t first_free_ = 0;
};

}  // namespace

absl::StatusOr<std::vector<uint32_t>> BuildUnitArray(
    std::vector<KeyValue> entries) {
  std::sort(entries.begin(), entries.end(),
            [](const KeyValue& a, const KeyValue& b) { return a.key < b.key; });
  for (size_t i = 0; i < entries.size(); ++i) {
    const KeyValue& entry = entries[i];
    if (entry.key.find('\0') != std::string::npos) {
      return absl::InvalidArgumentError("darts-clone: a key holds a NUL byte");
    }
    if (entry.value < 0) {
      return absl::InvalidArgumentError(
          absl::StrCat("darts-clone: negative value for key ", entry.key));
    }
    if (i > 0 && entries[i - 1].key == entry.key) {
      return absl::InvalidArgumentError(
          absl::StrCat("darts-clone: duplicate key ", entry.key));
    }
  }
  return Builder(entries).Build();
}

std::string UnitsToBytes(const std::vector<uint32_t>& units) {
  std::string bytes;
  bytes.reserve(units.size() * 4);
  for (uint32_t unit : units) {
    for (int shift = 0; shift < 32; shift += 8) {
      bytes.push_back(static_cast<char>((unit >> shift) & 0xFF));
    }
  }
  return bytes;
}

}  // namespace darts_clone
