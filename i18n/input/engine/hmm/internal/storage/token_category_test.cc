#include "i18n/input/engine/hmm/internal/storage/token_category.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/data_info.h"
#include "i18n/input/engine/hmm/internal/storage/data_manager.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/hmm/internal/storage/tagged_refcounted_ptr.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_testing.h"
#include "i18n/input/engine/hmm/proto/data_scheme.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using storage_testing::ChunkOfBytes;
using storage_testing::StoredBytes;

TEST(TokenCategoryTest, CategoryByDataType) {
  static_dictionary_testing::TestDictionaryOptions options;
  options.token_category = 4;
  const auto single =
      static_dictionary_testing::MakeSingleTrieStaticDictionary(
          {{"ab", "x", 1}}, options);
  const auto two =
      static_dictionary_testing::MakeStaticDictionary({{"ab", "x", 1}}, options);
  const auto tokens = token_dictionary_testing::MakeTokenDictionary(
      {{"a", uint64_t{5} << 29 | 1}}, {5, true, 26});
  ASSERT_NE(single, nullptr);
  ASSERT_NE(two, nullptr);
  ASSERT_NE(tokens, nullptr);
  const std::string single_bytes = StoredBytes(*single);

  struct Case {
    std::string data_id;
    proto::DataType data_type;
    std::string bytes;
    int32_t category;
  };
  const std::vector<Case> cases = {
      {"static", proto::STATIC_DICTIONARY_DATA, StoredBytes(*two), 4},
      {"single", proto::SINGLE_TRIE_STATIC_DICTIONARY_DATA, single_bytes, 4},
      {"tokens", proto::TOKEN_DICTIONARY_DATA,
       data_model_testing::WithNameHeader("TrieTokenDictionary",
                                          StoredBytes(*tokens)),
       5},
      // Types that carry no token category.
      {"encoded", proto::ENCODED_SINGLE_TRIE_STATIC_DICTIONARY_DATA,
       single_bytes, -2},
      {"word ids", proto::WORD_ID_TABLE_DATA, single_bytes, -2},
      // A model that does not load, or of another class.
      {"damaged", proto::SINGLE_TRIE_STATIC_DICTIONARY_DATA, "damaged", -2},
      {"not tokens", proto::TOKEN_DICTIONARY_DATA,
       data_model_testing::WithNameHeader(
           "TestDataModel", data_model_testing::TestDataModelBytes("x")),
       -2},
  };
  DataManager manager;
  for (const Case& c : cases) {
    ASSERT_TRUE(
        manager.EnrollData(c.data_id, DataInfo(c.data_type, ChunkOfBytes(c.bytes))))
        << c.data_id;
  }
  for (const Case& c : cases) {
    EXPECT_EQ(token_category::GetTokenCategory(c.data_id, &manager),
              c.category)
        << c.data_id;
  }
  EXPECT_EQ(token_category::GetTokenCategory("missing", &manager), -2);
  EXPECT_EQ(token_category::GetTokenCategory("tokens", nullptr), -2);

  // The reference taken for the question is released again.
  refcount::reffed_ptr<TaggedRefcountedPtr<DataModelInterface>> held(
      manager.RefAndGetDataModel("tokens"));
  ASSERT_NE(held, nullptr);
  const int32_t references = held->refcount();
  EXPECT_EQ(token_category::GetTokenCategory("tokens", &manager), 5);
  EXPECT_EQ(held->refcount(), references);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
