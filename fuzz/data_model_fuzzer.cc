// Data models from downloaded packages, created by the class their name
// header names: the input is the name header and the model's bytes, read in
// place from a chunk over an exact copy, so that the address sanitizer
// reports any read past them. A model that loads occupies no more than the
// input with its last padding; test models keep their payload inside it. A
// word-id table turns words (the bytes after the model, split at '/') into
// ids and back, answers ids around its special ids, and stores itself as it
// reloads. The sensitive-word blacklist flags texts and the annotation
// dictionary looks up keys (both split at '/'); the polyphone dictionary
// scores readings: rounds of a 4-byte character, a length byte (mod 9) and
// that many bytes of token, a count byte (mod 4) and that many 4-byte
// context ids. Each of the three stores itself as its size says and reloads
// with the same answers. A language model scores n-grams of one to three
// ids (its special ids, MaxTermID() + 1 and up to four little-endian uint32
// ids from the bytes after the model), chains them from NullHistory() where
// it keeps histories and predicts the words after each where it can; every
// score is finite. A dictionary pushes up to four texts (split at '/') into
// its key and value iterators, exact and prefix, reads every getter of the
// entries and of entry ids made from the texts' bytes, walks its
// breadth-first iterators over the texts as a chain of edges, lists the
// lexicon's children of the root, and stores itself as it reloads. A token
// dictionary looks the texts up through both iterator kinds and turns ids
// from them into tokens; a forward token dictionary also has its lexicon
// walked a bounded number of steps. The trie, forward, Korean, direct and
// simple-mapping token dictionaries store themselves as they reload. The
// Korean SM dictionary runs as the product has it, without a registered
// composition: its combiners come from the input. A token dictionary's
// breadth-first iterator also takes the texts as edges whose start vertex,
// end vertex (both mod 8), edge index and kind come from their first four
// bytes, lists every vertex and answers path queries of status ids made
// from the texts' first eight bytes. Every input is also a dictionary key
// (user dictionaries store them), split into tokens by a small token
// dictionary.
// A token expander expands tokens made of rounds of an 8-byte token id and a
// 2-byte language (both little-endian), each walk bounded, and stores
// itself as it reloads.
// Composed and double-level models make their sub-models by the names their
// bytes give.
//
// The mutable dictionaries are read under a version header: their name
// header is followed by an 8-byte version block whose first byte is the
// header's major version (below 3: the legacy metadata), then the image and
// the texts. Besides the queries above, they add the pair of the first two
// texts through their editor, store themselves in the message form and in
// the header's form, and reload each with the same size.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/globals.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_input.h"
#include "i18n/input/engine/hmm/internal/storage/annotation_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/base_polyphone_word_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/bloom_filter_blacklist.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_utils.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/direct_token_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/encoded_single_trie_static_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/forward_token_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/korean_sm_token_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/korean_token_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/language_model_reader_base.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_utils.h"
#include "i18n/input/engine/hmm/internal/storage/registerer_model_factory.h"
#include "i18n/input/engine/hmm/internal/storage/simple_mapping_token_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/single_trie_mutable_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/single_trie_static_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/token_coding_utils.h"
#include "i18n/input/engine/hmm/internal/storage/token_dict_utils.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/direct_mapping_token_expander.h"
#include "i18n/input/engine/hmm/internal/storage/in_memory_token_expander.h"
#include "i18n/input/engine/hmm/internal/storage/user_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/user_dictionary_iterators.h"
#include "i18n/input/engine/hmm/internal/storage/token_expander_interface.h"
#include "i18n/input/engine/hmm/internal/storage/pointer_wrapper_mmap.h"
#include "i18n/input/engine/hmm/internal/storage/word_id_table.h"
#include "i18n/input/engine/hmm/public/data_model_interface.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"
#include "keyboard/decoder/lexicon_interface.h"

namespace {

using ::i18n_input::engine::MemoryChunk;
using ::i18n_input::engine::PointerWrapperMMap;
using ::i18n_input::engine::engine_testing::ChunkOfBytes;
using ::i18n_input::engine::engine_testing::StoredBytes;
using ::i18n_input::engine::hmm::AnnotationDictionary;
using ::i18n_input::engine::hmm::BasePolyphoneWordDictionary;
using ::i18n_input::engine::hmm::BFSIteratorInput;
using ::i18n_input::engine::hmm::BloomFilterBlacklist;
using ::i18n_input::engine::hmm::DataModelInterface;
using ::i18n_input::engine::hmm::DictionaryInterface;
using ::i18n_input::engine::hmm::DirectTokenDictionary;
using ::i18n_input::engine::hmm::LanguageModelReaderBase;
using ::i18n_input::engine::hmm::SimpleMappingTokenDictionary;
using ::i18n_input::engine::hmm::TokenDictBFSIteratorInput;
using ::i18n_input::engine::hmm::KoreanSMTokenDictionary;
using ::i18n_input::engine::hmm::KoreanTokenDictionary;
using ::i18n_input::engine::hmm::TokenDictionary;
using ::i18n_input::engine::hmm::TokenDictionaryBFSIterator;
using ::i18n_input::engine::hmm::TokenDictionaryInterface;
using ::i18n_input::engine::hmm::TokenDictionaryIterator;
using ::i18n_input::engine::hmm::TokenExpanderInterface;
using ::i18n_input::engine::hmm::TokenValue;
using ::i18n_input::engine::hmm::WordIDTable;
using ::i18n_input::engine::hmm::data_model_testing::TestDataModel;
namespace storage_utils = ::i18n_input::engine::hmm::storage_utils;

// Loads what `model` stores into a new model of its class, which must
// occupy exactly those bytes.
template <typename Model>
std::unique_ptr<Model> StoredAndReloaded(const Model& model) {
  const std::string stored = StoredBytes(model);
  CHECK_EQ(stored.size(), model.GetSerializedSizeInBytes());
  std::unique_ptr<Model> reloaded(new Model);
  const absl::StatusOr<size_t> used =
      reloaded->LoadFromMemoryChunk(ChunkOfBytes(stored), "");
  CHECK(used.ok()) << used.status();
  CHECK_EQ(*used, stored.size());
  return reloaded;
}

void QueryWordIdTable(const WordIDTable& table, absl::string_view queries) {
  lw_fuzz::FuzzInput input(reinterpret_cast<const uint8_t*>(queries.data()),
                           queries.size());
  for (int i = 0; i < 8 && !input.empty(); ++i) {
    const absl::string_view word = input.Until('/');
    const uint32_t id = table.GetWordId(word);
    std::string back;
    table.GetWordString(id, &back);
    table.IsSpecialWordID(id);
  }
  std::vector<uint32_t> ids = {0, 1, 2, 0xFFFFFFFE, 0xFFFFFFFF};
  for (int slot = 0; slot < 8; ++slot) {
    const uint32_t special = table.GetSpecialWordID(
        static_cast<WordIDTable::SpecialWordIDType>(slot));
    for (uint32_t delta : {0xFFFFFFFFu, 0u, 1u}) ids.push_back(special + delta);
  }
  for (const uint32_t id : ids) {
    std::string word;
    if (table.GetWordString(id, &word)) table.GetWordId(word);
  }

  // The stored form is stable: what a load wrote reloads to the same bytes.
  CHECK(StoredBytes(*StoredAndReloaded(table)) == StoredBytes(table));
}

void QueryBlacklist(const BloomFilterBlacklist& blacklist,
                    absl::string_view queries) {
  const std::unique_ptr<BloomFilterBlacklist> reloaded =
      StoredAndReloaded(blacklist);
  lw_fuzz::FuzzInput input(reinterpret_cast<const uint8_t*>(queries.data()),
                           queries.size());
  for (int i = 0; i < 8 && !input.empty(); ++i) {
    const absl::string_view text = input.Until('/');
    const int flags = blacklist.GetSensitiveFlag(text);
    CHECK(flags == 0 || flags == 1 || flags == 2 || flags == 4 || flags == 5 ||
          flags == 6)
        << flags;
    CHECK_EQ(reloaded->GetSensitiveFlag(text), flags);
  }
}

uint32_t Uint32Of(lw_fuzz::FuzzInput* input) {
  uint32_t value = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    value |= uint32_t{input->Byte()} << shift;
  }
  return value;
}

void QueryPolyphones(const BasePolyphoneWordDictionary& dictionary,
                     absl::string_view queries) {
  const std::unique_ptr<BasePolyphoneWordDictionary> reloaded =
      StoredAndReloaded(dictionary);
  CHECK(StoredBytes(*reloaded) == StoredBytes(dictionary));
  lw_fuzz::FuzzInput input(reinterpret_cast<const uint8_t*>(queries.data()),
                           queries.size());
  for (int i = 0; i < 8 && !input.empty(); ++i) {
    const int character = static_cast<int32_t>(Uint32Of(&input));
    std::string token;
    for (uint32_t length = input.Byte() % 9; length > 0; --length) {
      token.push_back(static_cast<char>(input.Byte()));
    }
    std::vector<int> context;
    for (uint32_t count = input.Byte() % 4; count > 0; --count) {
      context.push_back(static_cast<int32_t>(Uint32Of(&input)));
    }
    const int index = dictionary.GetPolyphoneCharacterIndex(character);
    CHECK_EQ(dictionary.IsPolyphoneCharacter(character), index != -1);
    if (index == -1) continue;
    const std::pair<float, bool> score =
        dictionary.GetGenerationScore(character, token, index, -1.0f, context);
    CHECK(score.second || score.first == 0.0f);
    CHECK(!score.second || context.size() == 3);
    const std::pair<float, bool> again =
        reloaded->GetGenerationScore(character, token, index, -1.0f, context);
    CHECK(again == score);
  }
}

void QueryAnnotations(const AnnotationDictionary& dictionary,
                      absl::string_view queries) {
  const std::unique_ptr<AnnotationDictionary> reloaded =
      StoredAndReloaded(dictionary);
  CHECK_EQ(reloaded->GetSerializedSizeInBytes(),
           dictionary.GetSerializedSizeInBytes());
  lw_fuzz::FuzzInput input(reinterpret_cast<const uint8_t*>(queries.data()),
                           queries.size());
  for (int i = 0; i < 8 && !input.empty(); ++i) {
    const absl::string_view key = input.Until('/');
    CHECK(dictionary.LookUp(key) == reloaded->LookUp(key));
  }
}

// Ids the model answers for specially, ids just past its vocabulary and
// ids from the bytes after the model.
std::vector<uint32_t> LanguageModelQueryIds(const LanguageModelReaderBase& lm,
                                            absl::string_view tail) {
  std::vector<uint32_t> ids = {0,
                               1,
                               lm.SentenceStartID(),
                               lm.SentenceEndID(),
                               lm.UnkID(),
                               lm.NoneID(),
                               lm.MaxTermID(),
                               lm.MaxTermID() + 1,
                               (1u << 23) | (3u << 8) | 51u,
                               0xFFFFFFFF};
  for (size_t i = 0; i < 4 && (i + 1) * 4 <= tail.size(); ++i) {
    uint32_t id = 0;
    std::memcpy(&id, tail.data() + 4 * i, sizeof(id));
    ids.push_back(id);
  }
  return ids;
}

void CheckFiniteScore(float score, const uint32_t* words, int nwords) {
  CHECK(std::isfinite(score)) << "score " << score << " of "
                              << LMBase::NGramToDebugString(words, nwords);
}

void QueryLanguageModel(LanguageModelReaderBase* lm, absl::string_view tail) {
  const std::vector<uint32_t> ids = LanguageModelQueryIds(*lm, tail);
  for (size_t i = 0; i < ids.size(); ++i) {
    for (size_t j = 0; j < ids.size(); ++j) {
      const uint32_t ngram[3] = {ids[i], ids[j], ids[(i + j) % ids.size()]};
      for (int n = 1; n <= 3; ++n) {
        int found = 0;
        uint64_t history = 0;
        CheckFiniteScore(lm->LookupNGram(ngram, n, &history, &found), ngram, n);
        CHECK(found >= 0 && found <= n) << found << " words found of " << n;
        CheckFiniteScore(lm->LookupNGramNoBackoff(ngram, n, nullptr, nullptr),
                         ngram, n);
      }
    }
  }
  if (lm->IsHistorySupported()) {
    uint64_t history = lm->NullHistory();
    for (const uint32_t id : ids) {
      CheckFiniteScore(lm->Lookup(history, id, &history, nullptr), &id, 1);
    }
  }
  if (lm->has_lookup_nextwords()) {
    for (const uint32_t id : ids) {
      for (const int max_results : {0, 3}) {
        std::vector<uint32_t> next;
        std::vector<float> scores;
        std::vector<int> orders;
        int count = 0;
        lm->LookupNGramNextWordsContinuedBackoff(&id, 1, max_results, &count,
                                                 &next, &scores, &orders);
        CHECK_EQ(static_cast<size_t>(count), next.size());
        CHECK_EQ(next.size(), scores.size());
        CHECK(max_results == 0 || count <= max_results);
        for (const float score : scores) CheckFiniteScore(score, &id, 1);
      }
    }
  }
}

// The registered name of a dictionary's class.
std::string DictionaryClassName(const DictionaryInterface& dictionary) {
  namespace hmm = ::i18n_input::engine::hmm;
  if (dynamic_cast<const hmm::EncodedSingleTrieStaticDictionary*>(
          &dictionary) != nullptr) {
    return hmm::EncodedSingleTrieStaticDictionary::kClassName;
  }
  if (dynamic_cast<const hmm::SingleTrieStaticDictionary*>(&dictionary) !=
      nullptr) {
    return hmm::SingleTrieStaticDictionary::kClassName;
  }
  if (dynamic_cast<const hmm::MutableDictionary*>(&dictionary) != nullptr) {
    return hmm::MutableDictionary::kClassName;
  }
  if (dynamic_cast<const hmm::SingleTrieMutableDictionary*>(&dictionary) !=
      nullptr) {
    return hmm::SingleTrieMutableDictionary::kClassName;
  }
  if (const auto* user_dictionary =
          dynamic_cast<const hmm::UserDictionary*>(&dictionary)) {
    return user_dictionary->GetClassName();
  }
  return hmm::StaticDictionary::kClassName;
}

constexpr int kMaxDictionaryTexts = 4;
constexpr int kMaxDictionarySteps = 64;

// Reads every accessor of the entry an iterator is on, and the entry again
// by its id. (A damaged trie may disagree with itself between a walk and a
// reverse lookup, so the answers are not compared.)
template <typename Iterator>
void ReadEntryAndItsId(const DictionaryInterface& dictionary,
                       const Iterator& iterator) {
  std::string text;
  MemoryChunk payload;
  uint16_t fingerprint = 0;
  iterator.GetKey(&text);
  iterator.GetValue(&text);
  iterator.GetKeyValuePayload(&payload);
  iterator.GetValuePayload(&payload);
  iterator.GetValueFingerprint(&fingerprint);
  uint64_t id = 0;
  if (!iterator.GetEntryId(&id)) return;
  dictionary.GetKey(id, &text);
  dictionary.GetValue(id, &text);
  dictionary.GetKeyValuePayload(id, &payload);
  dictionary.GetValuePayload(id, &payload);
  dictionary.GetValueFingerprint(id, &fingerprint);
}

void WalkDictionaryIterator(const DictionaryInterface& dictionary,
                            DictionaryInterface::Iterator* iterator,
                            absl::string_view text) {
  if (iterator == nullptr) return;
  if (iterator->Push(text)) {
    for (int step = 0; step < kMaxDictionarySteps && !iterator->Done();
         ++step, iterator->Next()) {
      ReadEntryAndItsId(dictionary, *iterator);
    }
  }
  iterator->Pop();
  iterator->Reset();
  iterator->Destroy();
}

// Answers the path queries of a status id, which may name nothing: those
// every breadth-first iterator has, and a token iterator's bitwise property.
template <typename BFSIterator, typename StatusId>
void QueryLatticePath(const BFSIterator& iterator, StatusId status) {
  std::vector<i18n_input::engine::lib::lattice::EdgeStub> path;
  i18n_input::engine::lib::lattice::Range range;
  float weight = 0;
  iterator.GetReversedLatticeEdgePath(status, &path);
  iterator.GetPathRange(status, &range);
  iterator.GetPathWeight(status, &weight);
}

void QueryTokenPath(const TokenDictionaryBFSIterator& iterator,
                    uint64_t status) {
  QueryLatticePath(iterator, status);
  iterator.GetBitwiseProperty(status);
}

// The texts as the chain of edges 0-1, 1-2, ..., with the matches at each
// vertex.
void WalkDictionaryBFSIterator(const DictionaryInterface& dictionary,
                               DictionaryInterface::BFSIterator* iterator,
                               const std::vector<absl::string_view>& texts) {
  if (iterator == nullptr) return;
  for (size_t i = 0; i < texts.size(); ++i) {
    BFSIteratorInput edge;
    edge.start_vertex = static_cast<int32_t>(i);
    edge.end_vertex = static_cast<int32_t>(i + 1);
    edge.weight = -1;
    edge.query = texts[i];
    edge.input_length = 1;
    edge.can_start_word = edge.can_append = edge.can_continue = true;
    edge.property_bits = static_cast<uint8_t>(i & 1);
    iterator->Add(edge);
    iterator->PrepareEntries(static_cast<int>(i + 1));
    for (int step = 0; step < kMaxDictionarySteps && !iterator->Done();
         ++step, iterator->Next()) {
      ReadEntryAndItsId(dictionary, *iterator);
      uint32_t status = 0;
      if (iterator->GetStatusId(&status)) QueryLatticePath(*iterator, status);
      iterator->GetRankingScore();
      iterator->IsKeyExactMatch();
    }
  }
  iterator->ResetFrom(0);
  iterator->Destroy();
}

void QueryDictionary(const DictionaryInterface& dictionary,
                     absl::string_view queries) {
  lw_fuzz::FuzzInput input(reinterpret_cast<const uint8_t*>(queries.data()),
                           queries.size());
  std::vector<absl::string_view> texts;
  for (int i = 0; i < kMaxDictionaryTexts && !input.empty(); ++i) {
    texts.push_back(input.Until('/'));
  }
  if (texts.empty()) texts.push_back("");
  for (const absl::string_view text : texts) {
    for (const auto type : {DictionaryInterface::kExactMatch,
                            DictionaryInterface::kPrefixMatch}) {
      WalkDictionaryIterator(dictionary, dictionary.GetKeyIterator(type), text);
      WalkDictionaryIterator(dictionary, dictionary.GetValueIterator(type),
                             text);
    }
    // Entry ids from the text's bytes, as key and value entries.
    uint64_t raw = 0;
    if (!text.empty()) {
      std::memcpy(&raw, text.data(), std::min(text.size(), sizeof(raw)));
    }
    for (const uint64_t id :
         {raw, raw & 0xFFFFFFFFu, raw | DictionaryInterface::kKeyEntryBit,
          DictionaryInterface::KeyEntryId(static_cast<uint32_t>(raw), 511)}) {
      std::string text_out;
      MemoryChunk payload;
      uint16_t fingerprint = 0;
      dictionary.GetKey(id, &text_out);
      dictionary.GetValue(id, &text_out);
      dictionary.GetKeyValuePayload(id, &payload);
      dictionary.GetKeyValuePayload(id, nullptr);
      dictionary.GetValuePayload(id, &payload);
      dictionary.GetValueFingerprint(id, &fingerprint);
    }
  }
  for (const auto type : {DictionaryInterface::kExactMatch,
                          DictionaryInterface::kPrefixMatch}) {
    DictionaryInterface::BFSIteratorOptions options;
    options.lookup_type = type;
    options.max_multi_edge_results = 1;
    options.non_exact_match_penalty = -1;
    options.payload_scorer = [](const MemoryChunk& key_value,
                                const MemoryChunk& value) {
      return static_cast<float>(key_value.GetSize() + value.GetSize());
    };
    WalkDictionaryBFSIterator(dictionary, dictionary.GetBFSKeyIterator(options),
                              texts);
    WalkDictionaryBFSIterator(dictionary,
                              dictionary.GetBFSValueIterator(options), texts);
  }

  std::unique_ptr<keyboard::decoder::LexiconInterface> lexicon(
      dictionary.GetTraversableLexiconInterface(nullptr));
  if (lexicon != nullptr) {
    std::vector<keyboard::decoder::LexiconNode> children;
    lexicon->GetChildren(lexicon->GetRootNode(), &children);
    for (size_t i = 0; i < children.size() && i < 16; ++i) {
      float log_prob = 0;
      lexicon->GetKey(children[i]);
      lexicon->IsEndOfTerm(children[i]);
      lexicon->TermLogProb(children[i], &log_prob);
      std::vector<keyboard::decoder::LexiconNode> grandchildren;
      lexicon->GetChildren(children[i], &grandchildren);
      for (const auto& grandchild : grandchildren) lexicon->GetKey(grandchild);
    }
  }

  // The stored form is stable: what a load wrote reloads to the same bytes.
  const std::string stored = StoredBytes(dictionary);
  CHECK_EQ(stored.size(), dictionary.GetSerializedSizeInBytes());
  if (stored.empty()) return;
  std::unique_ptr<DataModelInterface> reloaded(
      i18n_input::engine::storage_utils::DataModelFactory::CreateByTypeName(
          DictionaryClassName(dictionary)));
  CHECK(reloaded != nullptr);
  const absl::StatusOr<size_t> used =
      reloaded->LoadFromMemoryChunk(ChunkOfBytes(stored), "");
  CHECK(used.ok()) << used.status();
  CHECK_EQ(*used, stored.size());
  CHECK(StoredBytes(dynamic_cast<const DictionaryInterface&>(*reloaded)) ==
        stored);
}

// Reads the current match and turns its id back into a token.
template <typename Iterator>
void ReadTokenMatch(const TokenDictionaryInterface& dictionary,
                    const Iterator& iterator) {
  TokenValue value;
  if (iterator.GetTokenValue(&value)) {
    std::string token;
    dictionary.GetToken(value, &token);
  }
  iterator.GetScore();
}

void WalkTokenIterator(const TokenDictionaryInterface& dictionary,
                       TokenDictionaryIterator* iterator,
                       const std::vector<absl::string_view>& texts) {
  if (iterator == nullptr) return;
  for (const absl::string_view text : texts) {
    for (const bool source : {true, false}) {
      const bool pushed = source ? iterator->PushSource(-1, 26, text)
                                 : iterator->PushTarget(-1, 26, text);
      iterator->PushSeparator();
      iterator->GetNumQuerySegments();
      for (int step = 0; step < kMaxDictionarySteps && !iterator->Done();
           ++step, iterator->Next()) {
        ReadTokenMatch(dictionary, *iterator);
      }
      if (pushed) iterator->Pop();
      iterator->Reset();
    }
    i18n_input::engine::hmm::token_dict_utils::GetTokenValue(
        iterator, text, true, 26, true, nullptr);
  }
  iterator->Destroy();
}

// The texts as the chain of edges 0-1, 1-2, ..., source and target edges
// in turn, with the matches at each vertex.
void WalkTokenBFSIterator(const TokenDictionaryInterface& dictionary,
                          TokenDictionaryBFSIterator* iterator,
                          const std::vector<absl::string_view>& texts) {
  if (iterator == nullptr) return;
  for (size_t i = 0; i < texts.size(); ++i) {
    TokenDictBFSIteratorInput edge;
    edge.start_vertex = static_cast<int32_t>(i);
    edge.end_vertex = static_cast<int32_t>(i + 1);
    edge.weight = -1;
    edge.text = texts[i];
    edge.unit_count = 1;
    edge.may_start_at_root = edge.can_append = edge.can_continue = true;
    edge.input_type = (i & 1) != 0 ? TokenDictionaryBFSIterator::kTargetInput
                                   : TokenDictionaryBFSIterator::kSourceInput;
    iterator->Add(edge);
    iterator->PrepareEntries(static_cast<int>(i + 1));
    for (int step = 0; step < kMaxDictionarySteps && !iterator->Done();
         ++step, iterator->Next()) {
      ReadTokenMatch(dictionary, *iterator);
      uint64_t status = 0;
      if (iterator->GetStatusId(&status)) QueryTokenPath(*iterator, status);
    }
  }
  iterator->ResetFrom(0);
  if (!texts.empty()) {
    i18n_input::engine::hmm::token_dict_utils::GetTokenValue(
        iterator, texts[0], true, 26, true, nullptr);
  }
  iterator->Destroy();
}

constexpr size_t kMaxLexiconSteps = 64;

// Walks the lexicon's nodes breadth-first from the root, asking every
// question of each node.
void WalkTokenLexicon(const TokenDictionaryInterface& dictionary) {
  std::unique_ptr<keyboard::decoder::LexiconInterface> lexicon(
      dictionary.GetTraversableLexiconInterface(nullptr));
  if (lexicon == nullptr) return;
  lexicon->HasPrefixProbabilities();
  lexicon->EncodesCodepoints();
  std::vector<keyboard::decoder::LexiconNode> queue = {lexicon->GetRootNode()};
  for (size_t step = 0; step < queue.size() && step < kMaxLexiconSteps;
       ++step) {
    const keyboard::decoder::LexiconNode node = queue[step];
    float log_prob = 0;
    lexicon->GetKey(node);
    if (lexicon->TermLogProb(node, &log_prob)) {
      CHECK(std::isfinite(log_prob) && log_prob <= 0) << log_prob;
    }
    lexicon->PrefixLogProb(node, &log_prob);
    lexicon->IsEndOfTerm(node);
    std::vector<keyboard::decoder::LexiconNode> children;
    lexicon->GetChildren(node, &children);
    for (const auto& child : children) {
      if (queue.size() >= kMaxLexiconSteps) break;
      queue.push_back(child);
    }
  }
}

// The first bytes of a text as a number, zero-filled.
uint64_t LeadingBytesOf(absl::string_view text) {
  uint64_t raw = 0;
  std::memcpy(&raw, text.data(), std::min(text.size(), sizeof(raw)));
  return raw;
}

// The texts as edges between vertices below 8 that their bytes choose.
void WalkTokenBFSLattice(const TokenDictionaryInterface& dictionary,
                         TokenDictionaryBFSIterator* iterator,
                         const std::vector<absl::string_view>& texts) {
  if (iterator == nullptr) return;
  constexpr int kLatticeVertices = 8;
  for (const absl::string_view text : texts) {
    const uint64_t raw = LeadingBytesOf(text);
    TokenDictBFSIteratorInput edge;
    edge.start_vertex = static_cast<int32_t>(raw % kLatticeVertices);
    edge.end_vertex = static_cast<int32_t>((raw >> 8) % kLatticeVertices);
    edge.edge_index = static_cast<int32_t>((raw >> 16) & 0xFF);
    edge.input_type = static_cast<int32_t>((raw >> 24) & 3);
    edge.text = text;
    edge.weight = 1;
    iterator->Add(edge);
  }
  for (int vertex = 0; vertex < kLatticeVertices; ++vertex) {
    iterator->PrepareEntries(vertex);
    for (int step = 0; step < kMaxDictionarySteps && !iterator->Done();
         ++step, iterator->Next()) {
      ReadTokenMatch(dictionary, *iterator);
      uint64_t status = 0;
      if (iterator->GetStatusId(&status)) QueryTokenPath(*iterator, status);
    }
  }
  for (const absl::string_view text : texts) {
    QueryTokenPath(*iterator, LeadingBytesOf(text));
  }
  iterator->Destroy();
}

// A loaded dictionary of the class stores what it reloads.
template <typename Dictionary>
void CheckTokenDictionaryReloads(const TokenDictionaryInterface& dictionary) {
  if (const auto* typed = dynamic_cast<const Dictionary*>(&dictionary)) {
    if (typed->loaded()) {
      CHECK(StoredBytes(*StoredAndReloaded(*typed)) == StoredBytes(*typed));
    }
  }
}

// Splits a key into tokens; what it answers lies inside the key's bytes:
// every token but the empty one takes at least one byte.
void DecodeKey(const TokenDictionaryInterface& dictionary,
               const std::string& key) {
  std::vector<std::string> tokens;
  std::vector<int> languages;
  if (i18n_input::engine::hmm::token_coding_utils::DecodeTokensFromKeyString(
          &dictionary, key, true, &tokens, &languages)) {
    CHECK_EQ(tokens.size(), languages.size());
    CHECK_LE(tokens.size(), key.size());
  }
}

void QueryTokenDictionary(const TokenDictionaryInterface& dictionary,
                          absl::string_view queries) {
  lw_fuzz::FuzzInput input(reinterpret_cast<const uint8_t*>(queries.data()),
                           queries.size());
  std::vector<absl::string_view> texts;
  for (int i = 0; i < kMaxDictionaryTexts && !input.empty(); ++i) {
    texts.push_back(input.Until('/'));
  }
  WalkTokenIterator(dictionary, dictionary.GetIterator(), texts);
  WalkTokenBFSIterator(dictionary, dictionary.GetBFSIterator(), texts);
  WalkTokenBFSLattice(dictionary, dictionary.GetBFSIterator(), texts);
  // Ids from the texts' bytes, as they are and as code points.
  for (const absl::string_view text : texts) {
    const uint64_t raw = LeadingBytesOf(text);
    for (const uint64_t id :
         {raw, raw & i18n_input::engine::hmm::kTokenPayloadMask,
          raw | i18n_input::engine::hmm::kTargetCodePointBit,
          raw | i18n_input::engine::hmm::kCodePointBit}) {
      TokenValue value;
      value.token_id = id;
      std::string token;
      dictionary.GetToken(value, &token);
      dictionary.UpdateEncodedString(&value);
    }
  }
  DecodeKey(dictionary, std::string(queries));
  WalkTokenLexicon(dictionary);
  CheckTokenDictionaryReloads<TokenDictionary>(dictionary);
  CheckTokenDictionaryReloads<
      i18n_input::engine::hmm::ForwardTokenDictionary>(dictionary);
  CheckTokenDictionaryReloads<KoreanTokenDictionary>(dictionary);
  CheckTokenDictionaryReloads<DirectTokenDictionary>(dictionary);
  CheckTokenDictionaryReloads<SimpleMappingTokenDictionary>(dictionary);
  if (const auto* sm_dictionary =
          dynamic_cast<const KoreanSMTokenDictionary*>(&dictionary)) {
    CHECK(StoredBytes(*StoredAndReloaded(*sm_dictionary)) ==
          StoredBytes(*sm_dictionary));
  }
}

constexpr int kMaxExpanderSources = 8;
constexpr int kMaxExpansionSteps = 512;

void QueryTokenExpander(const TokenExpanderInterface& expander,
                        absl::string_view queries) {
  namespace hmm = ::i18n_input::engine::hmm;
  expander.GetExpansionType();
  const auto* direct =
      dynamic_cast<const hmm::DirectMappingTokenExpander*>(&expander);
  TokenExpanderInterface::Iterator* const iterator = expander.GetIterator();
  if (iterator != nullptr) {
    lw_fuzz::FuzzInput input(reinterpret_cast<const uint8_t*>(queries.data()),
                             queries.size());
    for (int i = 0; i < kMaxExpanderSources && !input.empty(); ++i) {
      TokenValue source;
      source.token_id = Uint32Of(&input);
      source.token_id |= uint64_t{Uint32Of(&input)} << 32;
      source.language =
          static_cast<int16_t>(input.Byte() | (uint32_t{input.Byte()} << 8));
      if (!iterator->Reset(source)) continue;
      for (int step = 0; step < kMaxExpansionSteps && !iterator->Done();
           ++step, iterator->Next()) {
        TokenValue value;
        float score = 1;
        CHECK(iterator->Get(&value, &score));
        // Scores of the compact table are one-byte codes over [-20, 0].
        CHECK(direct == nullptr || (score <= 0 && score >= -20)) << score;
      }
    }
    iterator->Destroy();
  }

  // The stored form is stable: what a load wrote reloads to the same bytes.
  if (direct != nullptr) {
    if (direct->loaded()) {
      CHECK(StoredBytes(*StoredAndReloaded(*direct)) == StoredBytes(*direct));
    }
    return;
  }
  const auto* in_memory =
      dynamic_cast<const hmm::InMemoryTokenExpander*>(&expander);
  if (in_memory == nullptr) return;
  const std::string stored = StoredBytes(*in_memory);
  // Only the padding after the scores is not written.
  CHECK_EQ(i18n_input::engine::buffer_utils::PaddedSize(stored.size(), 8),
           in_memory->GetSerializedSizeInBytes());
  hmm::InMemoryTokenExpander reloaded;
  const absl::StatusOr<size_t> used =
      reloaded.LoadFromMemoryChunk(ChunkOfBytes(stored), "");
  CHECK(used.ok()) << used.status();
  CHECK_EQ(*used, stored.size());
  CHECK(StoredBytes(reloaded) == stored);
}

// Texts stored reversed, as the lookups expect: "ab", "한" and "%".
const TokenDictionaryInterface& KeyDecodingDictionary() {
  static const TokenDictionaryInterface* const dictionary =
      i18n_input::engine::hmm::token_dictionary_testing::MakeTokenDictionary(
          {{"ba", (uint64_t{1} << 29) | 1},
           {"\xED\x95\x9C", (uint64_t{1} << 29) | 2},
           {"%", (uint64_t{1} << 29) | 3}},
          {1, true, 9})
          .release();
  return *dictionary;
}

using ::i18n_input::engine::DataVersionHeader;
using ::i18n_input::engine::hmm::MutableDictionaryInterface;

// Payload sizes the fuzz target still allocates for an edit.
constexpr int32_t kMaxFuzzPayloadBytes = 64;

// Loads the dictionary's stored bytes into a new one under the header;
// the same size of entries, every byte used.
void CheckReloads(const MutableDictionaryInterface& dictionary,
                  const std::string& name, const DataVersionHeader& header,
                  const std::string& stored) {
  CHECK_EQ(stored.size(), dictionary.GetSerializedSizeInBytes(header));
  std::unique_ptr<DataModelInterface> model(
      i18n_input::engine::storage_utils::DataModelFactory::CreateByTypeName(
          name));
  auto* reloaded = dynamic_cast<MutableDictionaryInterface*>(model.get());
  CHECK(reloaded != nullptr);
  CHECK_EQ(reloaded->Load(ChunkOfBytes(stored), header), stored.size());
  CHECK_EQ(reloaded->Size(), dictionary.Size());
}

void EditMutableDictionary(MutableDictionaryInterface* dictionary,
                           const std::string& name,
                           const DataVersionHeader& header,
                           absl::string_view queries) {
  lw_fuzz::FuzzInput input(reinterpret_cast<const uint8_t*>(queries.data()),
                           queries.size());
  const absl::string_view key = input.Until('/');
  const absl::string_view value = input.Until('/');
  int32_t value_payload_bytes = 0;
  if (const auto* two_trie =
          dynamic_cast<const i18n_input::engine::hmm::MutableDictionary*>(
              dictionary)) {
    value_payload_bytes = two_trie->meta_data().bytes_per_value_payload();
  }
  const int32_t key_value_payload_bytes =
      dictionary->GetBytesPerKeyValuePayload();
  // Loads refuse payload sizes the stored tables cannot hold, but tables
  // without phrases may agree with any size; the editor sizes its buffers
  // from them, and so would the payloads below.
  if (key_value_payload_bytes < 0 ||
      key_value_payload_bytes > kMaxFuzzPayloadBytes ||
      value_payload_bytes < 0 || value_payload_bytes > kMaxFuzzPayloadBytes) {
    return;
  }
  DictionaryInterface::Editor* editor = dictionary->Edit();
  if (editor != nullptr) {
    MemoryChunk key_value_payload;
    MemoryChunk value_payload;
    CHECK(key_value_payload.Resize(key_value_payload_bytes));
    CHECK(value_payload.Resize(value_payload_bytes));
    editor->Add(key, value, key_value_payload, value_payload);
    editor->Destroy();
  }
  MemoryChunk chunk;
  i18n_input::engine::MemoryChunkStoragePersister persister(&chunk);
  CHECK(dictionary->Persist(&persister, header));
  CheckReloads(*dictionary, name, header,
               std::string(chunk.GetConstBasePointer(), chunk.GetSize()));
  CheckReloads(*dictionary, name,
               i18n_input::engine::hmm::mutable_dictionary_internal::
                   CurrentVersionHeader(),
               StoredBytes(*dictionary));
}

bool IsMutableDictionaryName(const std::string& name) {
  return name == i18n_input::engine::hmm::MutableDictionary::kClassName ||
         name ==
             i18n_input::engine::hmm::SingleTrieMutableDictionary::kClassName;
}

// The version block after the name header, the image, then the texts.
void FuzzMutableDictionary(const MemoryChunk& chunk, uint64_t position,
                           const std::string& name, absl::string_view input) {
  constexpr uint64_t kVersionBlockBytes = 8;
  if (input.size() - position < kVersionBlockBytes) return;
  DataVersionHeader header;
  header.major_version = static_cast<uint8_t>(input[position]);
  position += kVersionBlockBytes;
  std::unique_ptr<DataModelInterface> model(
      i18n_input::engine::storage_utils::DataModelFactory::CreateByTypeName(
          name));
  auto* dictionary = dynamic_cast<MutableDictionaryInterface*>(model.get());
  CHECK(dictionary != nullptr);
  const size_t used = dictionary->Load(
      chunk.GetSubChunk(position, input.size() - position), header);
  if (used == 0) return;
  CHECK_LE(position + used,
           i18n_input::engine::buffer_utils::PaddedSize(input.size(), 8))
      << "a model occupies more than its bytes";
  const absl::string_view rest = position + used < input.size()
                                     ? input.substr(position + used)
                                     : absl::string_view();
  QueryDictionary(*dictionary, rest);
  EditMutableDictionary(dictionary, name, header, rest);
}

using ::i18n_input::engine::hmm::UserDictionary;

// At most this many pairs of each walk, to keep runs short.
constexpr int kMaxUserDictionaryWalk = 256;

// Scores of the key iterator's pairs, by iterator and by entry id.
void WalkUserDictionaryKeys(const UserDictionary& dictionary) {
  DictionaryInterface::Iterator* keys =
      dictionary.GetKeyIterator(DictionaryInterface::kPrefixMatch);
  if (keys == nullptr) return;
  keys->Push("");
  for (int i = 0; i < kMaxUserDictionaryWalk && !keys->Done();
       ++i, keys->Next()) {
    MemoryChunk payload;
    if (keys->GetKeyValuePayload(&payload)) CHECK_EQ(payload.GetSize(), 1u);
    uint64_t entry_id = 0;
    if (keys->GetEntryId(&entry_id)) {
      dictionary.GetKeyValuePayload(entry_id, &payload);
      dictionary.GetValuePayload(entry_id, &payload);
    }
  }
  keys->Destroy();
}

// Value totals by iterator and by entry id; the pairs of each value.
void WalkUserDictionaryValues(const UserDictionary& dictionary) {
  DictionaryInterface::Iterator* values =
      dictionary.GetValueIterator(DictionaryInterface::kPrefixMatch);
  if (values == nullptr) return;
  values->Push("");
  for (int i = 0; i < kMaxUserDictionaryWalk && !values->Done();
       ++i, values->Next()) {
    MemoryChunk payload;
    if (values->GetValuePayload(&payload)) CHECK_EQ(payload.GetSize(), 4u);
    uint64_t entry_id = 0;
    if (values->GetEntryId(&entry_id)) {
      dictionary.GetValuePayload(entry_id, &payload);
    }
    std::string value;
    if (!values->GetValue(&value)) continue;
    DictionaryInterface::Iterator* pairs =
        dictionary.GetTraverseByEntryValueIterator(
            DictionaryInterface::kExactMatch);
    if (pairs == nullptr) continue;
    pairs->Push(value);
    for (int j = 0; j < kMaxUserDictionaryWalk && !pairs->Done();
         ++j, pairs->Next()) {
    }
    pairs->Destroy();
  }
  values->Destroy();
}

// A load always leaves the dictionary loaded; after walks and an edit from
// the texts (key/value), its stored bytes reload with the same pairs.
void FuzzUserDictionary(UserDictionary* dictionary, absl::string_view rest) {
  CHECK_GT(dictionary->GetSerializedSizeInBytes(), 0u);
  UserDictionary::TraverseIterator* traverse = dictionary->Traverse();
  if (traverse != nullptr) {
    for (int i = 0; i < kMaxUserDictionaryWalk && !traverse->Done();
         ++i, traverse->Next()) {
      UserDictionary::Entry entry;
      traverse->GetEntry(&entry);
    }
    traverse->Destroy();
  }
  WalkUserDictionaryKeys(*dictionary);
  WalkUserDictionaryValues(*dictionary);
  lw_fuzz::FuzzInput input(reinterpret_cast<const uint8_t*>(rest.data()),
                           rest.size());
  const absl::string_view key = input.Until('/');
  const absl::string_view value = input.Until('/');
  if (!key.empty() && !value.empty()) {
    dictionary->AddCount(key, value, 2, true, false, 0);
    dictionary->DecreaseCount(key, value, 1, false, false, 0);
  }
  const std::string stored = StoredBytes(*dictionary);
  CHECK_EQ(stored.size(), dictionary->GetSerializedSizeInBytes());
  std::unique_ptr<DataModelInterface> model(
      i18n_input::engine::storage_utils::DataModelFactory::CreateByTypeName(
          dictionary->GetClassName()));
  auto* reloaded = dynamic_cast<UserDictionary*>(model.get());
  CHECK(reloaded != nullptr);
  const MemoryChunk stored_chunk = ChunkOfBytes(stored);
  const absl::StatusOr<size_t> used =
      reloaded->TryLoadFromMemoryChunk(stored_chunk);
  CHECK(used.ok()) << used.status();
  CHECK_EQ(*used, stored.size());
  CHECK_EQ(reloaded->Size(), dictionary->Size());
  // A dictionary without version is stored as the current one.
  const std::string version = dictionary->GetVersion();
  CHECK_EQ(reloaded->GetVersion(), version.empty() ? "3.1" : version);
}

void QueryLoadedModel(DataModelInterface* model, absl::string_view input,
                      size_t consumed) {
  if (const auto* test_model = dynamic_cast<const TestDataModel*>(model)) {
    const absl::string_view payload = test_model->payload();
    CHECK(payload.empty() || (payload.data() >= input.data() &&
                              payload.data() + payload.size() <=
                                  input.data() + input.size()))
        << "payload outside the input";
  }
  // Language models may count padding the input does not hold.
  const absl::string_view rest =
      consumed < input.size() ? input.substr(consumed) : absl::string_view();
  if (const auto* table = dynamic_cast<const WordIDTable*>(model)) {
    QueryWordIdTable(*table, rest);
  }
  if (const auto* blacklist =
          dynamic_cast<const BloomFilterBlacklist*>(model)) {
    QueryBlacklist(*blacklist, rest);
  }
  if (const auto* dictionary =
          dynamic_cast<const BasePolyphoneWordDictionary*>(model)) {
    QueryPolyphones(*dictionary, rest);
  }
  if (const auto* dictionary =
          dynamic_cast<const AnnotationDictionary*>(model)) {
    QueryAnnotations(*dictionary, rest);
  }
  if (auto* lm = dynamic_cast<LanguageModelReaderBase*>(model)) {
    QueryLanguageModel(lm, rest);
  }
  if (const auto* dictionary =
          dynamic_cast<const DictionaryInterface*>(model)) {
    QueryDictionary(*dictionary, rest);
  }
  if (const auto* dictionary =
          dynamic_cast<const TokenDictionaryInterface*>(model)) {
    QueryTokenDictionary(*dictionary, rest);
  }
  if (const auto* expander =
          dynamic_cast<const TokenExpanderInterface*>(model)) {
    QueryTokenExpander(*expander, rest);
  }
  if (auto* dictionary = dynamic_cast<UserDictionary*>(model)) {
    FuzzUserDictionary(dictionary, rest);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    // Refused loads may log their reasons; logging would slow the run.
    absl::SetMinLogLevel(absl::LogSeverityAtLeast::kFatal);
    return true;
  }();
  (void)quiet;
  const lw_fuzz::ExactCopy copy(
      absl::string_view(reinterpret_cast<const char*>(data), size));
  const absl::string_view input = copy.view();
  DecodeKey(KeyDecodingDictionary(), std::string(input));
  const MemoryChunk chunk(new PointerWrapperMMap(input.data(), input.size()));
  uint64_t after_name = 0;
  std::string name;
  if (i18n_input::engine::buffer_utils::
          ReadTypeNameFromPtrWithLengthHeaderAligned(
              input.data(), input.size(), 8, &after_name, &name) &&
      IsMutableDictionaryName(name)) {
    FuzzMutableDictionary(chunk, after_name, name, input);
    return 0;
  }
  size_t consumed = 0;
  const std::unique_ptr<DataModelInterface> model(
      storage_utils::CreateModelWithNameHeader(chunk, "", &consumed));
  if (model == nullptr) return 0;
  // A model may count the padding after its last part, which the input
  // need not hold. A user dictionary that starts empty instead of loading
  // counts its own bytes.
  if (dynamic_cast<const UserDictionary*>(model.get()) == nullptr) {
    CHECK_LE(consumed, i18n_input::engine::buffer_utils::PaddedSize(size, 8))
        << "a model occupies more than its bytes";
  }
  QueryLoadedModel(model.get(), input, consumed);
  return 0;
}
