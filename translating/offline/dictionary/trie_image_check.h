// Structural check of a marisa trie image before marisa maps it in place.
//
// marisa checks only that the sections of an image fit the buffer; the
// rank and select indexes, node counts, links and cache entries are then
// trusted, and one damaged byte sends a lookup anywhere in memory. The check
// proves what lookups and reverse lookups follow: every index matches the
// bits it indexes, every node array covers every node, every parent comes
// before its child, every link and cache entry names a node or a tail
// position that exists. Images written by marisa pass unchanged.
#ifndef TRANSLATING_OFFLINE_DICTIONARY_TRIE_IMAGE_CHECK_H_
#define TRANSLATING_OFFLINE_DICTIONARY_TRIE_IMAGE_CHECK_H_

#include <cstddef>
#include <cstdint>

#include "absl/status/status.h"

namespace translating {
namespace offline {
namespace dictionary {

// OK for an image that marisa may map and look up in; DATA_LOSS naming the
// first fault otherwise. The image must start 8-byte aligned, since marisa
// reads its 64-bit words in place.
absl::Status CheckTrieImage(const uint8_t* image, size_t size);

}  // namespace dictionary
}  // namespace offline
}  // namespace translating

#endif  // TRANSLATING_OFFLINE_DICTIONARY_TRIE_IMAGE_CHECK_H_
