#include "i18n/input/engine/lib/internal/storage_utils.h"

#include <cstdint>
#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "i18n/input/engine/lib/internal/storage_utils_testing.h"

namespace i18n_input {
namespace engine {
namespace {

using engine_testing::FramingTestModel;
using engine_testing::FramingTestModelFactory;
using engine_testing::FramingTestVersionHeader;

MemoryChunk Persisted(const FramingTestModel& model, const std::string& before,
                      uint64_t room_after) {
  MemoryChunk chunk;
  MemoryChunkStoragePersister persister(&chunk);
  EXPECT_TRUE(persister.Append(before.data(), before.size()));
  EXPECT_TRUE(model.Persist(&persister));
  const std::string after(room_after, '\0');
  EXPECT_TRUE(persister.Append(after.data(), after.size()));
  return chunk;
}

TEST(StorageUtilsTest, LoadedModelMustFitWithItsPadding) {
  const FramingTestModel model("123456789");  // 13 bytes
  for (uint64_t room_after : {0, 3}) {
    const MemoryChunk chunk = Persisted(model, "pre", room_after);
    uint64_t position = 3;
    FramingTestModel loaded;
    if (room_after == 0) {
      EXPECT_EQ(storage_utils::LoadModelFromMemoryChunkAligned(
                    chunk, 8, &position, &loaded),
                0u);
      EXPECT_EQ(position, 3u);
    } else {
      EXPECT_EQ(storage_utils::LoadModelFromMemoryChunkAligned(
                    chunk, 8, &position, &loaded),
                13u);
      EXPECT_EQ(position, 19u);
      EXPECT_EQ(loaded.payload(), "123456789");
    }
  }
  const MemoryChunk chunk = Persisted(model, "", 3);
  FramingTestModel loaded;
  for (uint64_t position : {uint64_t{16}, uint64_t{17}, UINT64_MAX}) {
    const uint64_t start = position;
    EXPECT_EQ(storage_utils::LoadModelFromMemoryChunkAligned(chunk, 8,
                                                             &position, &loaded),
              0u);
    EXPECT_EQ(position, start);
  }
}

TEST(StorageUtilsTest, NameHeaderRoundTripThroughTheFactory) {
  MemoryChunk chunk;
  MemoryChunkStoragePersister persister(&chunk);
  ASSERT_TRUE(storage_utils::PersistModelWithNameHeader8BytesAligned(
      FramingTestModel("payload"), &persister));
  ASSERT_TRUE(storage_utils::PersistModelWithNameHeader8BytesAligned(
      FramingTestModel(""), &persister));
  // 4 + 16 name bytes + 4 padding; 4 + 7 model bytes + 5 padding; 8 + 0.
  EXPECT_EQ(chunk.GetSize(), 24u + 16u + 24u + 8u);

  uint64_t position = 0;
  std::unique_ptr<FramingTestModel> model =
      storage_utils::CreateModelWithNameHeaderAligned<FramingTestModel,
                                                      FramingTestModelFactory>(
          chunk, 8, &position);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->payload(), "payload");
  EXPECT_EQ(position, 40u);
  model = storage_utils::CreateModelWithNameHeaderAligned<
      FramingTestModel, FramingTestModelFactory>(chunk, 8, &position);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->payload(), "");
  EXPECT_EQ(position, chunk.GetSize());
}

TEST(StorageUtilsTest, UnknownOrBrokenModelsGiveNull) {
  MemoryChunk chunk;
  MemoryChunkStoragePersister persister(&chunk);
  ASSERT_TRUE(buffer_utils::PersistStringAligned("OtherModel", 8, &persister));
  ASSERT_TRUE(
      storage_utils::PersistModelAligned(FramingTestModel("x"), 8, &persister));
  uint64_t position = 0;
  EXPECT_EQ((storage_utils::CreateModelWithNameHeaderAligned<
                FramingTestModel, FramingTestModelFactory>(chunk, 8, &position)),
            nullptr);
  EXPECT_EQ(position, 0u);

  // A known name whose model is cut short.
  MemoryChunk cut;
  MemoryChunkStoragePersister cut_persister(&cut);
  ASSERT_TRUE(buffer_utils::PersistStringAligned(FramingTestModel::kClassName,
                                                 8, &cut_persister));
  const uint32_t too_long = 100;
  ASSERT_TRUE(cut_persister.Append(&too_long, 4));
  EXPECT_EQ((storage_utils::CreateModelWithNameHeaderAligned<
                FramingTestModel, FramingTestModelFactory>(cut, 8, &position)),
            nullptr);
  EXPECT_EQ(position, 0u);
}

// Declares one byte more than it reads.
struct MisreportingModel {
  uint64_t Load(const MemoryChunk& chunk, const FramingTestVersionHeader&) {
    return chunk.GetSize() >= 4 ? 4 : 0;
  }
  uint64_t GetSerializedSizeInBytes(const FramingTestVersionHeader&) const {
    return 5;
  }
};

TEST(StorageUtilsTest, VersionedLoadChecksTheDeclaredSize) {
  const FramingTestModel model("abc", 77);
  const FramingTestVersionHeader version2{2};
  MemoryChunk chunk;
  MemoryChunkStoragePersister persister(&chunk);
  ASSERT_TRUE(model.Persist(&persister, version2));
  ASSERT_TRUE(persister.Append("\0\0\0\0\0", 5));  // room for the padding

  uint64_t position = 0;
  FramingTestModel loaded;
  EXPECT_EQ(storage_utils::LoadModelWithVersionFromMemoryChunkAligned(
                chunk, version2, 8, &position, &loaded),
            11u);
  EXPECT_EQ(position, 16u);
  EXPECT_EQ(loaded.tag(), 77u);

  position = 0;
  MisreportingModel misreporting;
  EXPECT_EQ(storage_utils::LoadModelWithVersionFromMemoryChunkAligned(
                chunk, version2, 8, &position, &misreporting),
            0u);
  EXPECT_EQ(position, 0u);
}

}  // namespace
}  // namespace engine
}  // namespace i18n_input
