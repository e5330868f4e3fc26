#include "i18n/input/engine/hmm/internal/storage/user_dictionary_testing.h"

#include "absl/strings/str_cat.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_builder_interface.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/registerer_model_factory.h"
#include "i18n/input/engine/hmm/internal/storage/user_dictionary_iterators.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace user_dictionary_testing {

std::unique_ptr<UserDictionary> NewUserDictionary(
    const std::string& class_name) {
  std::unique_ptr<DataModelInterface> model(
      storage_utils::DataModelFactory::CreateByTypeName(class_name));
  auto* const dictionary = dynamic_cast<UserDictionary*>(model.get());
  if (dictionary == nullptr) return nullptr;
  model.release();
  return std::unique_ptr<UserDictionary>(dictionary);
}

std::string UserDictionaryFile(const std::string& class_name,
                               const FileContents& contents) {
  std::unique_ptr<UserDictionary> prototype = NewUserDictionary(class_name);
  if (prototype == nullptr) return "";
  DictionaryBuilderInterface::Options options;
  UserDictionary::FillDefaultOptions(&options);
  std::unique_ptr<PayloadEncoderInterface> encoder =
      user_dictionary_internal::NewPayloadEncoder(contents.major_version);
  std::vector<DictionaryBuilderInterface::Entry> entries;
  for (const UserDictionary::Entry& entry : contents.entries) {
    MemoryChunk payload;
    if (!encoder->WriteToPayload(entry.count, entry.modified,
                                 entry.all_full_tokens, entry.target_key,
                                 entry.update_day, entry.key_type, &payload)) {
      return "";
    }
    entries.emplace_back(entry.key, entry.value, payload, MemoryChunk());
  }
  std::unique_ptr<DictionaryInterface> built(
      dictionary_builder_utils::BuildDictionary(
          prototype->GetUnderlyingMutableDictionaryName(), options, &entries));
  auto* const dictionary = dynamic_cast<MutableDictionaryInterface*>(built.get());
  if (dictionary == nullptr) return "";

  DataVersionHeader header;
  header.major_version = contents.major_version;
  header.minor_version = contents.minor_version;
  header.checksum = user_dictionary_internal::VersionChecksum(
      header.major_version, header.minor_version);
  MemoryChunk chunk;
  MemoryChunkStoragePersister persister(&chunk);
  bool written = persister.Append(&header, sizeof(header));
  if (header.major_version < UserDictionary::kCurrentMajorVersion) {
    UserDictionary::LegacyMetaData legacy;
    legacy.dictionary_count = contents.dictionary_count;
    legacy.last_sync_time = contents.last_sync_time;
    legacy.property_payload =
        engine_testing::ChunkOfBytes(contents.property_payload);
    written = written && legacy.Persist(&persister, header);
  } else {
    proto::UserDictionaryMetaData meta_data;
    meta_data.set_dictionary_count(contents.dictionary_count);
    meta_data.set_last_sync_time(contents.last_sync_time);
    if (!contents.property_payload.empty()) {
      meta_data.set_property_payload(contents.property_payload);
    }
    meta_data.set_use_payload_encoder(false);
    written = written && buffer_utils::PersistStringAligned(
                             meta_data.SerializeAsString(), 8, &persister);
  }
  written = written && dictionary->Persist(&persister, header) &&
            buffer_utils::internal::AppendPadding(
                dictionary->GetSerializedSizeInBytes(header), 8, &persister);
  if (!written) return "";
  return std::string(chunk.GetConstBasePointer(), chunk.GetSize());
}

std::vector<std::string> DescribePairs(const UserDictionary& dictionary) {
  std::vector<std::string> pairs;
  UserDictionary::TraverseIterator* const iterator = dictionary.Traverse();
  if (iterator == nullptr) return pairs;
  for (; !iterator->Done(); iterator->Next()) {
    UserDictionary::Entry entry;
    if (!iterator->GetEntry(&entry)) {
      pairs.push_back("?");
      continue;
    }
    pairs.push_back(absl::StrCat(
        entry.key, "=", entry.value, "#", entry.count,
        entry.modified ? " m" : "", entry.all_full_tokens ? " f" : "",
        entry.target_key ? " t" : "", " k", entry.key_type));
  }
  iterator->Destroy();
  return pairs;
}

std::string PersistedBytes(const UserDictionary& dictionary) {
  return engine_testing::StoredBytes(dictionary);
}

}  // namespace user_dictionary_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
