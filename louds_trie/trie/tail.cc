#include "louds_trie/trie/tail.h"

#include "louds_trie/io/load.h"
#include "louds_trie/trie/sort.h"

namespace marisa_quillon {
namespace grimoire {
namespace trie {

Tail::Tail() : buf_(), end_flags_() {}

void Tail::build(vector::Vector<Entry>& entries,
                 vector::Vector<UInt32>* offsets, TailMode mode) {
  MARISA_QUILLON_THROW_IF(offsets == NULL, MARISA_NULL_ERROR);

  switch (mode) {
    case MARISA_TAIL_TEXT:
      for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        for (std::size_t j = 0; j < entry.length(); ++j) {
          if (entry[j] == '\0') {
            mode = MARISA_TAIL_BINARY;
            break;
          }
        }
        if (mode == MARISA_TAIL_BINARY) break;
      }
      break;
    case MARISA_TAIL_BINARY:
      break;
    default:
      MARISA_QUILLON_THROW(MARISA_CODE_ERROR, "undefined tail mode");
  }

  Tail temp;
  temp.build_(entries, offsets, mode);
  swap(temp);
}

void Tail::map(io::Mapper& mapper) {
  Tail temp;
  temp.load_(mapper);
  swap(temp);
}

void Tail::read(io::Reader& reader) {
  Tail temp;
  temp.load_(reader);
  swap(temp);
}

void Tail::write(io::Writer& writer) const {
  buf_.write(writer);
  end_flags_.write(writer);
}

void Tail::clear() { Tail().swap(*this); }

void Tail::swap(Tail& rhs) {
  buf_.swap(rhs.buf_);
  end_flags_.swap(rhs.end_flags_);
}

void Tail::build_(vector::Vector<Entry>& entries,
                  vector::Vector<UInt32>* offsets, TailMode mode) {
  for (std::size_t i = 0; i < entries.size(); ++i) entries[i].set_id(i);
  // Sorted by their bytes read from the end, a label that is a suffix of
  // another comes right before it.
  algorithm::sort(entries.begin(), entries.end());

  vector::Vector<UInt32> temp_offsets;
  temp_offsets.resize(entries.size(), 0);

  const Entry dummy;
  const Entry* last = &dummy;
  for (std::size_t i = entries.size(); i > 0; --i) {
    const Entry& current = entries[i - 1];
    MARISA_QUILLON_THROW_IF(current.length() == 0, MARISA_RANGE_ERROR);
    std::size_t match = 0;
    while ((match < current.length()) && (match < last->length()) &&
           ((*last)[match] == current[match])) {
      ++match;
    }
    if ((match == current.length()) && (last->length() != 0)) {
      temp_offsets[current.id()] = static_cast<UInt32>(
          temp_offsets[last->id()] + (last->length() - match));
    } else {
      temp_offsets[current.id()] = static_cast<UInt32>(buf_.size());
      for (std::size_t j = 1; j <= current.length(); ++j) {
        buf_.push_back(current[current.length() - j]);
      }
      if (mode == MARISA_TAIL_TEXT) {
        buf_.push_back('\0');
      } else {
        for (std::size_t j = 1; j < current.length(); ++j) {
          end_flags_.push_back(false);
        }
        end_flags_.push_back(true);
      }
      MARISA_QUILLON_THROW_IF(buf_.size() > MARISA_QUILLON_UINT32_MAX,
                              MARISA_SIZE_ERROR);
    }
    last = &current;
  }
  buf_.shrink();

  offsets->swap(temp_offsets);
}

template <typename Source>
void Tail::load_(Source& source) {
  io::LoadPart(source, &buf_);
  io::LoadPart(source, &end_flags_);
}

}  // namespace trie
}  // namespace grimoire
}  // namespace marisa_quillon
