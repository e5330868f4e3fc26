#include "util/coding/huffman.h"

#include <algorithm>
#include <cstdio>
#include <queue>

#include "absl/log/check.h"
#include "util/coding/bit_encoder.h"
#include "util/coding/coder.h"
#include "util/hash/hash.h"

namespace {

constexpr uint32_t kChecksumSeed = 314159265;

uint32_t HashTo32(const unsigned char* buffer, size_t n) {
  const uint32_t hash = VANTRx_Hash32StringWithSeed(
      reinterpret_cast<const char*>(buffer), n, kChecksumSeed);
  return hash == 0xFFFFFFFF ? 0xFFFFFFFE : hash;
}

struct Node {
  int64_t weight;
  int index;  // decides ties
  std::vector<int> members;
};

// Equal weights: the higher index comes out first. (This is what makes
// {100, 1, 1, 1} with max_length 2 fail at shifts 0 to 5 and fit at 6.)
struct HeapOrder {
  bool operator()(const Node* a, const Node* b) const {
    if (a->weight != b->weight) return a->weight > b->weight;
    return a->index < b->index;
  }
};

bool BuildLengths(const std::vector<int64_t>& weights, int max_length,
                  int32_t* lengths) {
  const int n = static_cast<int>(weights.size());
  std::fill(lengths, lengths + n, 0);
  if (n == 1) {
    lengths[0] = 1;
    return true;
  }
  std::vector<Node> nodes(n);
  std::priority_queue<Node*, std::vector<Node*>, HeapOrder> heap;
  for (int i = 0; i < n; ++i) {
    nodes[i] = Node{weights[i], i, {i}};
    heap.push(&nodes[i]);
  }
  while (heap.size() > 1) {
    Node* p = heap.top();
    heap.pop();
    Node* q = heap.top();
    heap.pop();
    q->members.insert(q->members.end(), p->members.begin(), p->members.end());
    q->weight = p->weight + q->weight + 1;
    for (int member : q->members) {
      if (lengths[member] == max_length) return false;
      ++lengths[member];
    }
    heap.push(q);
  }
  return true;
}

}  // namespace

HuffmanCode* HuffmanCode::Create(const int* freqs, int N, int max_length) {
  CHECK(N >= 0);
  CHECK(max_length <= 27);
  CHECK((unsigned int)N <= (1u<<max_length));  // NOLINT: message text
  auto lengths = std::make_unique<int32_t[]>(N > 0 ? N : 1);
  std::vector<int64_t> weights(N);
  for (int shift_amount = 0;; ++shift_amount) {
    CHECK(shift_amount < 32);
    for (int i = 0; i < N; ++i) {
      weights[i] = std::max(1, freqs[i] >> shift_amount);
    }
    if (N == 0 || BuildLengths(weights, max_length, lengths.get())) break;
  }
  return new HuffmanCode(N, std::move(lengths));
}

HuffmanCode* HuffmanCode::CreateFromFreqCountPairs(const int* pairs,
                                                   int num_pairs,
                                                   int num_symbols,
                                                   int max_length) {
  std::vector<int> freqs(num_symbols, 0);
  for (int i = 0; i < num_pairs; ++i) {
    const int symbol = pairs[2 * i];
    CHECK(symbol >= 0);
    CHECK(symbol < num_symbols);
    freqs[symbol] = pairs[2 * i + 1];
  }
  for (int& freq : freqs) freq = std::max(freq, 1);
  return Create(freqs.data(), num_symbols, max_length);
}

void HuffmanCode::InitializeEncoder(TableEncoder* table) const {
  auto words = std::make_unique<uint32_t[]>(num_symbols_ > 0 ? num_symbols_ : 1);
  if (num_symbols_ == 1) {
    words[0] = static_cast<uint32_t>(lengths_[0]) << 27;
  } else if (num_symbols_ > 1) {
    std::vector<int> order(num_symbols_);
    for (int i = 0; i < num_symbols_; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
      return lengths_[a] < lengths_[b];
    });
    uint32_t base = 0;
    size_t next = 0;
    while (next < order.size() && lengths_[order[next]] < 1) ++next;
    const int longest = lengths_[order.back()];
    for (int length = 1; length <= longest; ++length) {
      size_t end = next;
      while (end < order.size() && lengths_[order[end]] == length) ++end;
      const uint32_t count = static_cast<uint32_t>(end - next);
      // The first symbol of this length gets the largest code.
      for (uint32_t k = 0; k < count; ++k) {
        const uint32_t code = 2 * base + count - 1 - k;
        words[order[next + k]] =
            static_cast<uint32_t>(length) << 27 |
            BitEncoder::ReverseBits(length, code);
      }
      base = 2 * base + count;
      next = end;
    }
  }
  table->num_symbols_ = num_symbols_;
  table->table_ = std::move(words);
}

void HuffmanCode::Save(std::vector<char>* out) const {
  const size_t max_bytes = 12 + static_cast<size_t>(num_symbols_);
  Encoder e;
  e.Ensure(max_bytes);
  e.put32(kMagicNumber);
  e.put32(static_cast<uint32_t>(num_symbols_));
  for (int i = 0; i < num_symbols_; ++i) e.put8(static_cast<uint8_t>(lengths_[i]));
  e.put32(HashTo32(reinterpret_cast<const unsigned char*>(e.base()),
                   e.length()));
  CHECK(e.length() == max_bytes);
  out->insert(out->end(), e.base(), e.base() + e.length());
}

HuffmanCode* HuffmanCode::Restore(const char* data, int size,
                                  int* bytes_used) {
  if (data == nullptr || size < 12) return nullptr;
  Decoder d(data, static_cast<size_t>(size));
  if (d.get32() != kMagicNumber) return nullptr;
  const int32_t num = static_cast<int32_t>(d.get32());
  if (num < 0 || static_cast<int64_t>(d.avail()) < int64_t{num} + 4) {
    return nullptr;
  }
  auto lengths = std::make_unique<int32_t[]>(num > 0 ? num : 1);
  for (int32_t i = 0; i < num; ++i) {
    lengths[i] = d.get8();
    if (lengths[i] > kMaxLength) return nullptr;
  }
  const uint32_t checksum = d.get32();
  if (HashTo32(reinterpret_cast<const unsigned char*>(data), 8 + num) !=
      checksum) {
    return nullptr;
  }
  *bytes_used = 12 + num;
  return new HuffmanCode(num, std::move(lengths));
}

void HuffmanCode::Dump(const char* name) const {
  printf("Table %s:\n", name);
  for (int i = 0; i < num_symbols_; ++i) {
    printf("  %3d: %2d bits\n", i, lengths_[i]);
  }
}
