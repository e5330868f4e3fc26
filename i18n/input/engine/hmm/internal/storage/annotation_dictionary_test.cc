#include "i18n/input/engine/hmm/internal/storage/annotation_dictionary.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_utils.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "util/task/status_matchers.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using storage_testing::BytesOfChunk;
using storage_testing::ChunkOfBytes;
using storage_testing::StoredBytes;
using ::util::testing::IsOkAndHolds;

// The pairs as the aligned string writer stores them.
std::string AnnotationPairs(
    const std::vector<std::pair<std::string, std::string>>& pairs) {
  MemoryChunk chunk;
  MemoryChunkStoragePersister persister(&chunk);
  for (const auto& pair : pairs) {
    EXPECT_TRUE(buffer_utils::PersistStringAligned(pair.first, 8, &persister));
    EXPECT_TRUE(buffer_utils::PersistStringAligned(pair.second, 8, &persister));
  }
  return BytesOfChunk(chunk);
}

std::unique_ptr<AnnotationDictionary> LoadedAnnotations(
    const std::string& bytes, size_t* consumed) {
  std::unique_ptr<DataModelInterface> model(
      storage_utils::CreateModelFromMemoryChunkByName(
          ChunkOfBytes(bytes), "AnnotationDictionary", "", consumed));
  std::unique_ptr<AnnotationDictionary> dictionary(
      dynamic_cast<AnnotationDictionary*>(model.get()));
  if (dictionary != nullptr) model.release();
  return dictionary;
}

TEST(AnnotationDictionaryTest, LaterPairOfAKeyWins) {
  size_t consumed = 0;
  const std::string bytes =
      AnnotationPairs({{"a", "x"}, {"bee", "insect"}, {"a", "y"}});
  const std::unique_ptr<AnnotationDictionary> dictionary =
      LoadedAnnotations(bytes, &consumed);
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(consumed, bytes.size());
  EXPECT_EQ(dictionary->LookUp("a"), "y");
  EXPECT_EQ(dictionary->LookUp("bee"), "insect");
  EXPECT_EQ(dictionary->LookUp("be"), absl::nullopt);

  // A second load replaces the entries.
  EXPECT_THAT(dictionary->LoadFromMemoryChunk(
                  ChunkOfBytes(AnnotationPairs({{"c", "z"}})), ""),
              IsOkAndHolds(16u));
  EXPECT_EQ(dictionary->LookUp("a"), absl::nullopt);
  EXPECT_EQ(dictionary->LookUp("c"), "z");
}

TEST(AnnotationDictionaryTest, PairCutShortByTheChunkIsDropped) {
  const std::string whole =
      AnnotationPairs({{"k1", "v1"}, {"k2", "value two"}});
  const struct {
    size_t length;
    size_t consumed;
    bool has_k2;
  } kCases[] = {
      {whole.size(), whole.size(), true},
      {whole.size() - 3, whole.size() - 3, true},  // the last padding missing
      {whole.size() - 4, 16, false},               // inside the value
      {20, 16, false},                             // inside the key's header
      {16, 16, false},
      {0, 0, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.length);
    size_t consumed = 0;
    const std::unique_ptr<AnnotationDictionary> dictionary =
        LoadedAnnotations(whole.substr(0, c.length), &consumed);
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(consumed, c.consumed);
    EXPECT_EQ(dictionary->LookUp("k1"), c.length >= 16
                                            ? absl::optional<std::string>("v1")
                                            : absl::nullopt);
    EXPECT_EQ(dictionary->LookUp("k2").has_value(), c.has_k2);
  }
}

TEST(AnnotationDictionaryTest, PersistsEveryPairPaddedTo8) {
  const struct {
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t size;
  } kCases[] = {
      {{{"abcd", ""}}, 8 + 8},    // a 4-byte key takes 8 bytes
      {{{"abcde", ""}}, 16 + 8},  // a 5-byte key 16
      {{{"k", "annotation"}, {"l", "m"}}, 8 + 16 + 8 + 8},
      {{}, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.size);
    const std::string bytes = AnnotationPairs(c.pairs);
    size_t consumed = 0;
    const std::unique_ptr<AnnotationDictionary> dictionary =
        LoadedAnnotations(bytes, &consumed);
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary->GetSerializedSizeInBytes(), c.size);
    // An empty dictionary writes nothing.
    storage_testing::RefusingPersister exactly(c.size);
    EXPECT_TRUE(dictionary->Persist(&exactly));
    const std::string stored = StoredBytes(*dictionary);
    EXPECT_EQ(stored.size(), c.size);
    const std::unique_ptr<AnnotationDictionary> reloaded =
        LoadedAnnotations(stored, &consumed);
    ASSERT_NE(reloaded, nullptr);
    for (const auto& pair : c.pairs) {
      EXPECT_EQ(reloaded->LookUp(pair.first), pair.second);
    }
  }
  // Never loaded: no entries, and nothing to write.
  AnnotationDictionary never_loaded;
  EXPECT_EQ(never_loaded.LookUp("a"), absl::nullopt);
  storage_testing::RefusingPersister refusing(0);
  EXPECT_TRUE(never_loaded.Persist(&refusing));
  EXPECT_EQ(never_loaded.GetSerializedSizeInBytes(), 0u);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
