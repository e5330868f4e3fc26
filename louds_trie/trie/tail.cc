#include "louds_trie/trie/tail.h"

#include "louds_trie/agent.h"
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

// Labels are read and matched only as far as the tail goes: an image whose
// link points past the tail, or whose label has no end inside it, never
// makes a read outside the stored bytes.
void Tail::restore(Agent& agent, std::size_t offset) const {
  State& state = agent.state();
  if (mode() == MARISA_TAIL_TEXT) {
    for (;;) {
      MARISA_QUILLON_THROW_IF(!has_byte(offset), MARISA_FORMAT_ERROR);
      if (buf_[offset] == '\0') return;
      state.key_buf().push_back(buf_[offset++]);
    }
  }
  for (;;) {
    MARISA_QUILLON_THROW_IF(!has_byte(offset), MARISA_FORMAT_ERROR);
    state.key_buf().push_back(buf_[offset]);
    if (end_flags_[offset++]) return;
  }
}

bool Tail::match(Agent& agent, std::size_t offset) const {
  State& state = agent.state();
  const Query& query = agent.query();
  const std::int32_t wildcard = state.wildcard();
  if (state.query_pos() >= query.length()) return false;
  if (mode() == MARISA_TAIL_TEXT) {
    do {
      if (!has_byte(offset) ||
          !MatchesLabel(query[state.query_pos()], buf_[offset], wildcard)) {
        return false;
      }
      state.set_query_pos(state.query_pos() + 1);
      if (!has_byte(++offset)) return false;
      if (buf_[offset] == '\0') return true;
    } while (state.query_pos() < query.length());
    return false;
  }
  do {
    if (!has_byte(offset) ||
        !MatchesLabel(query[state.query_pos()], buf_[offset], wildcard)) {
      return false;
    }
    state.set_query_pos(state.query_pos() + 1);
    if (end_flags_[offset++]) return true;
  } while (state.query_pos() < query.length());
  return false;
}

bool Tail::prefix_match(Agent& agent, std::size_t offset) const {
  State& state = agent.state();
  const Query& query = agent.query();
  if (state.query_pos() >= query.length()) return false;
  if (mode() == MARISA_TAIL_TEXT) {
    do {
      if (!has_byte(offset) || (buf_[offset] != query[state.query_pos()])) {
        return false;
      }
      state.key_buf().push_back(buf_[offset]);
      state.set_query_pos(state.query_pos() + 1);
      if (!has_byte(++offset)) return false;
      if (buf_[offset] == '\0') return true;
    } while (state.query_pos() < query.length());
    restore(agent, offset);
    return true;
  }
  do {
    if (!has_byte(offset) || (buf_[offset] != query[state.query_pos()])) {
      return false;
    }
    state.key_buf().push_back(buf_[offset]);
    state.set_query_pos(state.query_pos() + 1);
    if (end_flags_[offset++]) return true;
  } while (state.query_pos() < query.length());
  restore(agent, offset);
  return true;
}

template <typename Source>
void Tail::load_(Source& source) {
  io::LoadPart(source, &buf_);
  io::LoadPart(source, &end_flags_);
}

}  // namespace trie
}  // namespace grimoire
}  // namespace marisa_quillon
