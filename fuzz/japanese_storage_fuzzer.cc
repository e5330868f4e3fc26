// Japanese dictionary images read in place. The first byte picks the
// reader (dictionary container, LOUDS trie, record array, embedded data
// set); the rest is its image, in a heap block of exactly its size, so a
// sanitizer build sees any read past it. Properties: container sections lie
// inside the image and write back to the same table; what opens answers
// every query inside its bytes, with and without select samples and node
// caches alike; a data set's tables point into the blob.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/string_view.h"
#include "i18n/cjk/ja/i18n_yomira/storage/louds/bit_vector_based_array.h"
#include "i18n/cjk/ja/i18n_yomira/storage/louds/louds_trie.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/dictionary_file_codec.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/embedded_data_set.h"

namespace {

using ::i18n_yomira::dictionary::DictionaryFileSection;
using ::i18n_yomira::storage::louds::BitVectorBasedArray;
using ::i18n_yomira::storage::louds::Louds;
using ::i18n_yomira::storage::louds::LoudsTrie;
using ::i18n_yomira::tokenizer::AllocatedDataSet;
using ::i18n_yomira::tokenizer::DictionaryFileCodec;
using ::i18n_yomira::tokenizer::EmbeddedDataSet;
using ::i18n_yomira::tokenizer::POSMatcher;

bool Inside(const void* p, size_t n, const char* image, size_t size) {
  const char* c = static_cast<const char*>(p);
  return c >= image && n <= size && c - image <= static_cast<ptrdiff_t>(size - n);
}

std::vector<DictionaryFileSection> CheckContainer(const char* image,
                                                  size_t size) {
  const DictionaryFileCodec codec;
  std::vector<DictionaryFileSection> sections;
  const bool ok = codec.ReadSections(image, static_cast<int32_t>(size),
                                     &sections);
  for (const DictionaryFileSection& section : sections) {
    CHECK_GT(section.len, 0);
    CHECK(Inside(section.ptr, section.len, image, size));
    CHECK_EQ(section.name.find('\0'), std::string::npos);
  }
  if (!ok) return {};
  std::ostringstream stream;
  codec.WriteSections(sections, &stream);
  const std::string written = stream.str();
  std::vector<DictionaryFileSection> reread;
  CHECK(codec.ReadSections(written.data(), written.size(), &reread));
  CHECK_EQ(reread.size(), sections.size());
  for (size_t i = 0; i < sections.size(); ++i) {
    CHECK_EQ(reread[i].name, sections[i].name);
    CHECK_EQ(absl::string_view(reread[i].ptr, reread[i].len),
             absl::string_view(sections[i].ptr, sections[i].len));
  }
  return sections;
}

void CheckRestored(absl::string_view key, const char* buffer) {
  CHECK_LE(key.size(), LoudsTrie::kMaxKeyLength);
  if (!key.empty()) {
    CHECK(key.data() >= buffer);
    CHECK(key.data() + key.size() == buffer + LoudsTrie::kMaxKeyLength);
  }
}

void CheckTrie(const char* image, size_t size) {
  LoudsTrie plain, cached;
  const bool opened = plain.Open(image, size, 0, 0, 0, 0, 0);
  CHECK_EQ(cached.Open(image, size, 4, 4, 64, 64, 4), opened);
  if (!opened) return;
  char buffer[LoudsTrie::kKeyBufferSize];
  char cached_buffer[LoudsTrie::kKeyBufferSize];
  // Walk the tree breadth-first (bounded), restoring and looking up the key
  // of every node.
  std::vector<Louds::Node> queue = {Louds::Node()};
  for (size_t next = 0; next < queue.size() && next < 2000; ++next) {
    const Louds::Node node = queue[next];
    const absl::string_view key = plain.RestoreKeyString(node, buffer);
    CheckRestored(key, buffer);
    CHECK_EQ(cached.RestoreKeyString(node, cached_buffer), key);
    const int32_t id = plain.ExactSearch(key);
    CHECK_GE(id, -1);
    CHECK_EQ(cached.ExactSearch(key), id);
    Louds::Node child = node;
    plain.louds().MoveToFirstChild(&child);
    for (int siblings = 0; plain.louds().IsEdge(child) && siblings < 300;
         ++siblings) {
      queue.push_back(child);
      Louds::MoveToNextSibling(&child);
    }
  }
  for (int32_t id = -1; id < 300; ++id) {
    const absl::string_view key = plain.RestoreKeyString(id, buffer);
    CheckRestored(key, buffer);
    CHECK_EQ(cached.RestoreKeyString(id, cached_buffer), key);
  }
  Louds::Node node;
  plain.Traverse(absl::string_view(image, std::min<size_t>(size, 8)), &node);
}

void CheckArray(const char* image, size_t size) {
  BitVectorBasedArray array;
  if (!array.Open(image, size)) return;
  for (size_t i = 0; i < 300; ++i) {
    size_t length = 7;
    const char* record = array.Get(i, &length);
    if (record == nullptr) {
      CHECK_EQ(length, 0u);
      continue;
    }
    CHECK(Inside(record, length, image, size));
  }
}

void CheckDataSet(const char* image, size_t size) {
  AllocatedDataSet allocated;
  EmbeddedDataSet data_set;
  if (!::i18n_yomira::tokenizer::DeserializeEmbeddedDataSet(
          absl::string_view(image, size), &allocated, &data_set)) {
    return;
  }
  CHECK(Inside(data_set.dictionary_data.data(),
               data_set.dictionary_data.size(), image, size));
  CHECK(Inside(data_set.connection_data.data(),
               data_set.connection_data.size(), image, size));
  for (const auto* strings :
       {&data_set.pos_strings, &data_set.kanji_number_readings}) {
    for (const char* s : *strings) {
      CHECK(Inside(s, std::strlen(s) + 1, image, size));
    }
  }
  CHECK_EQ(allocated.rule_ids.back(), 0xFFFF);
  size_t lists = 0;
  for (const POSMatcher::Range* const* list = data_set.pos_ranges;
       *list != nullptr; ++list, ++lists) {
    const POSMatcher::Range* range = *list;
    while (range->lower != 0xFFFF) ++range;
    CHECK(range < allocated.pos_ranges.data() + allocated.pos_ranges.size());
  }
  CHECK_EQ(lists + 1, allocated.pos_range_lists.size());
  for (const auto& entry : data_set.counter_suffix_pronunciation_types) {
    CHECK(Inside(entry.key.data(), entry.key.size(), image, size));
    CHECK(Inside(entry.value.data(), entry.value.size(), image, size));
  }
  // The dictionary chunk is itself a container.
  CheckContainer(data_set.dictionary_data.data(),
                 data_set.dictionary_data.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t image_size = size - 1;
  std::unique_ptr<char[]> image(new char[image_size]);
  if (image_size > 0) std::memcpy(image.get(), data + 1, image_size);
  switch (data[0] % 4) {
    case 0:
      CheckContainer(image.get(), image_size);
      break;
    case 1:
      CheckTrie(image.get(), image_size);
      break;
    case 2:
      CheckArray(image.get(), image_size);
      break;
    case 3:
      CheckDataSet(image.get(), image_size);
      break;
  }
  return 0;
}
