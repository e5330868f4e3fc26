#include "nlp/approx_map/public/approx_array.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/approx_map/public/approx_map_flags.h"
#include "nlp/approx_map/public/input_reader.h"
#include "nlp/approx_map/writer/approx_testing.h"
#include "nlp/approx_map/writer/approx_writer.h"
#include "util/random/mt_random.h"

namespace nlp {
namespace {

using ::nlp::approx_map::MemReader;
using ::nlp::approx_map_testing::CopyingReader;
using ::nlp::approx_map_testing::Warnings;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string WriteArray(const ApproxArrayImage& array, int padding_factor,
                       size_t offset = 0) {
  std::string image(offset, '\0');
  ApproxImageWriter writer(&image, padding_factor);
  writer.AppendArray(array);
  return image.substr(offset);
}

std::vector<uint64_t> RandomElements(int width, size_t n, uint32_t seed) {
  MTRandom rnd(seed);
  std::vector<uint64_t> elements(n);
  const uint64_t mask = width == 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
  for (uint64_t& e : elements) e = rnd.Rand64() & mask;
  return elements;
}

TEST(ApproxArrayTest, ElementsSpanWordBoundaries) {
  // Width 7: element 9 holds bits 63-69, the top bit of word 0 and the low
  // six bits of word 1.
  ApproxArrayImage array = PackApproxArray(1, 7, std::vector<uint64_t>(20, 0));
  array.words[0] = uint64_t{1} << 63;
  array.words[1] = 0x3F;
  const std::string image = WriteArray(array, 8);
  const AlignedImage aligned(image);
  MemReader reader(aligned.data(), aligned.size());
  std::unique_ptr<ApproxArray> loaded = ApproxArray::LoadApproxArray(&reader, 8);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Get(9), 0x7Fu);
  EXPECT_EQ(loaded->Get(8), 0u);
  EXPECT_EQ(loaded->Get(10), 0u);
  EXPECT_TRUE(loaded->in_place());
  EXPECT_EQ(reader.GetNumLoadedBytes(), image.size());
}

TEST(ApproxArrayTest, KindsReadBackWhatWasPacked) {
  for (int type : {1, 2, 3}) {
    for (int width : {1, 7, 13, 32, 56, 63, 64}) {
      if (type == 2 && width > 56) continue;
      for (int padding_factor : {1, 4, 8}) {
        SCOPED_TRACE(testing::Message() << "type " << type << " width "
                                        << width << " padding "
                                        << padding_factor);
        const std::vector<uint64_t> elements = RandomElements(width, 301, width);
        const std::string image =
            WriteArray(PackApproxArray(type, width, elements), padding_factor);
        const AlignedImage aligned(image);
        MemReader reader(aligned.data(), aligned.size());
        std::unique_ptr<ApproxArray> array =
            ApproxArray::LoadApproxArray(&reader, padding_factor);
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->GetType(), type);
        EXPECT_EQ(reader.GetNumLoadedBytes(), image.size());
        for (size_t i = 0; i < elements.size(); ++i) {
          ASSERT_EQ(array->Get(i), elements[i]) << i;
          if (type == 2) {
            ASSERT_EQ(static_cast<FastApproxVarWidthArray*>(array.get())->ReadFast(i),
                      elements[i]);
          }
        }
        if (width == 1) {
          for (size_t i = 0; i < elements.size(); ++i) {
            ASSERT_EQ(array->GetBit(i), elements[i] == 1) << i;
          }
        }
      }
    }
  }
}

TEST(ApproxArrayTest, ReadsTakeZeroPastTheData) {
  // A mask wider than the elements lets the read of the last element see
  // past the data, where the trailer (all ones here) follows in place.
  for (int type : {1, 2}) {
    ApproxArrayImage array = PackApproxArray(type, 4, std::vector<uint64_t>(16, 0xF));
    array.mask = 0xFF;
    array.padding = -1;
    const std::string image = WriteArray(array, 1);
    const AlignedImage aligned(image);
    MemReader reader(aligned.data(), aligned.size());
    std::unique_ptr<ApproxArray> loaded = ApproxArray::LoadApproxArray(&reader, 1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Get(15), 0xFu);
    EXPECT_EQ(loaded->Get(14), 0xFFu);
    if (type == 2) {
      EXPECT_EQ(static_cast<FastApproxVarWidthArray*>(loaded.get())->ReadFast(15),
                0xFu);
    }
  }
}

TEST(ApproxArrayTest, FastArraysTakeAtMost56Bits) {
  for (int width : {56, 57}) {
    const std::string image = WriteArray(
        PackApproxArray(2, width, RandomElements(width, 10, 1)), 8);
    const AlignedImage aligned(image);
    MemReader reader(aligned.data(), aligned.size());
    absl::CaptureLogSink capture;
    std::unique_ptr<ApproxArray> array = ApproxArray::LoadApproxArray(&reader, 8);
    EXPECT_EQ(array != nullptr, width == 56);
    if (width == 57) {
      EXPECT_THAT(Warnings(capture),
                  ElementsAre("Addresses are too large to read via ReadFast.",
                              "array->Load(reader, padding_factor)"));
    }
  }
}

TEST(ApproxArrayTest, InPlaceDataStartsAtAnAlignedAddress) {
  // The array sits 5 bytes past an aligned address: with padding factor 1
  // its data would start at an address ending in 5, so 3 bytes are skipped.
  const std::vector<uint64_t> elements = RandomElements(13, 50, 2);
  const std::string image = WriteArray(PackApproxArray(1, 13, elements), 1, 5);
  const AlignedImage aligned(image, 5);
  ASSERT_EQ(reinterpret_cast<uintptr_t>(aligned.data()) % 8, 5u);
  MemReader reader(aligned.data(), aligned.size());
  std::unique_ptr<ApproxArray> array = ApproxArray::LoadApproxArray(&reader, 1);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(array->data()) % 8, 0u);
  EXPECT_EQ(reinterpret_cast<const char*>(array->data()) - aligned.data(),
            4 + 28 + 3);
  EXPECT_EQ(reader.GetNumLoadedBytes(), image.size());
  for (size_t i = 0; i < elements.size(); ++i) ASSERT_EQ(array->Get(i), elements[i]);
}

TEST(ApproxArrayTest, CopyingReadersGiveOwnedData) {
  absl::FlagSaver saver;
  for (bool lock : {true, false}) {
    absl::SetFlag(&FLAGS_approx_map_mlock_varwidtharray, lock);
    const std::vector<uint64_t> elements = RandomElements(9, 40, 3);
    const std::string image = WriteArray(PackApproxArray(2, 9, elements), 4);
    CopyingReader reader(image.data(), image.size());
    std::unique_ptr<ApproxArray> array = ApproxArray::LoadApproxArray(&reader, 4);
    ASSERT_NE(array, nullptr);
    EXPECT_FALSE(array->in_place());
    for (size_t i = 0; i < elements.size(); ++i) {
      ASSERT_EQ(array->Get(i), elements[i]);
      ASSERT_EQ(static_cast<FastApproxVarWidthArray*>(array.get())->ReadFast(i),
                elements[i]);
    }
  }
}

TEST(ApproxArrayTest, GeometriesOutsideTheDataAreRefused) {
  struct Case {
    const char* name;
    void (*change)(ApproxArrayImage*);
    const char* warning;
  };
  const char* kGeometry = "ApproxArray geometry does not fit its data";
  const Case cases[] = {
      {"cell width 32", [](ApproxArrayImage* a) { a->cell_width = 32; }, kGeometry},
      {"log cell width 5", [](ApproxArrayImage* a) { a->log_cell_width = 5; },
       kGeometry},
      {"width 0", [](ApproxArrayImage* a) { a->width = 0; }, kGeometry},
      {"width 65", [](ApproxArrayImage* a) { a->width = 65; }, kGeometry},
      {"negative width", [](ApproxArrayImage* a) { a->width = -7; }, kGeometry},
      {"too many addresses", [](ApproxArrayImage* a) { a->addresses = 38; },
       kGeometry},
      {"huge addresses", [](ApproxArrayImage* a) { a->addresses = ~uint64_t{0}; },
       kGeometry},
      {"cells past the block",
       [](ApproxArrayImage* a) { a->cells = uint64_t{1} << 61; },
       "Not enough bytes"},
      {"one cell past the block", [](ApproxArrayImage* a) { a->cells = 5; },
       "Not enough bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 37 elements of 7 bits fill 4 words and one bit of a fifth: 5 cells.
    ApproxArrayImage array = PackApproxArray(1, 7, RandomElements(7, 37, 4));
    array.words.pop_back();  // what the block holds: 4 words ...
    array.cells = 4;         // ... for 36 elements
    array.addresses = 36;
    c.change(&array);
    const std::string image = WriteArray(array, 8);
    approx_map_testing::ExactCopy exact(image.substr(0, image.size() - 24));
    MemReader reader(exact.data(), exact.size());
    absl::CaptureLogSink capture;
    EXPECT_EQ(ApproxArray::LoadApproxArray(&reader, 8), nullptr);
    EXPECT_THAT(Warnings(capture), Contains(HasSubstr(c.warning)));
    EXPECT_EQ(Warnings(capture).back(), "array->Load(reader, padding_factor)");
  }
}

TEST(ApproxArrayTest, UnknownTypesAreRefused) {
  ApproxArrayImage array = PackApproxArray(1, 3, {1, 2, 3});
  array.type = 4;
  const std::string image = WriteArray(array, 4);
  MemReader reader(image.data(), image.size());
  absl::CaptureLogSink capture;
  EXPECT_EQ(ApproxArray::LoadApproxArray(&reader, 4), nullptr);
  EXPECT_THAT(Warnings(capture), ElementsAre("Unrecognized array type."));
  EXPECT_DEATH(ApproxArray::GetApproxArray(4), "Unrecognized array type: 4");
}

TEST(ApproxBitArrayTest, InitAndRho) {
  ApproxBitArray empty;
  ASSERT_TRUE(empty.Init(100));
  EXPECT_EQ(empty.cells(), 2u);
  EXPECT_EQ(empty.width(), 1);
  EXPECT_EQ(empty.Rho(), 0.0f);

  std::vector<uint64_t> bits(100, 0);
  for (int i = 0; i < 100; i += 4) bits[i] = 1;
  ApproxArrayImage image = PackApproxArray(3, 1, bits);
  image.words[1] |= uint64_t{1} << 63;  // past the 100 bits: not counted
  const std::string bytes = WriteArray(image, 8);
  const AlignedImage aligned(bytes);
  MemReader reader(aligned.data(), aligned.size());
  std::unique_ptr<ApproxArray> loaded = ApproxArray::LoadApproxArray(&reader, 8);
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->GetType(), ApproxArray::kApproxBitArrayCode);
  EXPECT_FLOAT_EQ(static_cast<ApproxBitArray*>(loaded.get())->Rho(), 0.25f);
}

}  // namespace
}  // namespace nlp
