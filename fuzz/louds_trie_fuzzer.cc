// LOUDS trie images from model files, and breadth-first trie searches fed
// with lattice edges. The first byte picks the mode.
//
// Even: the rest is an image. In a heap block of exactly its size at an
// 8-byte boundary it is opened in place with Trie::map and, as a copy,
// through a stream with Trie::read. Properties: every failure is a
// marisa_quillon::Exception and leaves the trie with what it held; an image
// opens by map exactly when it opens by read, and then both answer the same
// sizes, and writing gives io_size() bytes, no more than the image. An
// image that opens is searched (lookups, common-prefix and predictive
// searches of keys cut from the input, reverse lookups, the traversal from
// the root), where the library may answer anything or throw its exception,
// and loaded through the MarisaTrie adapter, which loads exactly the images
// that map to their own size and lets no exception out of any lookup or
// iterator.
//
// Odd: the rest is a byte of options and then edges, each a flag byte, the
// start and end vertices (16-bit little-endian, signed), a weight byte, an
// input-length byte, a text-length byte and that many text bytes, added to
// a breadth-first search over a small double-array trie. Properties: Add
// refuses a negative start, an end not above the start and an end of
// 32,767 or more; every entry's path runs through strictly lower vertices
// and holds as many edges as the status counts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_input.h"
#include "i18n/input/engine/hmm/internal/storage/bfs_testing.h"
#include "i18n/input/engine/hmm/internal/storage/da_trie.h"
#include "i18n/input/engine/hmm/internal/storage/marisa_trie.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "louds_trie/agent.h"
#include "louds_trie/keyset.h"
#include "louds_trie/trie.h"

namespace {

using ::i18n_input::engine::MemoryChunk;
using ::i18n_input::engine::hmm::BFSIteratorInput;
using ::i18n_input::engine::hmm::DATrie;
using ::i18n_input::engine::hmm::MarisaTrie;
using ::i18n_input::engine::hmm::TrieInterface;
namespace bfs_testing = ::i18n_input::engine::hmm::bfs_testing;
namespace storage_testing = ::i18n_input::engine::hmm::storage_testing;

// A trie to open into, so that a failed open shows whether it kept this:
// a small image built once and mapped for each case.
void OpenPrevious(marisa_quillon::Trie* trie) {
  static const lw_fuzz::ExactCopy* const kPrevious = [] {
    marisa_quillon::Keyset keyset;
    keyset.push_back("previous");
    keyset.push_back("content");
    marisa_quillon::Trie built;
    built.build(keyset);
    std::ostringstream out;
    marisa_quillon::write(out, built);
    return new lw_fuzz::ExactCopy(out.str());
  }();
  trie->map(kPrevious->view().data(), kPrevious->view().size());
}

struct Opened {
  bool ok;
  std::size_t size, num_nodes, io_size;
};

Opened Check(const marisa_quillon::Trie& trie, bool ok) {
  if (!ok) {
    // The previous content stays.
    CHECK_EQ(trie.size(), 2u);
    return {false, 0, 0, 0};
  }
  Opened opened = {true, trie.size(), trie.num_nodes(), trie.io_size()};
  std::ostringstream out;
  marisa_quillon::write(out, trie);
  CHECK_EQ(out.str().size(), opened.io_size);
  return opened;
}

// Up to 16 keys cut from the image: its labels are among its bytes.
std::vector<std::string> KeysFrom(absl::string_view image) {
  std::vector<std::string> keys = {""};
  for (size_t i = 0; i < 16 && !image.empty(); ++i) {
    const size_t start = (i * 37 + 16) % image.size();
    const size_t length = static_cast<uint8_t>(image[start]) % 12;
    keys.push_back(std::string(image.substr(start + 1, length)));
  }
  return keys;
}

// Runs the search; the library's own exception is an answer too.
template <typename Search>
void Searching(const Search& search) {
  try {
    search();
  } catch (const marisa_quillon::Exception&) {
  }
}

void SearchImage(const marisa_quillon::Trie& trie,
                 const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    marisa_quillon::Agent agent;
    Searching([&] {
      agent.set_query(key.data(), key.size());
      trie.lookup(agent);
    });
    Searching([&] {
      agent.set_query(key.data(), key.size());
      while (trie.common_prefix_search(agent)) {
      }
    });
    Searching([&] {
      agent.set_query(key.data(), key.size());
      while (trie.predictive_search(agent)) {
      }
    });
  }
  const std::size_t ids = trie.size() < 64 ? trie.size() : 64;
  for (std::size_t id = 0; id < ids; ++id) {
    marisa_quillon::Agent agent;
    Searching([&] {
      agent.set_query(id);
      trie.reverse_lookup(agent);
    });
  }
  marisa_quillon::Agent root;
  Searching([&] {
    root.set_query(static_cast<std::size_t>(0));
    while (trie.traverse_by_node_id(root)) {
    }
  });
}

// The adapter's stored form around the image, with a one-byte value per
// key when the key count is known.
std::string AdapterBytes(absl::string_view image, uint64_t num_keys) {
  const uint64_t image_length = image.size();
  const uint64_t value_length = 1;
  std::string bytes(16, '\0');
  std::memcpy(&bytes[0], &image_length, 8);
  std::memcpy(&bytes[8], &value_length, 8);
  bytes.append(image.data(), image.size());
  bytes.resize((bytes.size() + 7) / 8 * 8, '\0');
  bytes.append(num_keys, 'v');
  return bytes;
}

void UseAdapter(const MarisaTrie& trie, const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    uint32_t node_id = 0;
    std::string text;
    if (trie.GetNodeId(key, &node_id)) trie.GetKey(node_id, &text);
    MemoryChunk value;
    trie.GetValue(node_id, 0, &value);
    for (TrieInterface::LookupType type :
         {TrieInterface::kExactMatch, TrieInterface::kPrefixMatch}) {
      TrieInterface::Iterator* iterator = trie.GetKeyIterator(type);
      CHECK(iterator != nullptr);
      iterator->Push(key.substr(0, key.size() / 2));
      iterator->Push(key.substr(key.size() / 2));
      for (int n = 0; !iterator->Done() && n < 256; ++n) {
        iterator->GetKey(&text);
        iterator->Next();
      }
      iterator->Destroy();
    }
  }
  for (TrieInterface::LookupType type :
       {TrieInterface::kExactMatch, TrieInterface::kPrefixMatch}) {
    TrieInterface::BFSIteratorOptions options;
    options.lookup_type = type;
    options.wildcard = keys.size() > 1 && !keys[1].empty()
                           ? static_cast<uint8_t>(keys[1][0])
                           : -1;
    bfs_testing::BFSIteratorPtr iterator(trie.GetBFSIterator(options));
    CHECK(iterator != nullptr);
    for (size_t i = 0; i < keys.size() && i < 8; ++i) {
      iterator->Add(bfs_testing::Edge(static_cast<int>(i / 2),
                                      static_cast<int>(i / 2 + 1), keys[i]));
      bfs_testing::EntriesAt(iterator.get(), static_cast<int>(i / 2 + 1));
    }
  }
  std::vector<std::string> labels;
  std::vector<uint32_t> children;
  for (uint32_t node = 0; node < 32; ++node) {
    trie.GetChildrenByTraversableNodeId(node, &labels, &children);
    trie.GetKeyByTraversableNodeId(node, nullptr);
    trie.GetIncomeEdgeByTraversableNodeId(node, nullptr);
    trie.GetNodeIdByTraversableNodeId(node, nullptr);
  }
}

void FuzzImage(absl::string_view input) {
  const lw_fuzz::ExactCopy image(input);

  marisa_quillon::Trie mapped;
  OpenPrevious(&mapped);
  bool map_ok = false;
  try {
    mapped.map(image.view().data(), image.view().size());
    map_ok = true;
  } catch (const marisa_quillon::Exception&) {
  }
  const Opened by_map = Check(mapped, map_ok);
  if (map_ok) CHECK_LE(by_map.io_size, input.size());

  marisa_quillon::Trie read;
  OpenPrevious(&read);
  bool read_ok = false;
  try {
    std::istringstream in(std::string(image.view()));
    marisa_quillon::read(in, &read);
    read_ok = true;
  } catch (const marisa_quillon::Exception&) {
  }
  const Opened by_read = Check(read, read_ok);

  CHECK_EQ(map_ok, read_ok);
  if (!map_ok) return;
  CHECK_EQ(by_map.size, by_read.size);
  CHECK_EQ(by_map.num_nodes, by_read.num_nodes);
  CHECK_EQ(by_map.io_size, by_read.io_size);

  const std::vector<std::string> keys = KeysFrom(input);
  SearchImage(mapped, keys);

  MarisaTrie adapter;
  const std::string stored = AdapterBytes(input, by_map.size);
  const uint64_t used = adapter.Load(storage_testing::ChunkOfBytes(stored));
  CHECK_EQ(used != 0, by_map.io_size == input.size());
  if (used != 0) {
    CHECK_EQ(adapter.Size(), by_map.size);
    UseAdapter(adapter, keys);
  }
}

// Keys over a..d with the wildcard byte '?'.
const DATrie& SmallTrie() {
  static const DATrie* const kTrie = [] {
    DATrie* trie = new DATrie;
    CHECK(trie->Initialize({'a', 'b', 'c', 'd'}, '?'));
    for (const char* key :
         {"a", "ab", "abc", "abd", "b", "bad", "c", "cab", "cabd", "dd"}) {
      CHECK(trie->AddKeyValue(key, 1, nullptr, nullptr));
    }
    return trie;
  }();
  return *kTrie;
}

int16_t Vertex(lw_fuzz::FuzzInput* input) {
  const uint16_t low = input->Byte();
  return static_cast<int16_t>(low | (uint16_t{input->Byte()} << 8));
}

void FuzzSearch(lw_fuzz::FuzzInput* input) {
  const uint8_t choice = input->Byte();
  TrieInterface::BFSIteratorOptions options;
  options.allow_epsilon = choice & 1;
  options.allow_duplicate = choice & 2;
  options.lookup_type =
      (choice & 4) ? TrieInterface::kPrefixMatch : TrieInterface::kExactMatch;
  options.min_prefix_match_input_count = (choice >> 3) & 3;
  options.no_restart_on_continuation = choice & 32;
  if (choice & 64) options.wildcard = '?';
  bfs_testing::BFSIteratorPtr iterator(SmallTrie().GetBFSIterator(options));
  CHECK(iterator != nullptr);
  bfs_testing::RecordingPruner pruner(-20);
  if (choice & 128) iterator->SetPruner(&pruner);

  std::vector<std::string> texts;
  while (!input->empty()) {
    const uint8_t flags = input->Byte();
    BFSIteratorInput edge;
    edge.start_vertex = Vertex(input);
    edge.end_vertex = Vertex(input);
    edge.weight = static_cast<int8_t>(input->Byte()) / 4.0f;
    edge.input_length = static_cast<int8_t>(input->Byte());
    edge.edge_index = flags >> 5;
    edge.can_start_word = flags & 1;
    edge.can_append = flags & 2;
    edge.can_continue = flags & 4;
    edge.property_bits = flags;
    std::string text;
    for (uint32_t n = input->Below(8); n > 0; --n) {
      text.push_back(static_cast<char>(input->Byte()));
    }
    edge.query = text;
    if (flags & 8) iterator->SetSeparator(edge.start_vertex);
    if (flags & 16) iterator->ResetFrom(edge.end_vertex);

    const bool added = iterator->Add(edge);
    if (edge.start_vertex < 0 || edge.end_vertex <= edge.start_vertex ||
        edge.end_vertex >= 32767) {
      CHECK(!added) << edge.start_vertex << " " << edge.end_vertex;
      continue;
    }
    for (iterator->PrepareEntries(edge.end_vertex); !iterator->Done();
         iterator->Next()) {
      uint32_t status_id = 0;
      CHECK(iterator->GetStatusId(&status_id));
      CHECK_EQ(static_cast<int>(status_id & 0xFFFF), edge.end_vertex);
      std::string key;
      CHECK(iterator->GetKey(&key));
      std::vector<::i18n_input::engine::lib::lattice::EdgeStub> path;
      CHECK(iterator->GetReversedLatticeEdgePath(status_id, &path));
      CHECK(!path.empty());
      CHECK_EQ(path[0].vertex, edge.end_vertex);
      for (size_t i = 1; i < path.size(); ++i) {
        CHECK_LT(path[i].vertex, path[i - 1].vertex);
      }
      CHECK_EQ(path.size() % 256, iterator->GetInputEdgeCount(status_id));
      ::i18n_input::engine::lib::lattice::Range range;
      CHECK(iterator->GetPathRange(status_id, &range));
      CHECK_LT(range.start, range.end);
      CHECK_EQ(range.end, edge.end_vertex);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput input(data, size);
  if ((input.Byte() & 1) == 0) {
    FuzzImage(input.TakeRest());
  } else {
    FuzzSearch(&input);
  }
  return 0;
}
