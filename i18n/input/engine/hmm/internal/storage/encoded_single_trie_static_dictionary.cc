#include "i18n/input/engine/hmm/internal/storage/encoded_single_trie_static_dictionary.h"

#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

const auto kEncodedSingleTrieStaticDictionaryRegistration =
    RegisterDataModel<EncodedSingleTrieStaticDictionary>(
        EncodedSingleTrieStaticDictionary::kClassName,
        {EncodedSingleTrieStaticDictionary::kClassName}, __FILE__);

constexpr uint64_t kEncodedDictionaryAlignment = 8;

// Clears the output; the decoded text of the stored value that `read` gets,
// false when it gets none or it does not decode.
template <typename ReadStored>
bool DecodeStoredValue(const TokenEncodingInterface& encoding, ReadStored read,
                       std::string* value) {
  std::string ignored;
  if (value == nullptr) value = &ignored;
  value->clear();
  std::string stored;
  return read(&stored) && encoding.Decode(stored, value);
}

}  // namespace

// Depth-first wrappers.

class EncodedSingleTrieStaticDictionary::DictionaryIteratorWrapper
    : public DictionaryInterface::Iterator {
 public:
  DictionaryIteratorWrapper(DictionaryInterface::Iterator* wrapped,
                            const TokenEncodingInterface* encoding)
      : wrapped_(wrapped), encoding_(encoding) {}

  bool Push(absl::string_view segment) override {
    return wrapped_->Push(segment);
  }
  bool Pop() override { return wrapped_->Pop(); }
  int GetNumQuerySegments() const override {
    return wrapped_->GetNumQuerySegments();
  }
  bool GetKey(std::string* key) const override { return wrapped_->GetKey(key); }
  bool GetValue(std::string* value) const override {
    return wrapped_->GetValue(value);
  }
  bool GetKeyValuePayload(MemoryChunk* payload) const override {
    return wrapped_->GetKeyValuePayload(payload);
  }
  bool GetValuePayload(MemoryChunk* payload) const override {
    return wrapped_->GetValuePayload(payload);
  }
  bool GetEntryId(uint64_t* entry_id) const override {
    return wrapped_->GetEntryId(entry_id);
  }
  bool GetValueFingerprint(uint16_t* fingerprint) const override {
    return wrapped_->GetValueFingerprint(fingerprint);
  }
  bool Done() const override { return wrapped_->Done(); }
  void Next() override { wrapped_->Next(); }
  void Reset() override { wrapped_->Reset(); }
  void Destroy() override { delete this; }

 protected:
  ~DictionaryIteratorWrapper() override { wrapped_->Destroy(); }

  bool DecodedValue(std::string* value) const {
    return DecodeStoredValue(
        *encoding_,
        [this](std::string* stored) { return wrapped_->GetValue(stored); },
        value);
  }

  DictionaryInterface::Iterator* const wrapped_;
  const TokenEncodingInterface* const encoding_;
};

class EncodedSingleTrieStaticDictionary::KeyIterator
    : public DictionaryIteratorWrapper {
 public:
  using DictionaryIteratorWrapper::DictionaryIteratorWrapper;
  bool GetValue(std::string* value) const override {
    return DecodedValue(value);
  }
};

class EncodedSingleTrieStaticDictionary::ValueIterator
    : public DictionaryIteratorWrapper {
 public:
  using DictionaryIteratorWrapper::DictionaryIteratorWrapper;
  // A query the encoding cannot represent finds nothing and pushes nothing.
  bool Push(absl::string_view segment) override {
    std::string encoded;
    return encoding_->Encode(segment, &encoded) && wrapped_->Push(encoded);
  }
  bool GetValue(std::string* value) const override {
    return DecodedValue(value);
  }
};

// Breadth-first wrappers.

class EncodedSingleTrieStaticDictionary::DictionaryBFSIteratorWrapper
    : public DictionaryInterface::BFSIterator {
 public:
  DictionaryBFSIteratorWrapper(DictionaryInterface::BFSIterator* wrapped,
                               const TokenEncodingInterface* encoding)
      : wrapped_(wrapped), encoding_(encoding) {}

  bool Add(const BFSIteratorInput& input) override {
    return wrapped_->Add(input);
  }
  void PrepareEntries(int vertex) override { wrapped_->PrepareEntries(vertex); }
  void ResetFrom(int vertex) override { wrapped_->ResetFrom(vertex); }
  bool GetStatusId(uint32_t* status_id) const override {
    return wrapped_->GetStatusId(status_id);
  }
  bool GetReversedLatticeEdgePath(
      uint32_t status_id,
      std::vector<lib::lattice::EdgeStub>* path) const override {
    return wrapped_->GetReversedLatticeEdgePath(status_id, path);
  }
  bool GetPathRange(uint32_t status_id,
                    lib::lattice::Range* range) const override {
    return wrapped_->GetPathRange(status_id, range);
  }
  bool GetPathWeight(uint32_t status_id, float* weight) const override {
    return wrapped_->GetPathWeight(status_id, weight);
  }
  bool GetKey(std::string* key) const override { return wrapped_->GetKey(key); }
  bool GetValue(std::string* value) const override {
    return wrapped_->GetValue(value);
  }
  bool GetKeyValuePayload(MemoryChunk* payload) const override {
    return wrapped_->GetKeyValuePayload(payload);
  }
  bool GetValuePayload(MemoryChunk* payload) const override {
    return wrapped_->GetValuePayload(payload);
  }
  bool GetEntryId(uint64_t* entry_id) const override {
    return wrapped_->GetEntryId(entry_id);
  }
  bool GetValueFingerprint(uint16_t* fingerprint) const override {
    return wrapped_->GetValueFingerprint(fingerprint);
  }
  bool IsKeyExactMatch() const override { return wrapped_->IsKeyExactMatch(); }
  void Next() override { wrapped_->Next(); }
  bool Done() const override { return wrapped_->Done(); }
  void SetPruner(BFSPrunerInterface* pruner) override {
    wrapped_->SetPruner(pruner);
  }
  void Destroy() override { delete this; }

 protected:
  ~DictionaryBFSIteratorWrapper() override { wrapped_->Destroy(); }

  bool DecodedValue(std::string* value) const {
    return DecodeStoredValue(
        *encoding_,
        [this](std::string* stored) { return wrapped_->GetValue(stored); },
        value);
  }

  DictionaryInterface::BFSIterator* const wrapped_;
  const TokenEncodingInterface* const encoding_;
};

class EncodedSingleTrieStaticDictionary::BFSKeyIterator
    : public DictionaryBFSIteratorWrapper {
 public:
  using DictionaryBFSIteratorWrapper::DictionaryBFSIteratorWrapper;
  bool GetValue(std::string* value) const override {
    return DecodedValue(value);
  }
};

class EncodedSingleTrieStaticDictionary::BFSValueIterator
    : public DictionaryBFSIteratorWrapper {
 public:
  using DictionaryBFSIteratorWrapper::DictionaryBFSIteratorWrapper;
  // An edge whose text the encoding cannot represent is not added.
  bool Add(const BFSIteratorInput& input) override {
    std::string encoded;
    if (!encoding_->Encode(input.query, &encoded)) return false;
    BFSIteratorInput encoded_input = input;
    encoded_input.query = encoded;
    return wrapped_->Add(encoded_input);
  }
  bool GetValue(std::string* value) const override {
    return DecodedValue(value);
  }
};

// The dictionary.

EncodedSingleTrieStaticDictionary::EncodedSingleTrieStaticDictionary() =
    default;

EncodedSingleTrieStaticDictionary::~EncodedSingleTrieStaticDictionary() =
    default;

absl::StatusOr<size_t> EncodedSingleTrieStaticDictionary::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& load_option) {
  auto dictionary = std::make_unique<SingleTrieStaticDictionary>();
  const absl::StatusOr<size_t> consumed =
      dictionary->LoadFromMemoryChunk(chunk, load_option);
  if (!consumed.ok()) return consumed.status();
  uint64_t position = *consumed;
  std::unique_ptr<TokenEncodingInterface> encoding =
      storage_utils::CreateModelWithNameHeaderAligned<TokenEncodingInterface,
                                                      TokenEncodingFactory>(
          chunk, kEncodedDictionaryAlignment, &position);
  if (encoding == nullptr) {
    return absl::InternalError(
        "[EncodedSingleTrieStaticDictionary] Unable to create value "
        "encoding.");
  }
  encoding_ = std::move(encoding);
  dictionary_ = std::move(dictionary);
  return position;
}

void EncodedSingleTrieStaticDictionary::LoadFromDictionaryAndEncoding(
    const SingleTrieStaticDictionary* dictionary,
    const TokenEncodingInterface* encoding) {
  encoding_.reset(encoding);
  dictionary_.reset(dictionary);
}

bool EncodedSingleTrieStaticDictionary::Persist(
    StoragePersisterInterface* persister) const {
  return loaded() && dictionary_->Persist(persister) &&
         storage_utils::PersistModelWithNameHeader8BytesAligned(*encoding_,
                                                                persister);
}

size_t EncodedSingleTrieStaticDictionary::GetSerializedSizeInBytes() const {
  if (!loaded()) return 0;
  return dictionary_->GetSerializedSizeInBytes() +
         buffer_utils::PaddedSize(4 + encoding_->GetClassName().size(),
                                  kEncodedDictionaryAlignment) +
         buffer_utils::PaddedSize(encoding_->GetSerializedSizeInBytes(),
                                  kEncodedDictionaryAlignment);
}

size_t EncodedSingleTrieStaticDictionary::Size() const {
  return loaded() ? dictionary_->Size() : 0;
}

int32_t EncodedSingleTrieStaticDictionary::GetSupportedTokenCategory() const {
  return loaded() ? dictionary_->GetSupportedTokenCategory() : 0;
}

bool EncodedSingleTrieStaticDictionary::ValuesAreFullWords() const {
  return loaded() ? dictionary_->ValuesAreFullWords() : true;
}

DictionaryInterface::Iterator*
EncodedSingleTrieStaticDictionary::GetKeyIterator(
    LookupType lookup_type) const {
  Iterator* wrapped =
      loaded() ? dictionary_->GetKeyIterator(lookup_type) : nullptr;
  return wrapped == nullptr ? nullptr
                            : new KeyIterator(wrapped, encoding_.get());
}

DictionaryInterface::Iterator*
EncodedSingleTrieStaticDictionary::GetValueIterator(
    LookupType lookup_type) const {
  Iterator* wrapped =
      loaded() ? dictionary_->GetValueIterator(lookup_type) : nullptr;
  return wrapped == nullptr ? nullptr
                            : new ValueIterator(wrapped, encoding_.get());
}

DictionaryInterface::BFSIterator*
EncodedSingleTrieStaticDictionary::GetBFSKeyIterator(
    const BFSIteratorOptions& options) const {
  BFSIterator* wrapped =
      loaded() ? dictionary_->GetBFSKeyIterator(options) : nullptr;
  return wrapped == nullptr ? nullptr
                            : new BFSKeyIterator(wrapped, encoding_.get());
}

DictionaryInterface::BFSIterator*
EncodedSingleTrieStaticDictionary::GetBFSValueIterator(
    const BFSIteratorOptions& options) const {
  BFSIterator* wrapped =
      loaded() ? dictionary_->GetBFSValueIterator(options) : nullptr;
  return wrapped == nullptr ? nullptr
                            : new BFSValueIterator(wrapped, encoding_.get());
}

bool EncodedSingleTrieStaticDictionary::GetKey(uint64_t entry_id,
                                               std::string* key) const {
  return loaded() && dictionary_->GetKey(entry_id, key);
}

bool EncodedSingleTrieStaticDictionary::GetValue(uint64_t entry_id,
                                                 std::string* value) const {
  if (!loaded()) return false;
  return DecodeStoredValue(
      *encoding_,
      [this, entry_id](std::string* stored) {
        return dictionary_->GetValue(entry_id, stored);
      },
      value);
}

bool EncodedSingleTrieStaticDictionary::GetKeyValuePayload(
    uint64_t entry_id, MemoryChunk* payload) const {
  return loaded() && dictionary_->GetKeyValuePayload(entry_id, payload);
}

bool EncodedSingleTrieStaticDictionary::GetValuePayload(
    uint64_t entry_id, MemoryChunk* payload) const {
  return loaded() && dictionary_->GetValuePayload(entry_id, payload);
}

bool EncodedSingleTrieStaticDictionary::GetValueFingerprint(
    uint64_t entry_id, uint16_t* fingerprint) const {
  return loaded() && dictionary_->GetValueFingerprint(entry_id, fingerprint);
}

DictionaryInterface::Editor* EncodedSingleTrieStaticDictionary::Edit() const {
  return loaded() ? dictionary_->Edit() : nullptr;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
