#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_builder_interface.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_builder_testing.h"
#include "i18n/input/engine/hmm/internal/storage/single_trie_static_dictionary_builder.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary_builder.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary_builder_base.h"
#include "util/registration/registerer.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using ::i18n_input::engine::hmm::dictionary_builder_testing::BuilderEntry;
using ::i18n_input::engine::hmm::dictionary_builder_testing::BuilderOptions;
using ::i18n_input::engine::hmm::dictionary_builder_testing::EntryList;
using ::testing::Contains;
using ::testing::ElementsAre;

TEST(DictionaryBuilderRegistryTest, ListsEveryBuilderAndDictionaryName) {
  EXPECT_THAT(util_registration::internal::GetRegistry<
                  DictionaryBuilderInterfaceRegisterer::Creator>()
                  ->GetNames(),
              ElementsAre("MutableDictionaryBuilder",
                          "SingleTrieMutableDictionaryBuilder",
                          "SingleTrieStaticDictionaryBuilder",
                          "StaticDictionaryBuilder"));
  std::vector<std::string> aliases;
  util_registration::internal::GetAliasRegistry<
      DictionaryBuilderInterfaceAliasRegisterer::Interface>()
      ->GetAliases(&aliases);
  EXPECT_THAT(aliases,
              ElementsAre("MutableDictionary", "SingleTrieMutableDictionary",
                          "SingleTrieStaticDictionary", "StaticDictionary"));
}

TEST(DictionaryBuilderFactoryTest, CreatesBuildersByDictionaryNameOnly) {
  std::unique_ptr<DictionaryBuilderInterface> two_trie(
      DictionaryBuilderFactory::CreateBuilderByDictionaryName(
          "StaticDictionary"));
  EXPECT_NE(dynamic_cast<StaticDictionaryBuilder*>(two_trie.get()), nullptr);
  std::unique_ptr<DictionaryBuilderInterface> single_trie(
      DictionaryBuilderFactory::CreateBuilderByDictionaryName(
          "SingleTrieStaticDictionary"));
  EXPECT_NE(dynamic_cast<SingleTrieStaticDictionaryBuilder*>(single_trie.get()),
            nullptr);
  // A builder's own name, an unknown name and a dictionary class without a
  // builder give none, without stopping.
  for (const char* name : {"StaticDictionaryBuilder", "Foo", "",
                           "EncodedSingleTrieStaticDictionary"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(DictionaryBuilderFactory::CreateBuilderByDictionaryName(name),
              nullptr);
  }
}

TEST(DictionaryBuilderOptionsTest, DefaultsAsDocumented) {
  const BuilderOptions options;
  std::vector<uint8_t> all_bytes;
  for (int byte = 1; byte <= 255; ++byte) all_bytes.push_back(byte);
  for (const auto* set :
       {&options.key_set_options, &options.value_set_options}) {
    EXPECT_EQ(set->alphabet, all_bytes);
    EXPECT_EQ(set->reserved_char, 0u);
    EXPECT_EQ(set->trie_type, "");
    EXPECT_EQ(set->underlying_trie_type, "");
  }
  EXPECT_EQ(options.entry_compare_func,
            &DictionaryBuilderInterface::DefaultEntryCompareFunc);
  EXPECT_EQ(options.key_value_payload_size, -1);
  EXPECT_EQ(options.value_payload_size, -1);
  EXPECT_FALSE(options.enable_value_fingerprint);
  EXPECT_FALSE(options.build_compact_dictionary);
  EXPECT_EQ(options.supported_token_category, 0u);
  EXPECT_FALSE(options.build_value_only);
  EXPECT_TRUE(options.reserved_flag);
  EXPECT_TRUE(options.values_are_full_words);

  const BuilderEntry entry;
  EXPECT_EQ(entry.entry_id, 0u);
  EXPECT_EQ(entry.value_node_id, 0u);
}

TEST(DictionaryBuilderOptionsTest, DefaultOrderByKeyThenValue) {
  struct Case {
    const char* key_a;
    const char* value_a;
    const char* key_b;
    const char* value_b;
    bool a_before_b;
  };
  for (const Case& c : std::vector<Case>{
           {"ab", "z", "abc", "a", true},
           {"abc", "a", "ab", "z", false},
           {"a", "x", "a", "y", true},
           {"a", "y", "a", "x", false},
           {"a", "x", "a", "x", false},
           {"a", "x", "\xE5", "a", true},  // bytes compare unsigned
           {"", "x", "a", "a", true},
       }) {
    SCOPED_TRACE(std::string(c.key_a) + "/" + c.value_a + " vs " + c.key_b +
                 "/" + c.value_b);
    const BuilderEntry a(c.key_a, c.value_a, MemoryChunk(), MemoryChunk());
    const BuilderEntry b(c.key_b, c.value_b, MemoryChunk(), MemoryChunk());
    EXPECT_EQ(DictionaryBuilderInterface::DefaultEntryCompareFunc(a, b),
              c.a_before_b);
  }
}

TEST(DictionaryBuilderEntryIdTest, KeyNodeIndexAndMarker) {
  EXPECT_EQ(static_dictionary_builder_internal::EntryIdOf(5, 2),
            0x800200000005u);
  EXPECT_EQ(static_dictionary_builder_internal::EntryIdOf(0xFFFFFFFF, 510),
            0x81FEFFFFFFFFu);
  // 511 would read as the marker of a node standing for itself.
  EXPECT_EQ(static_dictionary_builder_internal::EntryIdOf(5, 511), 0u);
  EXPECT_EQ(static_dictionary_builder_internal::EntryIdOf(5, 600), 0u);
}

// The basic forms keep a row start in 23 bits and a count in 9.
TEST(DictionaryBuilderLimitsTest, EntriesAndValuesPerKey) {
  namespace internal = static_dictionary_builder_internal;
  EXPECT_TRUE(internal::EntryCountWithinLimit(8388607));
  EXPECT_FALSE(internal::EntryCountWithinLimit(8388608));
  EXPECT_FALSE(internal::EntryCountWithinLimit(uint64_t{1} << 40));
  EXPECT_TRUE(internal::ValuesPerKeyWithinLimit(511));
  EXPECT_FALSE(internal::ValuesPerKeyWithinLimit(512));
  EXPECT_FALSE(internal::ValuesPerKeyWithinLimit((uint64_t{1} << 32) + 1));
}

TEST(BuildDictionaryTest, NoEntriesOrNoBuilderGiveNull) {
  BuilderOptions options;
  options.key_set_options.trie_type = "MarisaTrie";
  options.value_set_options.trie_type = "MarisaTrie";
  std::vector<BuilderEntry> none;
  {
    absl::CaptureLogSink capture;
    EXPECT_EQ(dictionary_builder_utils::BuildDictionary("StaticDictionary",
                                                        options, &none),
              nullptr);
    EXPECT_THAT(capture.Messages(), Contains("There is no input entries."));
  }
  EntryList list;
  list.Add("ma", "x");
  EXPECT_EQ(dictionary_builder_utils::BuildDictionary("Foo", options,
                                                      &list.entries()),
            nullptr);
  std::unique_ptr<DictionaryInterface> built(
      dictionary_builder_utils::BuildDictionary("StaticDictionary", options,
                                                &list.entries()));
  EXPECT_NE(built, nullptr);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
