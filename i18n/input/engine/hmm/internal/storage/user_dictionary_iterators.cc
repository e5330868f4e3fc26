#include "i18n/input/engine/hmm/internal/storage/user_dictionary_iterators.h"

#include "absl/log/log.h"

namespace i18n_input {
namespace engine {
namespace hmm {

namespace {

constexpr char kNotImplementedForTraversal[] =
    "Not implemented, should not be called.";

}  // namespace

bool UserDictionary::TraverseByEntryValueIterator::GetKeyValuePayload(
    MemoryChunk* payload) const {
  LOG(ERROR) << kNotImplementedForTraversal;
  return false;
}

bool UserDictionary::TraverseByEntryValueIterator::GetValuePayload(
    MemoryChunk* payload) const {
  LOG(ERROR) << kNotImplementedForTraversal;
  return false;
}

UserDictionary::TraverseIterator::TraverseIterator(
    const UserDictionary* dictionary, DictionaryInterface::Iterator* iterator)
    : dictionary_(dictionary), iterator_(iterator) {
  iterator_->Push("");
}

UserDictionary::TraverseIterator::~TraverseIterator() { iterator_->Destroy(); }

bool UserDictionary::TraverseIterator::GetData(
    std::string* key, std::string* value, int* count, bool* modified,
    bool* all_full_tokens, bool* target_key, int* key_type) const {
  return iterator_->GetKey(key) && iterator_->GetValue(value) &&
         iterator_->GetKeyValuePayload(&scratch_) &&
         dictionary_->payload_encoder()->FromPayload(
             scratch_, count, modified, all_full_tokens, target_key, nullptr,
             key_type);
}

bool UserDictionary::TraverseIterator::GetEntry(Entry* entry) const {
  int count = 0;
  int key_type = 0;
  if (!iterator_->GetKey(&entry->key) || !iterator_->GetValue(&entry->value) ||
      !iterator_->GetKeyValuePayload(&scratch_) ||
      !dictionary_->payload_encoder()->FromPayload(
          scratch_, &count, &entry->modified, &entry->all_full_tokens,
          &entry->target_key, &entry->update_day, &key_type)) {
    return false;
  }
  entry->count = count;
  entry->key_type = key_type;
  return true;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
