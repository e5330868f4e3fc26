// LOUDS trie images from model files. The input, in a heap block of exactly
// its size at an 8-byte boundary, is opened in place with Trie::map and, as
// a copy, through a stream with Trie::read. Properties: every failure is a
// marisa_quillon::Exception and leaves the trie with what it held; an image
// opens by map exactly when it opens by read, and then both answer the same
// sizes, and writing gives io_size() bytes, no more than the image.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "absl/log/check.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_input.h"
#include "louds_trie/keyset.h"
#include "louds_trie/trie.h"

namespace {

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const lw_fuzz::ExactCopy image(
      absl::string_view(reinterpret_cast<const char*>(data), size));

  marisa_quillon::Trie mapped;
  OpenPrevious(&mapped);
  bool map_ok = false;
  try {
    mapped.map(image.view().data(), image.view().size());
    map_ok = true;
  } catch (const marisa_quillon::Exception&) {
  }
  const Opened by_map = Check(mapped, map_ok);
  if (map_ok) CHECK_LE(by_map.io_size, size);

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
  if (map_ok) {
    CHECK_EQ(by_map.size, by_read.size);
    CHECK_EQ(by_map.num_nodes, by_read.num_nodes);
    CHECK_EQ(by_map.io_size, by_read.io_size);
  }
  return 0;
}
