#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_builder.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_builder_testing.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/single_trie_mutable_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/single_trie_mutable_dictionary_builder.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using ::i18n_input::engine::hmm::dictionary_builder_testing::BuilderOptions;
using ::i18n_input::engine::hmm::dictionary_builder_testing::EntryList;
using ::i18n_input::engine::hmm::mutable_dictionary_testing::AllEntries;
using ::testing::ElementsAre;

// The options a fresh user dictionary is built with.
BuilderOptions UserDictionaryOptions() {
  BuilderOptions options;
  for (auto* set : {&options.key_set_options, &options.value_set_options}) {
    set->trie_type = "VariableValueLengthTrie";
    set->underlying_trie_type = "DATrie";
  }
  options.key_set_options.reserved_char = 255;
  options.key_value_payload_size = 6;
  options.value_payload_size = 0;
  options.enable_value_fingerprint = true;
  options.supported_token_category = 3;
  return options;
}

struct MutableBuilderCase {
  const char* dictionary_name;
};

class MutableDictionaryBuildersTest
    : public ::testing::TestWithParam<MutableBuilderCase> {
 protected:
  std::unique_ptr<DictionaryInterface> Build(const BuilderOptions& options,
                                             EntryList* entries) {
    return std::unique_ptr<DictionaryInterface>(
        dictionary_builder_utils::BuildDictionary(
            GetParam().dictionary_name, options, &entries->entries()));
  }
  static const proto::MutableDictionaryMetaData& MetaData(
      const DictionaryInterface& dictionary) {
    return static_cast<const MutableDictionaryBase&>(dictionary).meta_data();
  }
};

TEST_P(MutableDictionaryBuildersTest, EmptyBuildIsEditableAndRecordsOptions) {
  EntryList none;
  std::unique_ptr<DictionaryInterface> dictionary =
      Build(UserDictionaryOptions(), &none);
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(dictionary->Size(), 0u);
  const proto::MutableDictionaryMetaData& meta_data = MetaData(*dictionary);
  EXPECT_EQ(meta_data.bytes_per_key_value_payload(), 6);
  EXPECT_EQ(meta_data.bytes_per_value_payload(), 0);
  EXPECT_TRUE(meta_data.has_key_fingerprint_enabled());
  EXPECT_FALSE(meta_data.key_fingerprint_enabled());
  EXPECT_TRUE(meta_data.value_fingerprint_enabled());
  EXPECT_FALSE(meta_data.has_num_entries());
  EXPECT_EQ(meta_data.supported_token_category(), 3);

  // Six-byte payloads fit the phrase tables, and the pair survives a store.
  DictionaryInterface::Editor* editor = dictionary->Edit();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->Add("ka", "ga", storage_testing::ChunkOfBytes("123456"),
                          MemoryChunk()));
  editor->Destroy();
  EXPECT_THAT(AllEntries(*dictionary), ElementsAre("ka=ga"));
  std::unique_ptr<DictionaryInterface> reloaded =
      dictionary_builder_testing::ReloadByClassName(
          *dictionary, GetParam().dictionary_name);
  ASSERT_NE(reloaded, nullptr);
  EXPECT_THAT(AllEntries(*reloaded), ElementsAre("ka=ga"));
}

TEST_P(MutableDictionaryBuildersTest, AddsEntriesSortedAndLeavesThemSorted) {
  EntryList entries;
  const std::string payload = "abcdef";
  entries.Add("b", "x", payload).Add("a", "y", payload).Add("a", "x", payload);
  std::unique_ptr<DictionaryInterface> dictionary =
      Build(UserDictionaryOptions(), &entries);
  ASSERT_NE(dictionary, nullptr);
  std::vector<std::string> order;
  for (const auto& entry : entries.entries()) {
    order.push_back(std::string(entry.key) + "=" + std::string(entry.value));
    EXPECT_EQ(entry.entry_id, 0u);
  }
  EXPECT_THAT(order, ElementsAre("a=x", "a=y", "b=x"));
  EXPECT_EQ(dictionary->Size(), 3u);
}

TEST_P(MutableDictionaryBuildersTest, RefusesTriesWithoutBuilderAndBadEntries) {
  EntryList none;
  EXPECT_EQ(Build(BuilderOptions(), &none), nullptr);
  BuilderOptions darts = UserDictionaryOptions();
  darts.key_set_options.trie_type = "DartsCloneTrie";
  EXPECT_EQ(Build(darts, &none), nullptr);

  // Only the trie types set: both payload sizes stay -1 in the metadata.
  BuilderOptions types_only;
  types_only.key_set_options.trie_type = "DATrie";
  types_only.value_set_options.trie_type = "DATrie";
  std::unique_ptr<DictionaryInterface> dictionary = Build(types_only, &none);
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(MetaData(*dictionary).bytes_per_key_value_payload(), -1);
  EXPECT_EQ(MetaData(*dictionary).bytes_per_value_payload(), -1);

  // The editor refuses a payload of the wrong size: nothing is built.
  EntryList wrong_payload;
  wrong_payload.Add("a", "x", "abcdef").Add("b", "x", "abc");
  EXPECT_EQ(Build(UserDictionaryOptions(), &wrong_payload), nullptr);
}

// The parts after the metadata: tries and tables sized as the dictionaries
// the test helpers put together by hand (tries with 4-byte key values and
// room for the payload and fingerprint on the value side).
std::string PartsAfterMetaData(const std::string& image) {
  uint32_t length = 0;
  if (image.size() < 4) return "";
  std::memcpy(&length, image.data(), 4);
  const size_t parts = (4 + size_t{length} + 7) / 8 * 8;
  return parts <= image.size() ? image.substr(parts) : "";
}

TEST_P(MutableDictionaryBuildersTest, SizesTriesAndPhraseTablesFromOptions) {
  for (const bool fingerprints : {true, false}) {
    SCOPED_TRACE(fingerprints);
    BuilderOptions options = UserDictionaryOptions();
    options.key_set_options.reserved_char = 0;  // as the helpers' tries
    options.enable_value_fingerprint = fingerprints;
    options.value_payload_size = 2;
    EntryList none;
    std::unique_ptr<DictionaryInterface> built = Build(options, &none);
    ASSERT_NE(built, nullptr);
    mutable_dictionary_testing::EmptyDictionaryOptions by_hand;
    by_hand.key_value_payload_bytes = 6;
    by_hand.value_payload_bytes = 2;
    by_hand.value_fingerprints = fingerprints;
    by_hand.variable_length_tries = true;
    std::unique_ptr<MutableDictionaryInterface> expected;
    if (std::string(GetParam().dictionary_name) == "MutableDictionary") {
      expected = mutable_dictionary_testing::MakeEmptyMutableDictionary(by_hand);
    } else {
      expected =
          mutable_dictionary_testing::MakeEmptySingleTrieMutableDictionary(
              by_hand);
    }
    ASSERT_NE(expected, nullptr);
    const std::string parts = PartsAfterMetaData(
        mutable_dictionary_testing::PersistedImage(*expected));
    ASSERT_FALSE(parts.empty());
    EXPECT_EQ(PartsAfterMetaData(mutable_dictionary_testing::PersistedImage(
                  dynamic_cast<const MutableDictionaryInterface&>(*built))),
              parts);
  }
}

INSTANTIATE_TEST_SUITE_P(
    BothBuilders, MutableDictionaryBuildersTest,
    ::testing::Values(MutableBuilderCase{"MutableDictionary"},
                      MutableBuilderCase{"SingleTrieMutableDictionary"}),
    [](const ::testing::TestParamInfo<MutableBuilderCase>& info) {
      return std::string(info.param.dictionary_name);
    });

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
