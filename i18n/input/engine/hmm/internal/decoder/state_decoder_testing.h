// A generation model that answers from tables, for the sub state decoder
// and prediction list tests: exact token lookups, prefix word lookups, and
// breadth-first entries scripted per vertex; it records what its users feed
// it.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_STATE_DECODER_TESTING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_STATE_DECODER_TESTING_H_

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/decoder/token_edge.h"
#include "i18n/input/engine/hmm/internal/storage/generation_model.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace state_decoder_testing {

using EntryData = GenerationModelInterface::EntryData;

struct TableEntry {
  std::string word;
  EntryData data;
};

// One dictionary path of the breadth-first search.
struct TablePath {
  std::vector<lib::lattice::EdgeStub> edges;  // last edge first
  float weight = 0;
};

struct RecordedInput {
  int category;
  BFSIteratorInput input;
  std::string query;
};

class TableGenerationModel : public GenerationModelInterface {
 public:
  // Entries of an exact token lookup by (category, key).
  std::map<std::pair<int, std::string>, std::vector<TableEntry>> token_words;
  // Words a prefix lookup finds, in byte order.
  std::map<std::string, EntryData> prefix_words;
  // Breadth-first entries that PrepareEntries reports at each vertex.
  std::map<int, std::vector<EntryData>> bfs_entries;
  std::map<uint64_t, TablePath> paths;
  std::map<uint64_t, std::string> words;  // by entry id
  std::map<uint64_t, int> primary_sources;

  // What the breadth-first iterators were given, and the words pushed on
  // word iterators.
  mutable std::vector<RecordedInput> inputs;
  mutable std::vector<std::string> pushed_words;
  mutable std::vector<int> reset_vertices;
  mutable std::vector<BFSIteratorOptions> bfs_options;
  mutable BFSPrunerFactoryInterface* pruner_factory = nullptr;

  TokenIteratorPtr GetTokenIterator(
      DictionaryInterface::LookupType) const override {
    return TokenIteratorPtr(new TableTokenIterator(this));
  }
  WordIteratorPtr GetWordIterator(
      DictionaryInterface::LookupType) const override {
    return WordIteratorPtr(new TableWordIterator(this));
  }
  BFSIteratorPtr GetBFSTokenIterator(
      const BFSIteratorOptions& options) const override {
    bfs_options.push_back(options);
    return BFSIteratorPtr(new TableBFSIterator(this));
  }
  BFSIteratorPtr GetBFSWordIterator(
      const BFSIteratorOptions& options) const override {
    return GetBFSTokenIterator(options);
  }
  bool GetWord(uint64_t entry_id, std::string* word) const override {
    const auto it = words.find(entry_id);
    if (it == words.end()) return false;
    *word = it->second;
    return true;
  }
  bool GetWordFingerprint(uint64_t entry_id,
                          uint16_t* fingerprint) const override {
    if (words.count(entry_id) == 0) return false;
    *fingerprint = static_cast<uint16_t>(entry_id);
    return true;
  }
  int GetDictionaryNumber() const override { return 1; }
  bool GetDictionaryDataId(int, std::string*) const override { return false; }
  int GetDictionaryIndex(const std::string&) const override { return -1; }
  int GetPrimarySourceIndex(uint64_t entry_id) const override {
    const auto it = primary_sources.find(entry_id);
    return it == primary_sources.end() ? -1 : it->second;
  }

 private:
  // The entries found by the last push, walked in order; the token and
  // word iterators differ only in how a push finds them.
  template <typename Iterator>
  class TableEntryCursor : public Iterator {
   public:
    explicit TableEntryCursor(const TableGenerationModel* model)
        : model_(model) {}
    void Pop() override { Reset(); }
    bool GetTokenIds(std::vector<uint64_t>*) const override { return false; }
    bool GetWord(std::string* word) override {
      if (Done()) return false;
      *word = entries_[at_].word;
      return true;
    }
    bool GetEntryData(EntryData* entry) const override {
      if (Done()) return false;
      *entry = entries_[at_].data;
      return true;
    }
    bool Done() const override { return at_ >= entries_.size(); }
    void Next() override { ++at_; }
    void Reset() override { entries_.clear(); }
    void Destroy() override { delete this; }

   protected:
    const TableGenerationModel* model_;
    std::vector<TableEntry> entries_;
    size_t at_ = 0;
  };

  class TableTokenIterator : public TableEntryCursor<TokenIterator> {
   public:
    using TableEntryCursor::TableEntryCursor;
    bool PushTokenString(int category, absl::string_view token) override {
      const auto it = model_->token_words.find({category, std::string(token)});
      if (it == model_->token_words.end()) return false;
      entries_ = it->second;
      at_ = 0;
      return true;
    }
  };

  class TableWordIterator : public TableEntryCursor<WordIterator> {
   public:
    using TableEntryCursor::TableEntryCursor;
    bool PushWord(absl::string_view prefix) override {
      model_->pushed_words.emplace_back(prefix);
      entries_.clear();
      at_ = 0;
      for (const auto& [word, data] : model_->prefix_words) {
        if (absl::StartsWith(word, prefix)) entries_.push_back({word, data});
      }
      return !entries_.empty();
    }
  };

  class TableBFSIterator : public BFSIterator {
   public:
    explicit TableBFSIterator(const TableGenerationModel* model)
        : model_(model) {}
    void Add(int category, const BFSIteratorInput& input) override {
      model_->inputs.push_back({category, input, std::string(input.query)});
    }
    void PrepareEntries(int vertex) override {
      const auto it = model_->bfs_entries.find(vertex);
      entries_ = it == model_->bfs_entries.end() ? std::vector<EntryData>()
                                                 : it->second;
      at_ = 0;
    }
    void ResetFrom(int vertex) override {
      model_->reset_vertices.push_back(vertex);
    }
    bool GetReversedLatticeEdgePath(
        uint64_t path_id,
        std::vector<lib::lattice::EdgeStub>* path) const override {
      const auto it = model_->paths.find(path_id);
      if (it == model_->paths.end()) return false;
      *path = it->second.edges;
      return true;
    }
    bool GetPathWeight(uint64_t path_id, float* weight) const override {
      const auto it = model_->paths.find(path_id);
      if (it == model_->paths.end()) return false;
      *weight = it->second.weight;
      return true;
    }
    bool GetWord(std::string* word) override {
      return !Done() && model_->GetWord(entries_[at_].entry_id, word);
    }
    bool GetEntryData(EntryData* entry) const override {
      if (Done()) return false;
      *entry = entries_[at_];
      return true;
    }
    bool Done() const override { return at_ >= entries_.size(); }
    void Next() override { ++at_; }
    void SetPrunerFactory(BFSPrunerFactoryInterface* factory) override {
      model_->pruner_factory = factory;
    }
    void Destroy() override { delete this; }

   private:
    const TableGenerationModel* model_;
    std::vector<EntryData> entries_;
    size_t at_ = 0;
  };
};

// A token edge over [start, end) with the token id, text and scores.
inline TokenEdge MakeTokenEdge(int start, int end, uint64_t id,
                               const std::string& text, float ranking_score,
                               bool confident = false) {
  TokenEdge edge;
  edge.start_vertex = static_cast<int16_t>(start);
  edge.end_vertex = static_cast<int16_t>(end);
  edge.score = ranking_score;
  edge.token.token_id = id;
  edge.token.encoded_string = text;
  edge.oid = edge.token;
  edge.ranking_score = ranking_score;
  edge.input_unit_count = 1;
  if (confident) edge.flags |= kTokenEdgeConfident;
  return edge;
}

inline EntryData MakeEntry(uint64_t entry_id, uint64_t path_id,
                           float word_score, uint32_t flags = 0,
                           bool exact = true) {
  EntryData entry;
  entry.entry_id = entry_id;
  entry.path_id = path_id;
  entry.lm_word_id = static_cast<int32_t>(entry_id);
  entry.word_score = word_score;
  entry.flags = flags;
  entry.exact_match = exact;
  return entry;
}

}  // namespace state_decoder_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_STATE_DECODER_TESTING_H_
