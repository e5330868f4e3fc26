// Stored tries re-created by the class name in front of them, and the input
// engine's string utilities. The first byte picks the mode (mod 2):
// 0 the rest is a trie behind its name header, read from a heap chunk of
// exactly its bytes, and what follows the bytes it used are keys split at
// '/' to look up; 1 the rest is text for the string utilities.
//
// Properties: no read outside the chunk or the text; a refused header
// leaves the position where it was; a created trie answers lookups and
// iterations, and its stored form comes back through the factory with the
// same keys; UTF-8 steps never pass a zero byte or the end of the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/globals.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_input.h"
#include "i18n/input/engine/hmm/internal/storage/bfs_testing.h"
#include "i18n/input/engine/hmm/internal/storage/trie_factory.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"
#include "i18n/input/engine/lib/internal/string_utils.h"

namespace {

using ::i18n_input::engine::MemoryChunk;
using ::i18n_input::engine::engine_testing::ChunkOfBytes;
using ::i18n_input::engine::engine_testing::StoredBytesWithNameHeader;
using ::i18n_input::engine::hmm::bfs_testing::SearchChainOfEdges;
using ::i18n_input::engine::hmm::TrieFactory;
using ::i18n_input::engine::hmm::TrieInterface;
namespace storage_utils = ::i18n_input::engine::storage_utils;
namespace string_utils = ::i18n_input::engine::string_utils;

std::unique_ptr<TrieInterface> CreatedTrie(const std::string& bytes,
                                           uint64_t* position) {
  return storage_utils::CreateModelWithNameHeaderAligned<TrieInterface,
                                                         TrieFactory>(
      ChunkOfBytes(bytes), 8, position);
}

// Each key looked up exactly and as a prefix (a bounded number of
// completions), with the answers read back by node id.
void LookUpKeys(const TrieInterface& trie,
                const std::vector<std::string>& keys) {
  for (const TrieInterface::LookupType type :
       {TrieInterface::kExactMatch, TrieInterface::kPrefixMatch}) {
    TrieInterface::Iterator* iterator = trie.GetKeyIterator(type);
    if (iterator == nullptr) continue;
    for (const std::string& key : keys) {
      iterator->Reset();
      if (!iterator->Push(key)) continue;
      for (int steps = 0; !iterator->Done() && steps < 64; ++steps) {
        uint32_t node_id = 0;
        MemoryChunk value;
        std::string found;
        iterator->GetKey(&found);
        if (iterator->GetNodeId(&node_id)) {
          trie.GetValue(node_id, 0, &value);
          trie.GetKey(node_id, &found);
        }
        iterator->GetValue(&value);
        iterator->Next();
      }
    }
    iterator->Destroy();
  }

  TrieInterface::BFSIterator* search =
      trie.GetBFSIterator(TrieInterface::BFSIteratorOptions());
  if (search == nullptr) return;
  SearchChainOfEdges(search, keys, [](TrieInterface::BFSIterator* entry) {
    std::string key;
    MemoryChunk value;
    entry->GetKey(&key);
    entry->GetValue(&value);
  });
  search->Destroy();
}

void CheckStoredTrie(const std::string& bytes) {
  uint64_t position = 0;
  const std::unique_ptr<TrieInterface> trie = CreatedTrie(bytes, &position);
  if (trie == nullptr) {
    CHECK_EQ(position, 0u) << "a refused trie moved the position";
    return;
  }
  CHECK_LE(position, bytes.size());
  std::vector<std::string> keys;
  lw_fuzz::FuzzInput queries(
      reinterpret_cast<const uint8_t*>(bytes.data()) + position,
      bytes.size() - position);
  while (!queries.empty() && keys.size() < 8) {
    keys.emplace_back(queries.Until('/'));
  }
  LookUpKeys(*trie, keys);

  // The stored form comes back with the same keys.
  const std::string stored = StoredBytesWithNameHeader(*trie);
  CHECK(!stored.empty());
  uint64_t reloaded_position = 0;
  const std::unique_ptr<TrieInterface> reloaded =
      CreatedTrie(stored, &reloaded_position);
  CHECK(reloaded != nullptr);
  CHECK_EQ(reloaded_position, stored.size());
  CHECK_EQ(reloaded->Size(), trie->Size());
  for (const std::string& key : keys) {
    uint32_t id = 0;
    uint32_t reloaded_id = 0;
    const bool found = trie->GetNodeId(key, &id);
    CHECK_EQ(reloaded->GetNodeId(key, &reloaded_id), found);
    if (found) CHECK_EQ(reloaded_id, id);
  }
}

void CheckStringUtils(const std::string& text) {
  const char* const begin = text.c_str();
  const char* const end = begin + text.size();
  // The unbounded steps never pass the first zero byte.
  const char* const first_zero = begin + std::strlen(begin);
  for (int n : {1, 2, 7, 1000}) {
    const char* stepped = string_utils::AdvanceUTF8Characters(begin, n);
    CHECK(stepped >= begin && stepped <= first_zero);
    CHECK(string_utils::SafeAdvanceUTF8Characters(begin, n, end) <= end);
    const int index = string_utils::GetUTF8ByteIndex(text, n);
    CHECK(index >= 0 && begin + index <= first_zero);
    const absl::string_view piece = string_utils::UTF8Substring(text, n / 2, n);
    CHECK(piece.empty() ||
          (piece.data() >= begin && piece.data() + piece.size() <= end));
    std::string out;
    string_utils::GetUTF8Substring(text, n / 2, n, &out);
    CHECK_LE(out.size(), text.size());
  }
  for (const char* p = begin; p < first_zero;) {
    const char* next = string_utils::AdvanceOneUTF8Character(p);
    CHECK(next > p && next <= first_zero);
    p = next;
  }

  std::vector<absl::string_view> views;
  std::vector<std::string> pieces;
  const int count = string_utils::SplitToUTF8Chars(text, &views);
  CHECK_EQ(string_utils::SplitToUTF8Chars(text, &pieces), count);
  std::string joined;
  for (const std::string& piece : pieces) joined += piece;
  CHECK(joined == text);

  std::vector<int> code_points;
  string_utils::SplitToUnicodePoints(text, &code_points);
  string_utils::ReverseUTF8String(text);
  string_utils::GetFirstUTF8Char(text);
  string_utils::GetLastUTF8Char(text);
  string_utils::Utf8StringToChar32(text);
  string_utils::UnicodeStringToUtf8String(text);
  string_utils::ContainNonBmpUnicodes(text);
  std::string tagged = text;
  string_utils::StripWordSeparatorTags("{", "}", &tagged);
  CHECK_LE(tagged.size(), text.size());
  string_utils::IsAllAsciiChar(text);
  string_utils::IsAllPunct(text);
  string_utils::IsAllDigit(text);
  string_utils::HasDigit(text);
  string_utils::IsAllAlpha(text);
  string_utils::IsAllAlphaNum(text);
  string_utils::ContainsOnlyAlphaNumOrSpace(text);
  string_utils::ContainsAlphaNum(text);
  string_utils::HasChineseChar(text);
  for (int n = 0; n <= 3; ++n) {
    string_utils::ContainRepeatedUtf8Characters(text, n);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Unknown names and damaged tries log errors; logging would slow the run.
  static const bool quiet = [] {
    absl::SetMinLogLevel(absl::LogSeverityAtLeast::kFatal);
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    CheckStoredTrie(rest);
  } else {
    CheckStringUtils(rest);
  }
  return 0;
}
