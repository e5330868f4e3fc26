// The 16 bytes that open every trie image: "We love Marisa." and a zero.
#ifndef LOUDS_TRIE_TRIE_HEADER_H_
#define LOUDS_TRIE_TRIE_HEADER_H_

#include <cstring>

#include "louds_trie/base.h"
#include "louds_trie/io/mapper.h"
#include "louds_trie/io/reader.h"
#include "louds_trie/io/writer.h"

namespace marisa_quillon {
namespace grimoire {
namespace trie {

class Header {
 public:
  enum { HEADER_SIZE = 16 };

  void map(io::Mapper& mapper) const {
    const char* ptr;
    mapper.map(&ptr, HEADER_SIZE);
    MARISA_QUILLON_THROW_IF(!test_header(ptr), MARISA_FORMAT_ERROR);
  }
  void read(io::Reader& reader) const {
    char buf[HEADER_SIZE];
    reader.read(buf, HEADER_SIZE);
    MARISA_QUILLON_THROW_IF(!test_header(buf), MARISA_FORMAT_ERROR);
  }
  void write(io::Writer& writer) const {
    writer.write(get_header(), HEADER_SIZE);
  }

  std::size_t io_size() const { return HEADER_SIZE; }

 private:
  static const char* get_header() { return "We love Marisa."; }

  static bool test_header(const char* ptr) {
    return std::memcmp(ptr, get_header(), HEADER_SIZE) == 0;
  }
};

}  // namespace trie
}  // namespace grimoire
}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_TRIE_HEADER_H_
