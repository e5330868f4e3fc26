#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/bigram_model_reader.h"
#include "i18n/input/engine/hmm/internal/storage/data_installer_interface.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_creator_interface.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_utils.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_builder_interface.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/direct_mapping_token_expander.h"
#include "i18n/input/engine/hmm/internal/storage/direct_token_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/encoded_single_trie_static_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/forward_token_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/generic_data_model_creator.h"
#include "i18n/input/engine/hmm/internal/storage/in_memory_token_expander.h"
#include "i18n/input/engine/hmm/internal/storage/korean_sm_token_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/korean_token_data.h"
#include "i18n/input/engine/hmm/internal/storage/korean_token_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/language_model_reader_base.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_builder.h"
#include "i18n/input/engine/hmm/internal/storage/registerer_model_factory.h"
#include "i18n/input/engine/hmm/internal/storage/simple_mapping_token_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/single_trie_mutable_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/single_trie_mutable_dictionary_builder.h"
#include "i18n/input/engine/hmm/internal/storage/single_trie_static_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/single_trie_static_dictionary_builder.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary_builder.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/user_dictionary.h"
#include "i18n/input/engine/hmm/proto/data_scheme.pb.h"
#include "i18n/input/engine/hmm/public/input_normalizer_interface.h"
#include "i18n/input/engine/lib/internal/temp_dir_testing.h"
#include "util/registration/registerer.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using ::i18n_input::engine::hmm::storage_testing::ChunkOfBytes;
using ::i18n_input::engine::hmm::data_model_testing::FileTestDataModel;
using ::i18n_input::engine::hmm::data_model_testing::kTestDataModelAlias;
using ::i18n_input::engine::hmm::data_model_testing::kTestDataModelLongAlias;
using ::i18n_input::engine::hmm::data_model_testing::TestDataModel;
using ::i18n_input::engine::hmm::data_model_testing::TestDataModelBytes;
using ::i18n_input::engine::hmm::data_model_testing::WithNameHeader;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using DataModelFactory = ::i18n_input::engine::storage_utils::DataModelFactory;

// Every later data model adds its class and aliases here.
TEST(DataModelRegistryTest, ListsEveryRegisteredNameAndAlias) {
  EXPECT_THAT(util_registration::internal::GetRegistry<
                  DataModelInterfaceRegisterer::Creator>()
                  ->GetNames(),
              ElementsAre("AnnotationDictionary", "ArrayBigramModelReader",
                          "BasePolyphoneWordDictionary", "BigramModelReader",
                          "BloomFilterBlacklist", "ClassBigramModelReader",
                          "ClassNGramModelReader",
                          "CompactLoudsNgramModelReader",
                          "CompactLoudsReverseNgramModelReader",
                          "ComposedNGramModelReader",
                          "DirectMappingTokenExpander",
                          "DirectTokenDictionary",
                          "DoubleLevelLanguageModelReader",
                          "DoubleTrieUserDictionary",
                          "EncodedSingleTrieStaticDictionary",
                          "FileTestDataModel", "ForwardTokenDictionary",
                          "InMemoryTokenExpander", "KoreanSMTokenDictionary",
                          "KoreanTokenDictionary", "Louds16NgramModelReader",
                          "Louds8NgramModelReader",
                          "LoudsReverse16NgramModelReader",
                          "LoudsReverse8NgramModelReader",
                          "MutableDictionary",
                          "ScriptedRawLstmModel",
                          "SimpleMappingTokenDictionary",
                          "SingleTrieMutableDictionary",
                          "SingleTrieStaticDictionary",
                          "SingleTrieUserDictionary",
                          "StaticDictionary", "TestDataModel",
                          "TokenDictionary", "WordIDTable"));
  std::vector<std::string> aliases;
  util_registration::internal::GetAliasRegistry<
      DataModelInterfaceAliasRegisterer::Interface>()
      ->GetAliases(&aliases);
  EXPECT_THAT(aliases,
              ElementsAre("AnnotationDictionary", "ArrayBigramModel",
                          "BasePolyphoneWordDictionary", "BigramModel",
                          "ClassBigramModel", "ClassNGramModel",
                          "CompactLoudsNgramModel",
                          "CompactLoudsReverseNgramModel",
                          "ComposedNGramModelReader",
                          "DirectMappingTokenExpander",
                          "DirectTokenDictionary",
                          "DoubleLevelLanguageModel",
                          "DoubleTrieUserDictionary",
                          "EncodedSingleTrieStaticDictionary",
                          "ForwardTokenDictionary", "InMemoryTokenExpander",
                          "KoreanSMTokenDictionary",
                          "KoreanTokenDictionary", "Louds16NgramModel",
                          "Louds8NgramModel", "LoudsReverse16NgramModel",
                          "LoudsReverse8NgramModel",
                          "MutableDictionary",
                          "PostprocesseTable", "SimpleBigramModel",
                          "SimpleMappingTokenDictionary",
                          "SingleTrieMutableDictionary",
                          "SingleTrieStaticDictionary",
                          "SingleTrieUserDictionary", "StaticDictionary",
                          kTestDataModelAlias, kTestDataModelLongAlias,
                          "TrieTokenDictionary", "WordIDTable"));
  EXPECT_THAT(util_registration::internal::GetRegistry<
                  DataModelCreatorInterfaceRegisterer::Creator>()
                  ->GetNames(),
              ElementsAre("GenericDataModelCreator"));
  EXPECT_THAT(util_registration::internal::GetRegistry<
                  DataInstallerInterfaceRegisterer::Creator>()
                  ->GetNames(),
              IsEmpty());
  EXPECT_THAT(util_registration::internal::GetRegistry<
                  InputNormalizerInterfaceRegisterer::Creator>()
                  ->GetNames(),
              ElementsAre("KoreanPronunciationGenerator"));
  // Only tests register a Korean composition, while they run.
  EXPECT_THAT(util_registration::internal::GetRegistry<
                  KoreanTokenData::CompositionRegisterer::Creator>()
                  ->GetNames(),
              IsEmpty());
}

TEST(DataModelRegistryTest, CreatesByNameOrAliasAndOnlyThose) {
  struct Case {
    std::string name;
    bool valid;
  };
  for (const Case& c : std::vector<Case>{{"TestDataModel", true},
                                         {kTestDataModelAlias, true},
                                         {kTestDataModelLongAlias, true},
                                         {"FileTestDataModel", true},
                                         {"testdatamodel", false},
                                         {"rail", false},
                                         {"", false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DataModelFactory::IsValidTypeName(c.name), c.valid);
    std::unique_ptr<DataModelInterface> model(
        DataModelFactory::CreateByTypeName(c.name));
    EXPECT_EQ(model != nullptr, c.valid);
  }
}

// Each language-model reader by its class name, its aliases and the name
// its data type resolves to.
TEST(DataModelRegistryTest, CreatesLanguageModelReaders) {
  const auto& type_names = GenericDataModelCreator::TypeIdNameMap();
  struct Case {
    std::string name;
    std::string lm_type;
  };
  const std::vector<Case> cases = {
      {"ArrayBigramModelReader",
       "i18n_input.engine.hmm.ArrayBigramModelReader"},
      {type_names.at(proto::ARRAY_BIGRAM_MODEL_DATA),
       "i18n_input.engine.hmm.ArrayBigramModelReader"},
      {"BigramModelReader", "i18n_input.engine.hmm.BigramModelReader"},
      {"BigramModel", "i18n_input.engine.hmm.BigramModelReader"},
      {type_names.at(proto::SIMPLE_BINARY_SEARCH_BIGRAM_MODEL_DATA),
       "i18n_input.engine.hmm.BigramModelReader"},
      {"ClassBigramModelReader", "i18n_input.engine.hmm.BigramModelReader"},
      {"ClassBigramModel", "i18n_input.engine.hmm.BigramModelReader"},
      {"ClassNGramModelReader", "i18n_input.engine.hmm.ClassNgramModelReader"},
      {type_names.at(proto::CLASS_NGRAM_MODEL),
       "i18n_input.engine.hmm.ClassNgramModelReader"},
      {"ComposedNGramModelReader",
       "i18n_input.engine.hmm.ComposedNGramModelReader"},
      {type_names.at(proto::COMPOSED_NGRAM_MODEL_DATA),
       "i18n_input.engine.hmm.ComposedNGramModelReader"},
      {"DoubleLevelLanguageModelReader",
       "i18n_input.engine.hmm.DoubleLevelLanguageModelReader"},
      {type_names.at(proto::DOUBLE_LEVEL_LANGUAGE_MODEL),
       "i18n_input.engine.hmm.DoubleLevelLanguageModelReader"},
      {"Louds8NgramModelReader", "Louds8NgramModel"},
      {"Louds8NgramModel", "Louds8NgramModel"},
      {"Louds16NgramModelReader", "Louds16NgramModel"},
      {"Louds16NgramModel", "Louds16NgramModel"},
      {"CompactLoudsNgramModelReader", "CompactLoudsNgramModel"},
      {"CompactLoudsNgramModel", "CompactLoudsNgramModel"},
      {"LoudsReverse8NgramModelReader", "LoudsReverse8NgramModel"},
      {"LoudsReverse8NgramModel", "LoudsReverse8NgramModel"},
      {"LoudsReverse16NgramModelReader", "LoudsReverse16NgramModel"},
      {"LoudsReverse16NgramModel", "LoudsReverse16NgramModel"},
      {"CompactLoudsReverseNgramModelReader",
       "CompactLoudsReverseNgramModel"},
      {"CompactLoudsReverseNgramModel", "CompactLoudsReverseNgramModel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<DataModelInterface> model(
        DataModelFactory::CreateByTypeName(c.name));
    const auto* reader = dynamic_cast<LanguageModelReaderBase*>(model.get());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->LMType(), c.lm_type);
  }
  std::unique_ptr<DataModelInterface> class_bigram(
      DataModelFactory::CreateByTypeName("ClassBigramModel"));
  EXPECT_NE(dynamic_cast<ClassBigramModelReader*>(class_bigram.get()), nullptr);
}

// The registry keeps repeatable creators: one name makes any number of
// models.
TEST(DataModelRegistryTest, OneNameCreatesManyModels) {
  const int before = TestDataModel::Constructions();
  std::unique_ptr<DataModelInterface> first(
      DataModelFactory::CreateByTypeName("TestDataModel"));
  std::unique_ptr<DataModelInterface> second(
      DataModelFactory::CreateByTypeName(kTestDataModelAlias));
  std::unique_ptr<DataModelInterface> third(
      DataModelFactory::CreateByTypeName("TestDataModel"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(third, nullptr);
  EXPECT_NE(first.get(), third.get());
  EXPECT_EQ(TestDataModel::Constructions(), before + 3);
}

// The dictionaries are made empty by their names.
TEST(DataModelRegistryTest, CreatesEmptyDictionaries) {
  for (const char* name :
       {"StaticDictionary", "SingleTrieStaticDictionary",
        "EncodedSingleTrieStaticDictionary",
        "MutableDictionary", "SingleTrieMutableDictionary"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<DataModelInterface> model(
        DataModelFactory::CreateByTypeName(name));
    const auto* dictionary =
        dynamic_cast<const DictionaryInterface*>(model.get());
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary->Size(), 0u);
    EXPECT_EQ(dictionary->GetKeyIterator(DictionaryInterface::kExactMatch),
              nullptr);
  }
  std::unique_ptr<DataModelInterface> model(
      DataModelFactory::CreateByTypeName("StaticDictionary"));
  EXPECT_NE(dynamic_cast<StaticDictionary*>(model.get()), nullptr);
}

// One row of the storage classes' registrations: the class is registered
// under `name` from its own source file, and `alias` leads to it.
struct StorageRegistration {
  const char* name;
  const char* alias;
  const char* source;  // without directory and suffix
  std::type_index created;
};

// `create` makes an object from a name; `by_name` says whether the
// registered name itself creates too (builders are asked by alias only).
template <typename Registerer, typename AliasRegisterer, typename Interface>
void ExpectRegisteredFromOwnSources(
    const std::vector<StorageRegistration>& rows,
    const std::function<Interface*(const std::string&)>& create,
    bool by_name) {
  const util_registration::internal::Registry* const registry =
      util_registration::internal::GetRegistry<typename Registerer::Creator>();
  const util_registration::internal::AliasRegistry* const aliases =
      util_registration::internal::GetAliasRegistry<
          typename AliasRegisterer::Interface>();
  for (const StorageRegistration& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(registry->Contains(row.name));
    EXPECT_TRUE(absl::EndsWith(
        registry->Lookup(row.name).filename,
        absl::StrCat("i18n/input/engine/hmm/internal/storage/", row.source,
                     ".cc")))
        << registry->Lookup(row.name).filename;
    ASSERT_TRUE(aliases->Contains(row.alias)) << row.alias;
    EXPECT_EQ(aliases->Lookup(row.alias), row.name);
    std::vector<std::string> names = {row.alias};
    if (by_name) names.push_back(row.name);
    for (const std::string& name : names) {
      std::unique_ptr<Interface> object(create(name));
      ASSERT_NE(object, nullptr) << name;
      EXPECT_EQ(std::type_index(typeid(*object)), row.created) << name;
    }
  }
}

TEST(StorageRegistrationTest, EachClassRegistersFromItsOwnSourceFile) {
  ExpectRegisteredFromOwnSources<DataModelInterfaceRegisterer,
                                 DataModelInterfaceAliasRegisterer,
                                 DataModelInterface>(
      {
          {"KoreanSMTokenDictionary", "KoreanSMTokenDictionary",
           "korean_sm_token_dictionary", typeid(KoreanSMTokenDictionary)},
          {"DirectMappingTokenExpander", "DirectMappingTokenExpander",
           "direct_mapping_token_expander", typeid(DirectMappingTokenExpander)},
          {"InMemoryTokenExpander", "InMemoryTokenExpander",
           "in_memory_token_expander", typeid(InMemoryTokenExpander)},
          {"DoubleTrieUserDictionary", "DoubleTrieUserDictionary",
           "user_dictionary", typeid(DoubleTrieUserDictionary)},
          {"SingleTrieUserDictionary", "SingleTrieUserDictionary",
           "user_dictionary", typeid(SingleTrieUserDictionary)},
          {"DirectTokenDictionary", "DirectTokenDictionary",
           "direct_token_dictionary", typeid(DirectTokenDictionary)},
          {"ForwardTokenDictionary", "ForwardTokenDictionary",
           "forward_token_dictionary", typeid(ForwardTokenDictionary)},
          {"KoreanTokenDictionary", "KoreanTokenDictionary",
           "korean_token_dictionary", typeid(KoreanTokenDictionary)},
          {"SimpleMappingTokenDictionary", "SimpleMappingTokenDictionary",
           "simple_mapping_token_dictionary",
           typeid(SimpleMappingTokenDictionary)},
          {"TokenDictionary", "TrieTokenDictionary", "token_dictionary",
           typeid(TokenDictionary)},
          {"EncodedSingleTrieStaticDictionary",
           "EncodedSingleTrieStaticDictionary",
           "encoded_single_trie_static_dictionary",
           typeid(EncodedSingleTrieStaticDictionary)},
          {"MutableDictionary", "MutableDictionary", "mutable_dictionary",
           typeid(MutableDictionary)},
          {"SingleTrieMutableDictionary", "SingleTrieMutableDictionary",
           "single_trie_mutable_dictionary",
           typeid(SingleTrieMutableDictionary)},
          {"SingleTrieStaticDictionary", "SingleTrieStaticDictionary",
           "single_trie_static_dictionary",
           typeid(SingleTrieStaticDictionary)},
          {"StaticDictionary", "StaticDictionary", "static_dictionary",
           typeid(StaticDictionary)},
      },
      [](const std::string& name) {
        return DataModelFactory::CreateByTypeName(name);
      },
      /*by_name=*/true);
  ExpectRegisteredFromOwnSources<DictionaryBuilderInterfaceRegisterer,
                                 DictionaryBuilderInterfaceAliasRegisterer,
                                 DictionaryBuilderInterface>(
      {
          {"MutableDictionaryBuilder", "MutableDictionary",
           "mutable_dictionary_builder", typeid(MutableDictionaryBuilder)},
          {"SingleTrieMutableDictionaryBuilder", "SingleTrieMutableDictionary",
           "single_trie_mutable_dictionary_builder",
           typeid(SingleTrieMutableDictionaryBuilder)},
          {"SingleTrieStaticDictionaryBuilder", "SingleTrieStaticDictionary",
           "single_trie_static_dictionary_builder",
           typeid(SingleTrieStaticDictionaryBuilder)},
          {"StaticDictionaryBuilder", "StaticDictionary",
           "static_dictionary_builder", typeid(StaticDictionaryBuilder)},
      },
      &DictionaryBuilderFactory::CreateBuilderByDictionaryName,
      /*by_name=*/false);
}

TEST(DataModelRegistryTest, BaseLoadsAreUnimplemented) {
  FileTestDataModel model;
  const absl::StatusOr<size_t> loaded =
      model.LoadFromMemoryChunk(MemoryChunk(), "");
  EXPECT_TRUE(absl::IsUnimplemented(loaded.status()));
  EXPECT_EQ(loaded.status().message(),
            "LoadFromMemoryChunk is not implemented for this data model.");
  const absl::Status from_file = TestDataModel().LoadFromFile("/x", "");
  EXPECT_TRUE(absl::IsUnimplemented(from_file));
  EXPECT_EQ(from_file.message(),
            "LoadFromFile is not implemented for this data model.");
}

TEST(CreateModelFromMemoryChunkByNameTest, LoadsAndReportsTheBytesUsed) {
  const std::string bytes = TestDataModelBytes("abcde") + "trailing";
  size_t consumed = 0;
  std::unique_ptr<DataModelInterface> model(
      storage_utils::CreateModelFromMemoryChunkByName(
          ChunkOfBytes(bytes), kTestDataModelAlias, "option", &consumed));
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(consumed, 9u);
  const auto* loaded = dynamic_cast<TestDataModel*>(model.get());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->payload(), "abcde");
  EXPECT_EQ(loaded->load_option(), "option");

  model.reset(storage_utils::CreateModelFromMemoryChunkByName(
      ChunkOfBytes(bytes), "TestDataModel", "", nullptr));
  EXPECT_NE(model, nullptr);
  EXPECT_EQ(storage_utils::CreateModelFromMemoryChunkByName(
                ChunkOfBytes(bytes), "NoSuchModel", "", &consumed),
            nullptr);
  EXPECT_EQ(storage_utils::CreateModelFromMemoryChunkByName(
                ChunkOfBytes(std::string("\x09\0\0\0abc", 7)), "TestDataModel", "", &consumed),
            nullptr);
}

TEST(CreateModelWithNameHeaderTest, ReadsTheClassFromTheHeader) {
  const std::string model_bytes = TestDataModelBytes("xyz");
  const std::string long_header =
      WithNameHeader(kTestDataModelLongAlias, model_bytes);
  // 4 + 128 bytes of header, padded to 136.
  ASSERT_EQ(long_header.size(), 136 + model_bytes.size());
  std::string high_byte = WithNameHeader("TestDataModel", model_bytes);
  high_byte[4 + 4] = '\x80';
  std::string too_long =
      WithNameHeader(std::string(kTestDataModelLongAlias) + "6", model_bytes);

  struct Case {
    std::string description;
    std::string bytes;
    size_t consumed;  // 0: no model
  };
  const std::vector<Case> cases = {
      {"name", WithNameHeader("TestDataModel", model_bytes), 24 + 7},
      {"alias", WithNameHeader(kTestDataModelAlias, model_bytes), 24 + 7},
      {"128-byte alias", long_header, 136 + 7},
      {"128-byte alias without its padding", long_header.substr(0, 135), 0},
      {"129-byte name", too_long, 0},
      {"byte 0x80 in the name", high_byte, 0},
      {"unknown class", WithNameHeader("NoSuchModel", model_bytes), 0},
      {"model does not load",
       WithNameHeader("TestDataModel", std::string("\x05\0\0\0ab", 6)), 0},
      {"fewer than 4 bytes", std::string("\x0d\0\0", 3), 0},
      {"empty", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    size_t consumed = 0;
    std::unique_ptr<DataModelInterface> model(
        storage_utils::CreateModelWithNameHeader(ChunkOfBytes(c.bytes), "",
                                                 &consumed));
    EXPECT_EQ(model != nullptr, c.consumed != 0);
    EXPECT_EQ(consumed, c.consumed);
  }
}

class CreateModelFromFileByNameTest
    : public engine_testing::EngineTempDirTest {};

TEST_F(CreateModelFromFileByNameTest, OnlyClassesThatReadFilesMakeModels) {
  const std::string path = WriteFile("model", "bytes");
  std::unique_ptr<DataModelInterface> model(
      storage_utils::CreateModelFromFileByName("FileTestDataModel", path, ""));
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(dynamic_cast<FileTestDataModel&>(*model).path(), path);

  absl::CaptureLogSink sink;
  EXPECT_EQ(storage_utils::CreateModelFromFileByName("TestDataModel", path, ""),
            nullptr);
  EXPECT_EQ(storage_utils::CreateModelFromFileByName("FileTestDataModel",
                                                     PathOf("missing"), ""),
            nullptr);
  EXPECT_EQ(storage_utils::CreateModelFromFileByName("NoSuchModel", path, ""),
            nullptr);
  EXPECT_THAT(
      sink.Messages(),
      ElementsAre("Reading file into memory chunk directly is not supported "
                  "on this platform",
                  "Create model FileTestDataModel from " + PathOf("missing") +
                      " with LoadFromFile failed:\nno file at " +
                      PathOf("missing")));
}

TEST(GenericDataModelCreatorTest, TypeIdNameMapHasTheFixedRows) {
  const auto& names = GenericDataModelCreator::TypeIdNameMap();
  EXPECT_EQ(names.size(), 37u);
  EXPECT_EQ(names.at(proto::RAIL_ZEVOZARA_DATA), "rail");
  EXPECT_EQ(names.at(proto::DOUBLE_LEVEL_LANGUAGE_MODEL),
            "DoubleLevelLanguageModel");
  EXPECT_EQ(names.at(proto::CHAR_ID_TABLE_DATA), "CharIDTable");
  for (const proto::DataType unnamed :
       {proto::UNKNOWN_DATA_TYPE, proto::TOKEN_DICTIONARY_DATA,
        proto::TOKEN_EXPANDER_DICTIONARY_DATA,
        proto::DEPRECATED_BINARY_SEARCH_BIGRAM_MODEL_DATA,
        proto::AUTOMATIC_DATA_TYPE, proto::SPECIFIED_TYPE_NAME,
        proto::POLYPHONE_DICTIONARY_DATA}) {
    EXPECT_FALSE(names.contains(unnamed)) << unnamed;
  }
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
