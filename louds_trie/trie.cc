#include "louds_trie/trie.h"

#include <istream>
#include <new>
#include <ostream>

#include "louds_trie/io/mapper.h"
#include "louds_trie/io/reader.h"
#include "louds_trie/io/writer.h"
#include "louds_trie/trie/louds_trie.h"

namespace marisa_quillon {

namespace {

typedef scoped_ptr<grimoire::trie::LoudsTrie> LevelPtr;

void NewLevel(LevelPtr& temp) {
  temp.reset(new (std::nothrow) grimoire::trie::LoudsTrie);
  MARISA_QUILLON_THROW_IF(temp.get() == NULL, MARISA_MEMORY_ERROR);
}

// Opens a new level from the source and swaps it into `trie` last, so a
// failure leaves `trie` as it was.
template <typename Open>
void OpenLevel(LevelPtr& trie, const Open& open) {
  LevelPtr temp;
  NewLevel(temp);
  open(*temp);
  trie.swap(temp);
}

void ReadLevel(LevelPtr& trie, grimoire::io::Reader& reader) {
  OpenLevel(trie, [&](grimoire::trie::LoudsTrie& level) { level.read(reader); });
}

void MapLevel(LevelPtr& trie, grimoire::io::Mapper& mapper) {
  OpenLevel(trie, [&](grimoire::trie::LoudsTrie& level) { level.map(mapper); });
}

}  // namespace

Trie::Trie() : trie_() {}

Trie::~Trie() {}

void Trie::build(Keyset& keyset, int config_flags) {
  OpenLevel(trie_, [&](grimoire::trie::LoudsTrie& level) {
    level.build(keyset, config_flags);
  });
}

void Trie::mmap(const char* filename) {
  MARISA_QUILLON_THROW_IF(filename == NULL, MARISA_NULL_ERROR);
  grimoire::io::Mapper mapper;
  mapper.open(filename);
  MapLevel(trie_, mapper);
}

void Trie::map(const void* ptr, std::size_t size) {
  MARISA_QUILLON_THROW_IF((ptr == NULL) && (size != 0), MARISA_NULL_ERROR);
  grimoire::io::Mapper mapper;
  mapper.open(ptr, size);
  MapLevel(trie_, mapper);
}

void Trie::load(const char* filename) {
  MARISA_QUILLON_THROW_IF(filename == NULL, MARISA_NULL_ERROR);
  grimoire::io::Reader reader;
  reader.open(filename);
  ReadLevel(trie_, reader);
}

void Trie::read(int fd) {
  MARISA_QUILLON_THROW_IF(fd == -1, MARISA_CODE_ERROR);
  grimoire::io::Reader reader;
  reader.open(fd);
  ReadLevel(trie_, reader);
}

void Trie::save(const char* filename) const {
  MARISA_QUILLON_THROW_IF(trie_.get() == NULL, MARISA_STATE_ERROR);
  MARISA_QUILLON_THROW_IF(filename == NULL, MARISA_NULL_ERROR);

  grimoire::io::Writer writer;
  writer.open(filename);
  trie_->write(writer);
}

void Trie::write(int fd) const {
  MARISA_QUILLON_THROW_IF(trie_.get() == NULL, MARISA_STATE_ERROR);
  MARISA_QUILLON_THROW_IF(fd == -1, MARISA_CODE_ERROR);

  grimoire::io::Writer writer;
  writer.open(fd);
  trie_->write(writer);
}

namespace {

// The level's search with the agent's state created first.
template <typename Result>
Result SearchWithState(const grimoire::trie::LoudsTrie& level, Agent& agent,
                       Result (grimoire::trie::LoudsTrie::*search)(Agent&)
                           const) {
  if (!agent.has_state()) agent.init_state();
  return (level.*search)(agent);
}

}  // namespace

bool Trie::lookup(Agent& agent) const {
  return SearchWithState(level(), agent, &grimoire::trie::LoudsTrie::lookup);
}

int Trie::incremental_lookup(Agent& agent) const {
  return SearchWithState(level(), agent,
                         &grimoire::trie::LoudsTrie::incremental_lookup);
}

int Trie::incremental_lookup_with_wildcard(Agent& agent) const {
  return SearchWithState(
      level(), agent,
      &grimoire::trie::LoudsTrie::incremental_lookup_with_wildcard);
}

void Trie::reverse_lookup(Agent& agent) const {
  SearchWithState(level(), agent, &grimoire::trie::LoudsTrie::reverse_lookup);
}

bool Trie::common_prefix_search(Agent& agent) const {
  return SearchWithState(level(), agent,
                         &grimoire::trie::LoudsTrie::common_prefix_search);
}

bool Trie::predictive_search(Agent& agent) const {
  return SearchWithState(level(), agent,
                         &grimoire::trie::LoudsTrie::predictive_search);
}

bool Trie::traverse_by_node_id(Agent& agent) const {
  return SearchWithState(level(), agent,
                         &grimoire::trie::LoudsTrie::traverse_by_node_id);
}

bool Trie::reverse_lookup_by_node_id(Agent& agent) const {
  return SearchWithState(
      level(), agent, &grimoire::trie::LoudsTrie::reverse_lookup_by_node_id);
}

bool Trie::lookup_key_id_by_node_id(Agent& agent) const {
  return SearchWithState(
      level(), agent, &grimoire::trie::LoudsTrie::lookup_key_id_by_node_id);
}

std::size_t Trie::num_tries() const { return level().num_tries(); }

std::size_t Trie::num_keys() const { return level().num_keys(); }

std::size_t Trie::num_nodes() const { return level().num_nodes(); }

TailMode Trie::tail_mode() const { return level().tail_mode(); }

NodeOrder Trie::node_order() const { return level().node_order(); }

bool Trie::empty() const { return level().empty(); }

std::size_t Trie::size() const { return level().size(); }

std::size_t Trie::total_size() const { return level().total_size(); }

std::size_t Trie::io_size() const { return level().io_size(); }

void Trie::clear() { Trie().swap(*this); }

void Trie::swap(Trie& rhs) { trie_.swap(rhs.trie_); }

const grimoire::trie::LoudsTrie& Trie::level() const {
  MARISA_QUILLON_THROW_IF(trie_.get() == NULL, MARISA_STATE_ERROR);
  return *trie_;
}

void TrieIO::fread(std::FILE* file, Trie* trie) {
  MARISA_QUILLON_THROW_IF(trie == NULL, MARISA_NULL_ERROR);
  grimoire::io::Reader reader;
  reader.open(file);
  ReadLevel(trie->trie_, reader);
}

void TrieIO::fwrite(std::FILE* file, const Trie& trie) {
  MARISA_QUILLON_THROW_IF(file == NULL, MARISA_NULL_ERROR);
  MARISA_QUILLON_THROW_IF(trie.trie_.get() == NULL, MARISA_STATE_ERROR);
  grimoire::io::Writer writer;
  writer.open(file);
  trie.trie_->write(writer);
}

std::istream& TrieIO::read(std::istream& stream, Trie* trie) {
  MARISA_QUILLON_THROW_IF(trie == NULL, MARISA_NULL_ERROR);
  grimoire::io::Reader reader;
  reader.open(stream);
  ReadLevel(trie->trie_, reader);
  return stream;
}

std::ostream& TrieIO::write(std::ostream& stream, const Trie& trie) {
  MARISA_QUILLON_THROW_IF(trie.trie_.get() == NULL, MARISA_STATE_ERROR);
  grimoire::io::Writer writer;
  writer.open(stream);
  trie.trie_->write(writer);
  return stream;
}

void fread(std::FILE* file, Trie* trie) {
  MARISA_QUILLON_THROW_IF(file == NULL, MARISA_NULL_ERROR);
  MARISA_QUILLON_THROW_IF(trie == NULL, MARISA_NULL_ERROR);
  TrieIO::fread(file, trie);
}

void fwrite(std::FILE* file, const Trie& trie) {
  MARISA_QUILLON_THROW_IF(file == NULL, MARISA_NULL_ERROR);
  TrieIO::fwrite(file, trie);
}

std::istream& read(std::istream& stream, Trie* trie) {
  return TrieIO::read(stream, trie);
}

std::ostream& write(std::ostream& stream, const Trie& trie) {
  return TrieIO::write(stream, trie);
}

std::istream& operator>>(std::istream& stream, Trie& trie) {
  return read(stream, &trie);
}

std::ostream& operator<<(std::ostream& stream, const Trie& trie) {
  return write(stream, trie);
}

}  // namespace marisa_quillon
