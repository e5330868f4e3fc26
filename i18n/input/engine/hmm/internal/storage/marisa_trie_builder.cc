#include "i18n/input/engine/hmm/internal/storage/marisa_trie_builder.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "absl/log/log.h"
#include "i18n/input/engine/hmm/internal/storage/marisa_trie.h"
#include "louds_trie/base.h"
#include "louds_trie/exception.h"
#include "louds_trie/keyset.h"
#include "louds_trie/trie.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

int MarisaConfigFlags(int32_t key_order) {
  switch (key_order) {
    case TrieBuilderInterface::kAlphabetOrder:
      return marisa_quillon::MARISA_ORDER_LABEL;
    case TrieBuilderInterface::kWeightOrder:
      return marisa_quillon::MARISA_ORDER_WEIGHT;
    default:
      return 0;
  }
}

// The library trie of the key set and its stored image; false when the
// library throws (its message is logged) or the image has another size
// than the trie announces.
bool BuildMarisaImage(marisa_quillon::Keyset* keyset, int config_flags,
                      marisa_quillon::Trie* trie, std::string* image) {
  try {
    trie->build(*keyset, config_flags);
    std::ostringstream stream;
    marisa_quillon::write(stream, *trie);
    *image = stream.str();
    if (image->size() != trie->io_size()) {
      LOG(ERROR) << "Invalid louds trie size: " << image->size()
                 << " vs. expected " << trie->io_size();
      return false;
    }
  } catch (const marisa_quillon::Exception& exception) {
    LOG(ERROR) << exception.what();
    return false;
  }
  return true;
}

}  // namespace

TrieInterface* MarisaTrieBuilder::Build(const Options& options,
                                        std::vector<Entry>* entries) {
  if (entries == nullptr || entries->empty()) return nullptr;
  if ((*entries)[0].values.size() != 1) {
    LOG(ERROR) << "Each key should contains only 1 value.";
    return nullptr;
  }
  const uint64_t value_length = (*entries)[0].values[0].GetSize();
  marisa_quillon::Keyset keyset;
  try {
    for (const Entry& entry : *entries) {
      if (entry.values.size() != 1) {
        LOG(ERROR) << "Each key should contains only 1 value.";
        return nullptr;
      }
      if (entry.values[0].GetSize() != value_length) {
        LOG(ERROR) << "Length of each value should be same.";
        return nullptr;
      }
      keyset.push_back(entry.key.data(), entry.key.size(),
                       options.key_order == kWeightOrder ? entry.weight : 1.0F);
    }
  } catch (const marisa_quillon::Exception& exception) {
    LOG(ERROR) << exception.what();
    return nullptr;
  }

  std::unique_ptr<marisa_quillon::Trie> trie(new marisa_quillon::Trie);
  std::string image_bytes;
  if (!BuildMarisaImage(&keyset, MarisaConfigFlags(options.key_order),
                        trie.get(), &image_bytes)) {
    return nullptr;
  }
  const uint64_t num_keys = trie->num_keys();
  if (num_keys < entries->size()) {
    LOG(WARNING) << "The key set may contain duplicated entries: "
                 << "input " << entries->size() << " vs. "
                 << "output " << num_keys;
  }
  MemoryChunk image;
  if (!image.Resize(image_bytes.size())) {
    LOG(ERROR) << "Failed to allocate size for the generated trie.";
    return nullptr;
  }
  if (!image_bytes.empty()) {
    std::memcpy(image.GetBasePointer(), image_bytes.data(), image_bytes.size());
  }
  MemoryChunk values;
  if (value_length > 0 && (num_keys > UINT64_MAX / value_length ||
                           !values.Resize(value_length * num_keys))) {
    LOG(ERROR) << "Failed to allocate size for the value chunk.";
    return nullptr;
  }
  char* const value_bytes = values.GetBasePointer();
  for (size_t j = 0; j < entries->size(); ++j) {
    Entry& entry = (*entries)[j];
    const uint64_t key_id = keyset[j].id();
    entry.node_id = static_cast<uint32_t>(key_id);
    if (value_length > 0) {
      std::memcpy(value_bytes + key_id * value_length,
                  entry.values[0].GetConstBasePointer(), value_length);
    }
  }
  return new MarisaTrie(image, trie.release(), values, value_length);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
