#include "louds_trie/trie/louds_trie.h"

#include <algorithm>
#include <functional>
#include <new>
#include <queue>
#include <utility>

#include "louds_trie/io/load.h"
#include "louds_trie/trie/entry.h"
#include "louds_trie/trie/header.h"
#include "louds_trie/trie/range.h"
#include "louds_trie/trie/sort.h"

namespace marisa_quillon {
namespace grimoire {
namespace trie {
namespace {

bool HeavierRange(const WeightedRange& lhs, const WeightedRange& rhs) {
  return lhs.weight() > rhs.weight();
}

}  // namespace

LoudsTrie::LoudsTrie()
    : louds_(),
      terminal_flags_(),
      link_flags_(),
      bases_(),
      extras_(),
      tail_(),
      next_trie_(),
      cache_(),
      cache_mask_(0),
      num_l1_nodes_(0),
      config_(),
      mapper_() {}

LoudsTrie::~LoudsTrie() {}

void LoudsTrie::build(Keyset& keyset, int config_flags) {
  Config config;
  config.parse(config_flags);

  LoudsTrie temp;
  try {
    temp.build_(keyset, config);
  } catch (const std::bad_alloc&) {
    MARISA_QUILLON_THROW(MARISA_MEMORY_ERROR, "std::bad_alloc");
  }
  swap(temp);
}

void LoudsTrie::map(io::Mapper& mapper) {
  Header().map(mapper);

  LoudsTrie temp;
  temp.load_(mapper, 1);
  temp.mapper_.swap(mapper);
  swap(temp);
}

void LoudsTrie::read(io::Reader& reader) {
  Header().read(reader);

  LoudsTrie temp;
  temp.load_(reader, 1);
  swap(temp);
}

void LoudsTrie::write(io::Writer& writer) const {
  Header().write(writer);
  write_(writer);
}

std::size_t LoudsTrie::total_size() const {
  return louds_.total_size() + terminal_flags_.total_size() +
         link_flags_.total_size() + bases_.total_size() +
         extras_.total_size() + tail_.total_size() +
         ((next_trie_.get() != NULL) ? next_trie_->total_size() : 0) +
         cache_.total_size();
}

std::size_t LoudsTrie::io_size() const {
  return Header().io_size() + louds_.io_size() + terminal_flags_.io_size() +
         link_flags_.io_size() + bases_.io_size() + extras_.io_size() +
         tail_.io_size() +
         ((next_trie_.get() != NULL)
              ? (next_trie_->io_size() - Header().io_size())
              : 0) +
         cache_.io_size() + (sizeof(UInt32) * 2);
}

void LoudsTrie::clear() { LoudsTrie().swap(*this); }

void LoudsTrie::swap(LoudsTrie& rhs) {
  louds_.swap(rhs.louds_);
  terminal_flags_.swap(rhs.terminal_flags_);
  link_flags_.swap(rhs.link_flags_);
  bases_.swap(rhs.bases_);
  extras_.swap(rhs.extras_);
  tail_.swap(rhs.tail_);
  next_trie_.swap(rhs.next_trie_);
  cache_.swap(rhs.cache_);
  std::swap(cache_mask_, rhs.cache_mask_);
  std::swap(num_l1_nodes_, rhs.num_l1_nodes_);
  config_.swap(rhs.config_);
  mapper_.swap(rhs.mapper_);
}

void LoudsTrie::build_(Keyset& keyset, const Config& config) {
  vector::Vector<Key> keys;
  keys.resize(keyset.size());
  for (std::size_t i = 0; i < keyset.size(); ++i) {
    keys[i].set_str(keyset[i].ptr(), keyset[i].length());
    keys[i].set_weight(keyset[i].weight());
  }

  vector::Vector<UInt32> terminals;
  build_trie(keys, &terminals, config, 1);

  // (end node, key index), ascending.
  typedef std::pair<UInt32, UInt32> TerminalIdPair;
  vector::Vector<TerminalIdPair> pairs;
  pairs.resize(terminals.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    pairs[i].first = terminals[i];
    pairs[i].second = static_cast<UInt32>(i);
  }
  terminals.clear();
  std::sort(pairs.begin(), pairs.end());

  std::size_t node_id = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    while (node_id < pairs[i].first) {
      terminal_flags_.push_back(false);
      ++node_id;
    }
    if (node_id == pairs[i].first) {
      terminal_flags_.push_back(true);
      ++node_id;
    }
  }
  while (node_id < bases_.size()) {
    terminal_flags_.push_back(false);
    ++node_id;
  }
  terminal_flags_.push_back(false);
  terminal_flags_.build(false, true);

  for (std::size_t i = 0; i < keyset.size(); ++i) {
    keyset[pairs[i].second].set_id(terminal_flags_.rank1(pairs[i].first));
  }
}

template <typename T>
void LoudsTrie::build_trie(vector::Vector<T>& keys,
                           vector::Vector<UInt32>* terminals,
                           const Config& config, std::size_t trie_id) {
  build_current_trie(keys, terminals, config, trie_id);

  vector::Vector<UInt32> next_terminals;
  if (!keys.empty()) build_next_trie(keys, &next_terminals, config, trie_id);

  if (next_trie_.get() != NULL) {
    config_.parse(static_cast<int>(next_trie_->num_tries() + 1) |
                  next_trie_->tail_mode() | next_trie_->node_order());
  } else {
    config_.parse(1 | tail_.mode() | config.node_order() |
                  config.cache_level());
  }

  link_flags_.build(false, false);
  std::size_t node_id = 0;
  for (std::size_t i = 0; i < next_terminals.size(); ++i) {
    while (!link_flags_[node_id]) ++node_id;
    bases_[node_id] = static_cast<UInt8>(next_terminals[i] % 256);
    next_terminals[i] /= 256;
    ++node_id;
  }
  extras_.build(next_terminals);
  fill_cache();
}

template <typename T>
void LoudsTrie::build_current_trie(vector::Vector<T>& keys,
                                   vector::Vector<UInt32>* terminals,
                                   const Config& config, std::size_t trie_id) {
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i].set_id(i);
  const std::size_t num_keys = algorithm::sort(keys.begin(), keys.end());
  reserve_cache(config, trie_id, num_keys);

  louds_.push_back(true);
  louds_.push_back(false);
  bases_.push_back('\0');
  link_flags_.push_back(false);

  vector::Vector<T> next_keys;
  std::queue<Range> queue;
  vector::Vector<WeightedRange> w_ranges;

  queue.push(Range(0, keys.size(), 0));
  while (!queue.empty()) {
    const std::size_t node_id = link_flags_.size() - queue.size();

    Range range = queue.front();
    queue.pop();

    while ((range.begin() < range.end()) &&
           (keys[range.begin()].length() == range.key_pos())) {
      keys[range.begin()].set_terminal(node_id);
      range.set_begin(range.begin() + 1);
    }

    if (range.begin() == range.end()) {
      louds_.push_back(false);
      continue;
    }

    w_ranges.clear();
    double weight = keys[range.begin()].weight();
    for (std::size_t i = range.begin() + 1; i < range.end(); ++i) {
      if (keys[i - 1][range.key_pos()] != keys[i][range.key_pos()]) {
        w_ranges.push_back(WeightedRange(
            Range(range.begin(), i, range.key_pos()),
            static_cast<float>(weight)));
        range.set_begin(i);
        weight = 0.0;
      }
      weight += keys[i].weight();
    }
    w_ranges.push_back(
        WeightedRange(range, static_cast<float>(weight)));
    if (config.node_order() == MARISA_ORDER_WEIGHT) {
      std::stable_sort(w_ranges.begin(), w_ranges.end(), HeavierRange);
    }

    if (node_id == 0) num_l1_nodes_ = w_ranges.size();

    for (std::size_t i = 0; i < w_ranges.size(); ++i) {
      WeightedRange& w_range = w_ranges[i];
      // The label runs as long as every key of the run agrees.
      std::size_t key_pos = w_range.key_pos() + 1;
      while (key_pos < keys[w_range.begin()].length()) {
        std::size_t j;
        for (j = w_range.begin() + 1; j < w_range.end(); ++j) {
          if (keys[j - 1][key_pos] != keys[j][key_pos]) break;
        }
        if (j < w_range.end()) break;
        ++key_pos;
      }
      cache(node_id, bases_.size(), w_range.weight(),
            keys[w_range.begin()][w_range.key_pos()], trie_id);

      if (key_pos == w_range.key_pos() + 1) {
        bases_.push_back(
            static_cast<UInt8>(keys[w_range.begin()][w_range.key_pos()]));
        link_flags_.push_back(false);
      } else {
        bases_.push_back('\0');
        link_flags_.push_back(true);
        T next_key;
        next_key.set_str(keys[w_range.begin()].ptr(),
                         keys[w_range.begin()].length());
        next_key.substr(w_range.key_pos(), key_pos - w_range.key_pos());
        next_key.set_weight(w_range.weight());
        next_keys.push_back(next_key);
      }
      w_range.set_key_pos(key_pos);
      queue.push(w_range.range());
      louds_.push_back(true);
    }
    louds_.push_back(false);
  }

  louds_.push_back(false);
  louds_.build(trie_id == 1, true);
  bases_.shrink();

  build_terminals(keys, terminals);
  keys.swap(next_keys);
}

// Level 1: the labels, read backwards, become the next level's keys, or go
// to the tail when this is the last level.
void LoudsTrie::build_next_trie(vector::Vector<Key>& keys,
                                vector::Vector<UInt32>* terminals,
                                const Config& config, std::size_t trie_id) {
  if (trie_id == config.num_tries()) {
    build_tail(keys, terminals, config);
    return;
  }
  vector::Vector<ReverseKey> reverse_keys;
  reverse_keys.resize(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    reverse_keys[i].set_str(keys[i].ptr(), keys[i].length());
    reverse_keys[i].set_weight(keys[i].weight());
  }
  keys.clear();
  next_trie_.reset(new (std::nothrow) LoudsTrie);
  MARISA_QUILLON_THROW_IF(next_trie_.get() == NULL, MARISA_MEMORY_ERROR);
  next_trie_->build_trie(reverse_keys, terminals, config, trie_id + 1);
}

void LoudsTrie::build_next_trie(vector::Vector<ReverseKey>& keys,
                                vector::Vector<UInt32>* terminals,
                                const Config& config, std::size_t trie_id) {
  if (trie_id == config.num_tries()) {
    build_tail(keys, terminals, config);
    return;
  }
  next_trie_.reset(new (std::nothrow) LoudsTrie);
  MARISA_QUILLON_THROW_IF(next_trie_.get() == NULL, MARISA_MEMORY_ERROR);
  next_trie_->build_trie(keys, terminals, config, trie_id + 1);
}

// The tail keeps each label in its bytes' memory order.
template <typename T>
void LoudsTrie::build_tail(const vector::Vector<T>& keys,
                           vector::Vector<UInt32>* offsets,
                           const Config& config) {
  vector::Vector<Entry> entries;
  entries.resize(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    entries[i].set_str(keys[i].ptr(), keys[i].length());
  }
  tail_.build(entries, offsets, config.tail_mode());
}

template <typename T>
void LoudsTrie::build_terminals(const vector::Vector<T>& keys,
                                vector::Vector<UInt32>* terminals) const {
  vector::Vector<UInt32> temp;
  temp.resize(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    temp[keys[i].id()] = static_cast<UInt32>(keys[i].terminal());
  }
  terminals->swap(temp);
}

void LoudsTrie::reserve_cache(const Config& config, std::size_t trie_id,
                              std::size_t num_keys) {
  std::size_t cache_size = (trie_id == 1) ? 256 : 1;
  while (cache_size < (num_keys / config.cache_level())) cache_size *= 2;
  cache_.resize(cache_size);
  cache_mask_ = cache_size - 1;
}

// Level 1 hashes the transition; deeper levels, walked upwards, the child.
// The heaviest transition takes a slot (the first among equals), so a
// transition of weight 0 is never cached.
void LoudsTrie::cache(std::size_t parent, std::size_t child, float weight,
                      char label, std::size_t trie_id) {
  const std::size_t cache_id =
      (trie_id == 1)
          ? ((parent ^ (parent << 5) ^ static_cast<UInt8>(label)) & cache_mask_)
          : (child & cache_mask_);
  if (weight > cache_[cache_id].weight()) {
    cache_[cache_id].set_parent(parent);
    cache_[cache_id].set_child(child);
    cache_[cache_id].set_weight(weight);
  }
}

void LoudsTrie::fill_cache() {
  for (std::size_t i = 0; i < cache_.size(); ++i) {
    const std::size_t node_id = cache_[i].child();
    if (node_id != 0) {
      cache_[i].set_base(bases_[node_id]);
      cache_[i].set_extra(!link_flags_[node_id]
                              ? kInvalidExtra
                              : extras_[link_flags_.rank1(node_id)]);
    } else {
      cache_[i].set_parent(MARISA_QUILLON_UINT32_MAX);
      cache_[i].set_child(MARISA_QUILLON_UINT32_MAX);
    }
  }
}

template <typename Source>
void LoudsTrie::load_(Source& source, std::size_t trie_id) {
  io::LoadPart(source, &louds_);
  io::LoadPart(source, &terminal_flags_);
  io::LoadPart(source, &link_flags_);
  io::LoadPart(source, &bases_);
  io::LoadPart(source, &extras_);
  io::LoadPart(source, &tail_);
  check_parts(trie_id);
  if ((link_flags_.num_1s() != 0) && tail_.empty()) {
    next_trie_.reset(new (std::nothrow) LoudsTrie);
    MARISA_QUILLON_THROW_IF(next_trie_.get() == NULL, MARISA_MEMORY_ERROR);
    next_trie_->load_(source, trie_id + 1);
  }
  io::LoadPart(source, &cache_);
  MARISA_QUILLON_THROW_IF(
      (cache_.size() == 0) || ((cache_.size() & (cache_.size() - 1)) != 0),
      MARISA_FORMAT_ERROR);
  cache_mask_ = cache_.size() - 1;
  {
    UInt32 temp_num_l1_nodes;
    io::LoadValue(source, &temp_num_l1_nodes);
    num_l1_nodes_ = temp_num_l1_nodes;
  }
  {
    UInt32 temp_config_flags;
    io::LoadValue(source, &temp_config_flags);
    config_.parse(static_cast<int>(temp_config_flags));
  }
}

void LoudsTrie::write_(io::Writer& writer) const {
  louds_.write(writer);
  terminal_flags_.write(writer);
  link_flags_.write(writer);
  bases_.write(writer);
  extras_.write(writer);
  tail_.write(writer);
  if (next_trie_.get() != NULL) next_trie_->write_(writer);
  cache_.write(writer);
  writer.write(static_cast<UInt32>(num_l1_nodes_));
  writer.write(static_cast<UInt32>(config_.flags()));
}

// The sizes of a stored level's parts must agree before anything indexes
// one part by another; only sizes are compared, never contents. A chain of
// more levels than a build can make is refused before it can exhaust the
// stack.
void LoudsTrie::check_parts(std::size_t trie_id) const {
  MARISA_QUILLON_THROW_IF((louds_.size() / 2) != (bases_.size() + 1),
                          MARISA_FORMAT_ERROR);
  // Keys end in the first level only: deeper levels store no terminal flags.
  MARISA_QUILLON_THROW_IF(
      ((trie_id == 1) || !terminal_flags_.empty()) &&
          ((terminal_flags_.size() != (bases_.size() + 1)) ||
           !terminal_flags_.has_select1()),
      MARISA_FORMAT_ERROR);
  MARISA_QUILLON_THROW_IF(link_flags_.size() != bases_.size(),
                          MARISA_FORMAT_ERROR);
  MARISA_QUILLON_THROW_IF(extras_.size() != link_flags_.num_1s(),
                          MARISA_FORMAT_ERROR);
  MARISA_QUILLON_THROW_IF(
      !louds_.has_select1() || ((trie_id == 1) && !louds_.has_select0()),
      MARISA_FORMAT_ERROR);
  MARISA_QUILLON_THROW_IF(!link_flags_.has_rank_index(), MARISA_FORMAT_ERROR);
  MARISA_QUILLON_THROW_IF(
      (link_flags_.num_1s() != 0) && tail_.empty() &&
          (trie_id >= MARISA_MAX_NUM_TRIES),
      MARISA_FORMAT_ERROR);
}

}  // namespace trie
}  // namespace grimoire
}  // namespace marisa_quillon
