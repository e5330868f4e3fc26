// One loading path for both sources: mapping uses stored parts in place,
// reading copies them. Parts that load themselves (vectors, bit vectors,
// ...) are mapped or read; single values are copied out either way.
#ifndef LOUDS_TRIE_IO_LOAD_H_
#define LOUDS_TRIE_IO_LOAD_H_

#include "louds_trie/io/mapper.h"
#include "louds_trie/io/reader.h"

namespace marisa_quillon {
namespace grimoire {
namespace io {

template <typename T>
void LoadValue(Mapper& mapper, T* value) {
  mapper.map(value);
}
template <typename T>
void LoadValue(Reader& reader, T* value) {
  reader.read(value);
}

template <typename T>
void LoadPart(Mapper& mapper, T* part) {
  part->map(mapper);
}
template <typename T>
void LoadPart(Reader& reader, T* part) {
  part->read(reader);
}

}  // namespace io
}  // namespace grimoire
}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_IO_LOAD_H_
