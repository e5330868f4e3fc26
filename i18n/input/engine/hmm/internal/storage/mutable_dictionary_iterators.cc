#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_iterators.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "absl/log/log.h"
#include "i18n/input/engine/gesture/proto/dictionary_based_lexicon_config.pb.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_utils.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_iterator_base.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_utils.h"
#include "i18n/input/engine/lib/internal/fast_math.h"
#include "keyboard/decoder/lexicon_interface.h"
#include "util/utf8/internal/rune.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace mutable_dictionary_internal {

// The two-trie dictionary's key and value iterators over a depth-first or
// breadth-first base; the other trie names the nodes of the phrases.
template <typename Base>
class TwoTrieIterator : public Base {
 protected:
  TwoTrieIterator(const MutableDictionary* dictionary,
                  const TrieInterface* other_trie,
                  const RangeTable* range_table,
                  const PhraseTableInterface* phrase_table,
                  typename Base::TrieIteratorType* trie_iterator,
                  uint64_t side)
      : Base(range_table, phrase_table, trie_iterator, side, kAnyRole),
        dictionary_(dictionary),
        other_trie_(other_trie) {}

  bool OtherNode(uint32_t* node) const { return this->PhraseWord(0, node); }
  bool OtherKey(std::string* key) const {
    uint32_t node = 0;
    return OtherNode(&node) && other_trie_->GetKey(node, key);
  }
  // For key iterators: the value payload and fingerprint of the current
  // entry's value.
  bool OtherValuePayload(MemoryChunk* payload) const {
    uint32_t node = 0;
    return OtherNode(&node) &&
           GetTrieValue(*other_trie_, node, &other_trie_value_) &&
           CopyPhraseTail(other_trie_value_.GetConstBasePointer(),
                          other_trie_value_.GetSize(),
                          dictionary_->ValuePayloadOffset(), payload);
  }
  bool OtherValueFingerprint(uint16_t* fingerprint) const {
    uint32_t node = 0;
    return dictionary_->meta_data().value_fingerprint_enabled() &&
           OtherNode(&node) &&
           GetTrieValue(*other_trie_, node, &other_trie_value_) &&
           ReadFingerprint(other_trie_value_, fingerprint);
  }

  const MutableDictionary* const dictionary_;
  const TrieInterface* const other_trie_;
  mutable MemoryChunk other_trie_value_;
};

// Walks the key trie; the current phrase names the value node.
template <typename Base>
class KeyIteratorImpl : public TwoTrieIterator<Base> {
 public:
  KeyIteratorImpl(const MutableDictionary* dictionary,
                  typename Base::TrieIteratorType* trie_iterator)
      : TwoTrieIterator<Base>(dictionary, dictionary->value_trie(),
             dictionary->key_value_range_table(),
             dictionary->key_value_phrase_table(), trie_iterator, 1) {}

  bool GetKey(std::string* key) const override {
    return this->trie_iterator_->GetKey(key);
  }
  bool GetValue(std::string* value) const override {
    return this->OtherKey(value);
  }
  bool GetKeyValuePayload(MemoryChunk* payload) const override {
    return this->PhraseTail(4, payload);
  }
  bool GetValuePayload(MemoryChunk* payload) const override {
    return this->OtherValuePayload(payload);
  }
  bool GetValueFingerprint(uint16_t* fingerprint) const override {
    return this->OtherValueFingerprint(fingerprint);
  }
};

// Walks the value trie; the current phrase names the key node.
template <typename Base>
class ValueIteratorImpl : public TwoTrieIterator<Base> {
 public:
  ValueIteratorImpl(const MutableDictionary* dictionary,
                    typename Base::TrieIteratorType* trie_iterator)
      : TwoTrieIterator<Base>(dictionary, dictionary->key_trie(),
             dictionary->value_key_range_table(),
             dictionary->value_key_phrase_table(), trie_iterator, 0) {}

  bool GetKey(std::string* key) const override { return this->OtherKey(key); }
  bool GetValue(std::string* value) const override {
    return this->trie_iterator_->GetKey(value);
  }
  // The key's phrase naming the current value.
  bool GetKeyValuePayload(MemoryChunk* payload) const override {
    uint32_t key_node = 0;
    const char* phrase = nullptr;
    uint64_t length = 0;
    return this->OtherNode(&key_node) &&
           GetCorrespondingPhrase(*this->dictionary_->key_trie(),
                                  *this->dictionary_->key_value_range_table(),
                                  *this->dictionary_->key_value_phrase_table(),
                                  key_node, this->node_, &phrase, &length) &&
           CopyPhraseTail(phrase, length, 4, payload);
  }
  bool GetValuePayload(MemoryChunk* payload) const override {
    return this->HasPhrase() &&
           CopyPhraseTail(this->trie_value_.GetConstBasePointer(),
                          this->trie_value_.GetSize(),
                          this->dictionary_->ValuePayloadOffset(), payload);
  }
  bool GetValueFingerprint(uint16_t* fingerprint) const override {
    return this->dictionary_->meta_data().value_fingerprint_enabled() &&
           this->HasPhrase() && ReadFingerprint(this->trie_value_, fingerprint);
  }
};

DictionaryInterface::Iterator* NewKeyIterator(
    const MutableDictionary* dictionary,
    TrieInterface::Iterator* trie_iterator) {
  return new KeyIteratorImpl<DFSIteratorBase>(dictionary, trie_iterator);
}

DictionaryInterface::Iterator* NewValueIterator(
    const MutableDictionary* dictionary,
    TrieInterface::Iterator* trie_iterator) {
  return new ValueIteratorImpl<DFSIteratorBase>(dictionary, trie_iterator);
}

DictionaryInterface::BFSIterator* NewBFSKeyIterator(
    const MutableDictionary* dictionary,
    TrieInterface::BFSIterator* trie_iterator) {
  return new KeyIteratorImpl<BFSIteratorBase>(dictionary, trie_iterator);
}

// The key trie code point by code point (or byte by byte). Node ids are the
// trie's traversable node ids.
class TraversableLexiconImpl : public keyboard::decoder::LexiconInterface {
 public:
  TraversableLexiconImpl(const MutableDictionary* dictionary,
                         const std::string* config)
      : dictionary_(dictionary) {
    if (config != nullptr && !config_.ParseFromString(*config)) {
      LOG(ERROR) << "Failed to parse config string, default config is used.";
      config_.Clear();
    }
  }

  keyboard::decoder::LexiconNode GetRootNode() const override {
    return dictionary_utils::TrieLexiconRoot(trie());
  }

  std::string GetKey(
      const keyboard::decoder::LexiconNode& node) const override {
    std::string key = dictionary_utils::TrieLexiconKey(trie(), TrieNode(node));
    if (config_.has_skipped_label() && !key.empty()) {
      std::string kept;
      for (const char byte : key) {
        if (!IsSeparator(byte)) kept.push_back(byte);
      }
      key.swap(kept);
    }
    return key;
  }

  void GetChildren(
      const keyboard::decoder::LexiconNode& node,
      std::vector<keyboard::decoder::LexiconNode>* children) const override {
    children->clear();
    if (trie() == nullptr) return;
    AppendChildren(TrieNode(node), "", children);
  }

  bool TermLogProb(const keyboard::decoder::LexiconNode& node,
                   float* log_prob) const override {
    uint32_t key_node = 0;
    RangeTable::Range range;
    if (trie() == nullptr ||
        !trie()->GetNodeIdByTraversableNodeId(TrieNode(node), &key_node) ||
        !GetRangeOfNode(*trie(), key_node, &range)) {
      return false;
    }
    uint32_t best = 0;
    for (int32_t i = 0; i < range.length; ++i) {
      const char* phrase = nullptr;
      uint64_t length = 0;
      uint32_t first_word = 0;
      if (GetPhraseByRangeTablePosition(
              *dictionary_->key_value_range_table(),
              *dictionary_->key_value_phrase_table(),
              int64_t{range.start} + i, nullptr, &phrase, &length) &&
          ReadUint32At(phrase, length, 4, &first_word)) {
        const uint32_t count = first_word & 0x7FFFFFF;
        if (count > best) best = count;
      }
    }
    if (best == 0) return false;
    // ln x = log2 x * ln 2.
    *log_prob = FastMathInstance.FastLog2(static_cast<float>(best)) *
                0.69314718f;
    return true;
  }

  bool PrefixLogProb(const keyboard::decoder::LexiconNode& /*node*/,
                     float* /*log_prob*/) const override {
    return false;
  }

  bool IsEndOfTerm(const keyboard::decoder::LexiconNode& node) const override {
    uint32_t key_node = 0;
    return trie() != nullptr &&
           trie()->GetNodeIdByTraversableNodeId(TrieNode(node), &key_node);
  }

  bool HasPrefixProbabilities() const override { return false; }
  bool EncodesCodepoints() const override {
    return config_.encodes_codepoints();
  }

 private:
  static uint32_t TrieNode(const keyboard::decoder::LexiconNode& node) {
    return static_cast<uint32_t>(node.id);
  }
  const TrieInterface* trie() const {
    return dictionary_->loaded() ? dictionary_->key_trie() : nullptr;
  }
  bool IsSeparator(char byte) const {
    return config_.has_skipped_label() &&
           static_cast<unsigned char>(byte) ==
               static_cast<uint32_t>(config_.skipped_label());
  }

  // The bytes a UTF-8 lead byte announces; 1 for bytes that lead nothing.
  static int AnnouncedLength(unsigned char lead) {
    if (lead >= 0xC0 && lead < 0xE0) return 2;
    if (lead >= 0xE0 && lead < 0xF0) return 3;
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    return 1;
  }

  // Deep or wide tries end the recursion at their leaves: every step goes
  // one trie edge down.
  void AppendChildren(
      uint32_t trie_node, const std::string& prefix,
      std::vector<keyboard::decoder::LexiconNode>* children) const {
    std::vector<std::string> labels;
    std::vector<uint32_t> trie_children;
    if (!trie()->GetChildrenByTraversableNodeId(trie_node, &labels,
                                                &trie_children)) {
      return;
    }
    for (size_t i = 0; i < labels.size() && i < trie_children.size(); ++i) {
      const std::string& label = labels[i];
      if (label.empty()) continue;
      if (label.size() == 1 && IsSeparator(label[0])) {
        AppendChildren(trie_children[i], prefix, children);
        continue;
      }
      if (!config_.encodes_codepoints()) {
        children->push_back(
            {static_cast<unsigned char>(label[0]), trie_children[i]});
        continue;
      }
      const std::string text = prefix + label;
      const int announced =
          AnnouncedLength(static_cast<unsigned char>(text[0]));
      if (announced > static_cast<int>(text.size())) {
        AppendChildren(trie_children[i], text, children);
        continue;
      }
      Rune code_point = Runeerror;
      charntorune(&code_point, text.data(), announced);
      children->push_back({static_cast<int32_t>(code_point), trie_children[i]});
    }
  }

  const MutableDictionary* const dictionary_;
  proto::DictionaryBasedLexiconConfig config_;
};

keyboard::decoder::LexiconInterface* NewTraversableLexicon(
    const MutableDictionary* dictionary, const std::string* config) {
  return new TraversableLexiconImpl(dictionary, config);
}

}  // namespace mutable_dictionary_internal
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
