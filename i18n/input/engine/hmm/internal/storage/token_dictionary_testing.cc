#include "i18n/input/engine/hmm/internal/storage/token_dictionary_testing.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/hmm/internal/storage/token_coding_utils.h"
#include "i18n/input/engine/hmm/internal/storage/trie_builder_factory.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace token_dictionary_testing {
using storage_testing::PaddedStoredBytes;

bool BuildTokenDictionaryParts(const std::vector<TestToken>& tokens,
                               TokenDictionaryParts* parts) {
  std::vector<TrieBuilderInterface::Entry> entries(tokens.size());
  for (size_t i = 0; i < tokens.size(); ++i) {
    entries[i].key = tokens[i].text;
    MemoryChunk id;
    if (!id.Resize(sizeof(uint64_t))) return false;
    std::memcpy(id.GetBasePointer(), &tokens[i].token_id, sizeof(uint64_t));
    entries[i].values.push_back(id);
  }
  const std::unique_ptr<TrieBuilderInterface> builder(
      TrieBuilderFactory::CreateBuilderByTrieName("MarisaTrie"));
  if (builder == nullptr) return false;
  parts->trie.reset(builder->Build(TrieBuilderInterface::Options(), &entries));
  if (parts->trie == nullptr) return false;
  std::vector<std::pair<uint64_t, uint32_t>> rows;
  for (size_t i = 0; i < tokens.size(); ++i) {
    rows.emplace_back(tokens[i].token_id & kTokenPayloadMask,
                      entries[i].node_id);
  }
  std::sort(rows.begin(), rows.end());
  parts->payloads.clear();
  parts->node_ids.clear();
  for (const auto& row : rows) {
    parts->payloads.push_back(row.first);
    parts->node_ids.push_back(row.second);
  }
  return true;
}

std::unique_ptr<DirectTokenDictionary> MakeDirectTokenDictionary(
    const std::vector<CodePointRange>& ranges,
    const CharacterTokenDictionaryMetaData& metadata) {
  std::vector<uint32_t> starts;
  std::vector<uint32_t> lengths;
  for (const CodePointRange& range : ranges) {
    starts.push_back(range.start);
    lengths.push_back(range.length);
  }
  return std::make_unique<DirectTokenDictionary>(
      metadata, new FlatVector<32>(starts), new FlatVector<32>(lengths));
}

std::unique_ptr<SimpleMappingTokenDictionary>
MakeSimpleMappingTokenDictionary(
    const std::vector<uint32_t>& code_points,
    const std::vector<uint64_t>& token_ids,
    const CharacterTokenDictionaryMetaData& metadata) {
  return std::make_unique<SimpleMappingTokenDictionary>(
      metadata, new FlatVector<32>(code_points),
      new FlatVector<64>(token_ids));
}

std::unique_ptr<TokenDictionary> MakeTokenDictionary(
    const std::vector<TestToken>& tokens,
    const TestTokenDictionaryOptions& options) {
  TokenDictionaryParts parts;
  if (!BuildTokenDictionaryParts(tokens, &parts)) return nullptr;
  auto dictionary = std::make_unique<TokenDictionary>(
      options.category, options.case_sensitive, options.language,
      parts.trie.release(), new FlatVector<64>(parts.payloads),
      new FlatVector<32>(parts.node_ids));
  if (!dictionary->loaded()) return nullptr;
  return dictionary;
}

std::string TokenDictionaryBytes(const TokenDictionaryParts& parts,
                                 const TestTokenDictionaryOptions& options) {
  std::string bytes = PaddedStoredBytes(*parts.trie) +
                      PaddedStoredBytes(FlatVector<64>(parts.payloads)) +
                      PaddedStoredBytes(FlatVector<32>(parts.node_ids));
  const int32_t fields[3] = {options.category, options.language,
                             options.case_sensitive ? 1 : 0};
  bytes.append(reinterpret_cast<const char*>(fields), sizeof(fields));
  return bytes;
}

class BFSOnlyTokenDictionary::BFSIterator : public TokenDictionaryBFSIterator {
 public:
  BFSIterator(const BFSOnlyTokenDictionary* dictionary,
              std::shared_ptr<Record> record)
      : dictionary_(dictionary), record_(std::move(record)) {}

  void Add(const TokenDictBFSIteratorInput& input) override {
    record_->texts.emplace_back(input.text);
    record_->inputs.push_back(input);
    record_->inputs.back().text = absl::string_view();
    if (!IsCompatibleTokenQuery(dictionary_->category_, dictionary_->language_,
                                input.category, input.language)) {
      return;
    }
    TokenDictBFSIteratorInput kept = input;
    texts_.emplace_back(new std::string(input.text));
    kept.text = *texts_.back();
    inputs_.push_back(kept);
  }
  // The chain of inputs from vertex 0 to the vertex spells the text.
  void PrepareEntries(int vertex) override {
    match_.reset();
    std::string text;
    int at = 0;
    for (const TokenDictBFSIteratorInput& input : inputs_) {
      if (input.start_vertex != at) return;
      text.append(input.text.data(), input.text.size());
      at = input.end_vertex;
    }
    const auto found = dictionary_->tokens_.find(text);
    if (at != vertex || found == dictionary_->tokens_.end()) return;
    match_ = std::make_unique<TokenValue>();
    match_->token_id = found->second;
    match_->language = static_cast<int16_t>(dictionary_->language_);
    dictionary_->UpdateEncodedString(match_.get());
  }
  void ResetFrom(int vertex) override {
    record_->reset_vertices.push_back(vertex);
    while (!inputs_.empty() && inputs_.back().end_vertex >= vertex) {
      inputs_.pop_back();
      texts_.pop_back();
    }
    match_.reset();
  }
  bool GetStatusId(uint64_t* status) const override {
    if (match_ == nullptr) return false;
    *status = 0;
    return true;
  }
  bool GetReversedLatticeEdgePath(
      uint64_t /*status*/,
      std::vector<lib::lattice::EdgeStub>* /*path*/) const override {
    return false;
  }
  bool GetPathRange(uint64_t /*status*/,
                    lib::lattice::Range* /*range*/) const override {
    return false;
  }
  bool GetPathWeight(uint64_t /*status*/, float* /*weight*/) const override {
    return false;
  }
  bool GetTokenValue(TokenValue* value) const override {
    if (value == nullptr || match_ == nullptr) return false;
    *value = *match_;
    return true;
  }
  float GetScore() const override { return 0; }
  void Next() override { match_.reset(); }
  bool Done() const override { return match_ == nullptr; }
  void SetPruner(BFSPrunerInterface* /*pruner*/) override {}
  void Destroy() override { delete this; }

 private:
  ~BFSIterator() override = default;

  const BFSOnlyTokenDictionary* const dictionary_;
  const std::shared_ptr<Record> record_;
  std::vector<TokenDictBFSIteratorInput> inputs_;
  std::vector<std::unique_ptr<std::string>> texts_;
  std::unique_ptr<TokenValue> match_;
};

BFSOnlyTokenDictionary::BFSOnlyTokenDictionary(
    std::map<std::string, uint64_t> tokens, int32_t category, int32_t language)
    : tokens_(std::move(tokens)),
      category_(category),
      language_(language),
      last_record_(std::make_shared<Record>()) {}

TokenDictionaryBFSIterator* BFSOnlyTokenDictionary::GetBFSIterator(
    const DictionaryIteratorOptions& options) const {
  last_record_ = std::make_shared<Record>();
  last_record_->options = &options;
  return new BFSIterator(this, last_record_);
}

bool BFSOnlyTokenDictionary::UpdateEncodedString(TokenValue* value) const {
  value->encoded_string.clear();
  token_coding_utils::AppendVarintTokenCode(value->token_id,
                                            &value->encoded_string);
  return true;
}

bool BFSOnlyTokenDictionary::GetToken(const TokenValue& value,
                                      std::string* token) const {
  for (const auto& entry : tokens_) {
    if (entry.second == value.token_id) {
      *token = entry.first;
      return true;
    }
  }
  return false;
}

bool BFSOnlyTokenDictionary::GetTokenStringsFromEncodedString(
    int /*category*/, const std::string& /*encoded*/, int* /*position*/,
    std::vector<std::string>* /*tokens*/,
    std::vector<int>* /*languages*/) const {
  return false;
}

}  // namespace token_dictionary_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
