#include "i18n/input/engine/hmm/internal/storage/generic_data_model_creator.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "absl/container/node_hash_map.h"
#include "base/callback.h"
#include "base/once.h"
#include "i18n/input/engine/hmm/internal/storage/data_info.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_utils.h"
#include "i18n/input/engine/hmm/proto/data_scheme.pb.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"
#include "util/registration/registerer.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

absl::node_hash_map<int, std::string>* type_id_name_map = nullptr;
std::atomic<uint32_t> type_id_name_map_once{0};

void InitializeTypeIdNameMap() {
  type_id_name_map = new absl::node_hash_map<int, std::string>{
      {proto::STATIC_DICTIONARY_DATA, "StaticDictionary"},
      {proto::USER_DICTIONARY_DATA, "DoubleTrieUserDictionary"},
      {proto::OPTIONAL_DICTIONARY_DATA, "DoubleTrieUserDictionary"},
      {proto::FIXTABLE_TRIGRAM_MODEL_DATA, "TrigramModel"},
      {proto::FIXTABLE_NGRAM_MODEL_DATA, "FixtableNgramModel"},
      {proto::COMPOSED_NGRAM_MODEL_DATA, "ComposedNGramModelReader"},
      {proto::RAIL_ZEVOZARA_DATA, "rail"},
      {proto::LSA_MODEL_DATA, "LSAModel"},
      {proto::LDA_MODEL_DATA, "LDAModel"},
      {proto::TNG_MODEL_DATA, "TNGModel"},
      {proto::CONTEXT_DATA, "Context"},
      {proto::CONTEXT_ID_DICTIONARY_DATA, "StaticDictionary"},
      {proto::LETTER_NGRAM_MODEL_DATA, "LetterNgramModel"},
      {proto::PHONETIC_MAPPINGS_DATA, "PhoneticMappings"},
      {proto::DOUBLE_LEVEL_LANGUAGE_MODEL, "DoubleLevelLanguageModel"},
      {proto::CONST_FST_NGRAM_MODEL, "ConstFstNgramModel"},
      {proto::CONST_FST_32_NGRAM_MODEL, "ConstFst32NgramModel"},
      {proto::VECTOR_FST_NGRAM_MODEL, "VectorFstNgramModel"},
      {proto::SINGLE_TRIE_STATIC_DICTIONARY_DATA, "SingleTrieStaticDictionary"},
      {proto::SINGLE_TRIE_USER_DICTIONARY_DATA, "SingleTrieUserDictionary"},
      {proto::SINGLE_TRIE_OPTIONAL_DICTIONARY_DATA,
       "SingleTrieUserDictionary"},
      {proto::ENCODED_SINGLE_TRIE_STATIC_DICTIONARY_DATA,
       "EncodedSingleTrieStaticDictionary"},
      {proto::ARRAY_BIGRAM_MODEL_DATA, "ArrayBigramModel"},
      {proto::CLASS_NGRAM_MODEL, "ClassNGramModel"},
      {proto::WORD_ID_TABLE_DATA, "WordIDTable"},
      {proto::SIMPLE_BINARY_SEARCH_BIGRAM_MODEL_DATA, "SimpleBigramModel"},
      {proto::LOUDS_8_NGRAM_MODEL_DATA, "Louds8NgramModel"},
      {proto::LOUDS_16_NGRAM_MODEL_DATA, "Louds16NgramModel"},
      {proto::COMPACT_LOUDS_NGRAM_MODEL_DATA, "CompactLoudsNgramModel"},
      {proto::LSTM_MODEL_DATA, "TensorFlowLstmModel"},
      {proto::LSTM_LANGUAGE_MODEL_DATA, "TensorFlowLstmLM"},
      {proto::LSTM_LANGUAGE_MODEL_DATA_PIE, "TFPieLstmLM"},
      {proto::LOUDS_REVERSE_8_NGRAM_MODEL_DATA, "LoudsReverse8NgramModel"},
      {proto::LOUDS_REVERSE_16_NGRAM_MODEL_DATA, "LoudsReverse16NgramModel"},
      {proto::COMPACT_LOUDS_REVERSE_NGRAM_MODEL_DATA,
       "CompactLoudsReverseNgramModel"},
      {proto::LSTM_LANGUAGE_MODEL_DATA_TFLITE, "TFLiteLstmLM"},
      {proto::CHAR_ID_TABLE_DATA, "CharIDTable"},
  };
}

bool NamesClassInItsBytes(proto::DataType data_type) {
  return data_type == proto::TOKEN_DICTIONARY_DATA ||
         data_type == proto::TOKEN_EXPANDER_DICTIONARY_DATA ||
         data_type == proto::AUTOMATIC_DATA_TYPE ||
         data_type == proto::POLYPHONE_DICTIONARY_DATA;
}

// The class that reads data of this type and description, or empty when
// none is named.
std::string ResolveModelName(const DataInfo& info) {
  if (info.data_type == proto::SPECIFIED_TYPE_NAME) return info.type_name;
  const auto& names = GenericDataModelCreator::TypeIdNameMap();
  const auto found = names.find(info.data_type);
  return found == names.end() ? std::string() : found->second;
}

// The model of `info` over the bytes `chunk_provider` gives; the provider is
// called only when a model can be made.
DataModelInterface* CreateModel(
    const DataInfo& info, const std::function<MemoryChunk()>& chunk_provider) {
  if (NamesClassInItsBytes(info.data_type)) {
    return storage_utils::CreateModelWithNameHeader(chunk_provider(),
                                                    info.load_option, nullptr);
  }
  const std::string name = ResolveModelName(info);
  if (name.empty()) return nullptr;
  return storage_utils::CreateModelFromMemoryChunkByName(
      chunk_provider(), name, info.load_option, nullptr);
}

// This platform reads no file into a chunk: only classes that load from a
// file themselves make a model from one.
DataModelInterface* CreateModelFromFile(const DataInfo& info) {
  if (NamesClassInItsBytes(info.data_type)) return nullptr;
  const std::string name = ResolveModelName(info);
  if (name.empty()) return nullptr;
  return storage_utils::CreateModelFromFileByName(name, info.data_path,
                                                  info.load_option);
}

DataModelCreatorInterface* NewGenericDataModelCreator(
    DataModelCreatorInterface::Delegate* delegate) {
  GenericDataModelCreator::TypeIdNameMap();
  return new GenericDataModelCreator(delegate);
}

const auto kGenericDataModelCreatorRegistration =
    util_registration::internal::RegisterStatically<
        DataModelCreatorInterfaceRegisterer>(
        GenericDataModelCreator::kName, __FILE__,
        NewPermanentCallback(&NewGenericDataModelCreator));

}  // namespace

const absl::node_hash_map<int, std::string>&
GenericDataModelCreator::TypeIdNameMap() {
  if (type_id_name_map_once.load(std::memory_order_acquire) !=
      kQuillonOnceDone) {
    QuillonOnceInternalInitSchedCoopAndKernel(&type_id_name_map_once,
                                              &InitializeTypeIdNameMap);
  }
  return *type_id_name_map;
}

DataModelInterface* GenericDataModelCreator::Create(const std::string& data_id,
                                                    const DataInfo* info) {
  if (info == nullptr) return nullptr;
  if (!info->data_path.empty()) {
    DataModelInterface* model = nullptr;
    if (info->file_type == DataInfo::MMAP_FILE) {
      model = CreateModel(*info, [info] {
        return engine::storage_utils::CreateMemoryChunkFromFileNameByMMap(
            info->data_path);
      });
      if (model != nullptr) return model;
    }
    if (info->file_type == DataInfo::MMAP_FILE ||
        info->file_type == DataInfo::NON_MMAP_FILE) {
      return CreateModelFromFile(*info);
    }
    return nullptr;
  }
  if (info->fd == -1) {
    return CreateModel(*info, [info] { return info->memory_chunk; });
  }
  return CreateModel(*info, [info] {
    return engine::storage_utils::CreateMemoryChunkFromFileFdByMMap(
        info->fd, info->offset, info->length);
  });
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
