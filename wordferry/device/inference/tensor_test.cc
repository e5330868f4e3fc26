#include "wordferry/device/inference/tensor.h"

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "absl/types/span.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/buffer.h"
#include "wordferry/device/inference/inference_testing.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::util::testing::StatusIs;

std::unique_ptr<Tensor> Make(DataType type, std::vector<int> dims,
                             QuantizationParams qparams = {}) {
  auto tensor = Tensor::Allocate(type, MakeShape(dims), qparams);
  EXPECT_OK(tensor);
  return *std::move(tensor);
}

template <typename T>
std::unique_ptr<Tensor> MakeWith(DataType type, std::vector<int> dims,
                                 const std::vector<T>& values,
                                 QuantizationParams qparams = {}) {
  auto tensor = Make(type, dims, qparams);
  EXPECT_OK(tensor->buffer()->WriteData(0, values.data(),
                                        values.size() * sizeof(T)));
  return tensor;
}

template <typename T>
std::vector<T> Values(const Tensor& tensor) {
  std::vector<uint8_t> bytes;
  EXPECT_OK(tensor.ReadBufferUntyped(&bytes));
  std::vector<T> values(bytes.size() / sizeof(T));
  if (!values.empty()) std::memcpy(values.data(), bytes.data(), bytes.size());
  return values;
}

TEST(TensorTest, NamesAndTexts) {
  auto heap = Make(kFloat32, {2, 3});
  EXPECT_EQ(heap->DebugStringShort(), "(heap) float32 [2,3]");
  auto wrapped = Tensor::Wrap(TensorAttr(kUint8, MakeShape({2, 3})),
                              heap->buffer());
  ASSERT_OK(wrapped);
  EXPECT_EQ((*wrapped)->DebugStringShort(), "wrapped uint8 [2,3]");
  heap->set_name("feed");
  EXPECT_EQ(heap->DebugStringShort(), "feed float32 [2,3]");
  EXPECT_EQ(heap->buffer()->debug_name(), "feed");

  auto quantized = MakeWith<uint8_t>(kUint8, {2}, {130, 126}, {128, 0.5});
  EXPECT_EQ(quantized->SummarizeValue(32), "130 126");
  EXPECT_EQ(quantized->SummarizeDequantizedValue(32), "1 -1");

  EXPECT_THAT(Tensor::Allocate(static_cast<DataType>(2), MakeShape({1})),
              StatusIs(absl::StatusCode::kInvalidArgument));
}

TEST(TensorTest, DataOperationsWithoutABufferFail) {
  ASSERT_OK_AND_ASSIGN(std::unique_ptr<Tensor> empty,
                       Tensor::Wrap(TensorAttr(kFloat32, MakeShape({2})),
                                    nullptr));
  auto other = MakeWith<float>(kFloat32, {2}, {1, 2});
  std::string text;
  std::vector<uint8_t> bytes;
  std::vector<float> floats = {5};
  float two[2];
  const float values[] = {3, 4};
  const absl::Status statuses[] = {
      empty->Fill(0, 2, ScalarValue(kFloat32, {}, 1.0f)),
      empty->Gather({0}, 0, other.get()),
      other->Gather({0}, 0, empty.get()),
      empty->ReadString(&text),
      empty->ReadBufferUntyped(&bytes),
      empty->ReadTensorRange(0, 0, 2, other.get()),
      other->ReadTensorRange(0, 0, 2, empty.get()),
      empty->WriteTensorRange(*other, 0, 0, 2),
      empty->ReadDequantized(absl::MakeSpan(two), 0),
      empty->ReadDequantized(&floats, 0),
      empty->WriteQuantized(values),
      Tensor::AllocateLike(*empty).status(),
      Tensor::AllocateCopy(*empty).status(),
  };
  for (const absl::Status& status : statuses) {
    EXPECT_THAT(status, StatusIs(absl::StatusCode::kFailedPrecondition,
                                 "Tensor wrapped has no buffer"));
  }
  EXPECT_THAT(floats, ElementsAre(5));
  EXPECT_THAT(Values<float>(*other), ElementsAre(1, 2));
  EXPECT_EQ(empty->SummarizeValue(4), "(mapping failed)");
}

TEST(TensorTest, FillChecksOffsetAndCount) {
  struct Case {
    size_t offset;
    size_t count;
    std::string error;  // empty when it succeeds
  };
  const Case cases[] = {
      {6, static_cast<size_t>(kWholeBuffer), ""},
      {7, static_cast<size_t>(kWholeBuffer), "offset 7 out of bounds (6)"},
      {2, 5, "offset 2 out of bounds (6)"},
      {2, static_cast<size_t>(-2), "offset 2 out of bounds (6)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    auto tensor = MakeWith<int32_t>(kInt32, {6}, {0, 0, 0, 0, 0, 0});
    absl::Status status =
        tensor->Fill(c.offset, c.count, ScalarValue(kInt32, {}, 9.0f));
    if (c.error.empty()) {
      EXPECT_OK(status);
    } else {
      EXPECT_THAT(status, StatusIs(absl::StatusCode::kInvalidArgument, c.error));
    }
    EXPECT_THAT(Values<int32_t>(*tensor), ElementsAre(0, 0, 0, 0, 0, 0));
  }
  auto tensor = MakeWith<int32_t>(kInt32, {6}, {0, 0, 0, 0, 0, 0});
  ASSERT_OK(tensor->Fill(1, 2, ScalarValue(kInt32, {}, 9.0f)));
  ASSERT_OK(tensor->Fill(4, static_cast<size_t>(kWholeBuffer),
                         ScalarValue(kInt32, {}, 7.0f)));
  EXPECT_THAT(Values<int32_t>(*tensor), ElementsAre(0, 9, 9, 0, 7, 7));
}

TEST(TensorTest, GatherCopiesSlicesAlongTheAxis) {
  std::vector<int32_t> values(12);
  std::iota(values.begin(), values.end(), 0);
  auto source = MakeWith<int32_t>(kInt32, {3, 4}, values);

  auto rows = Make(kInt32, {2, 4});
  ASSERT_OK(source->Gather({2, 0}, 0, rows.get()));
  EXPECT_THAT(Values<int32_t>(*rows),
              ElementsAre(8, 9, 10, 11, 0, 1, 2, 3));

  auto columns = Make(kInt32, {3, 2});
  ASSERT_OK(source->Gather({2, 0}, -1, columns.get()));
  EXPECT_THAT(Values<int32_t>(*columns), ElementsAre(2, 0, 6, 4, 10, 8));
}

TEST(TensorTest, GatherRefusesBadArgumentsBeforeCopying) {
  std::vector<int32_t> values(12, 5);
  auto source = MakeWith<int32_t>(kInt32, {3, 4}, values);
  struct Case {
    std::vector<int> indices;
    int axis;
    size_t output_bytes;
    std::string error;
  };
  const Case cases[] = {
      {{}, 0, 32, "Input indices are invalid"},
      {{0}, 2, 32, "Axis 2 invalid; must be between 0 and [3,4]"},
      {{0}, -3, 32, "Axis -1 invalid; must be between 0 and [3,4]"},
      {{2, 0}, 0, 31,
       "Provided output tensor is not large enough to contain the gathered "
       "data"},
      {{3}, 0, 32, "Gather index 3 at position 0 out of bounds for axis size 3"},
      {{0, -1}, 0, 32,
       "Gather index -1 at position 1 out of bounds for axis size 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    auto buffer = Buffer::Allocate(MemoryType::kHostLocal, BufferUsage::kAll,
                                   c.output_bytes);
    ASSERT_NE(buffer, nullptr);
    std::vector<uint8_t> marker(c.output_bytes, 0xEE);
    ASSERT_OK(buffer->WriteData(0, marker.data(), marker.size()));
    auto output = Tensor::Wrap(TensorAttr(kInt32, MakeShape({2, 4})), buffer);
    ASSERT_OK(output);
    EXPECT_THAT(source->Gather(c.indices, c.axis, output->get()),
                StatusIs(absl::StatusCode::kInvalidArgument, c.error));
    std::vector<uint8_t> after(c.output_bytes);
    ASSERT_OK(buffer->ReadData(0, after.data(), after.size()));
    EXPECT_EQ(after, marker);
  }
}

TEST(TensorTest, RangeCopiesConvertBetweenAttributes) {
  auto quantized = MakeWith<uint8_t>(kUint8, {3}, {130, 126, 128}, {128, 0.5});
  auto floats = MakeWith<float>(kFloat32, {4}, {9, 9, 9, 9});
  ASSERT_OK(quantized->ReadTensorRange(0, 1, 3, floats.get()));
  EXPECT_THAT(Values<float>(*floats), ElementsAre(9, 1, -1, 0));

  auto same = MakeWith<uint8_t>(kUint8, {3}, {0, 0, 0}, {128, 0.5});
  ASSERT_OK(same->WriteTensorRange(*quantized, 1, 0, 2));
  EXPECT_THAT(Values<uint8_t>(*same), ElementsAre(126, 128, 0));

  EXPECT_OK(quantized->ReadTensorRange(3, 4, 0, floats.get()));
  EXPECT_THAT(quantized->ReadTensorRange(2, 0, 2, floats.get()),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "source_offset+length out of bounds (2+2 not in 3)"));
  EXPECT_THAT(quantized->ReadTensorRange(0, 3, 2, floats.get()),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "target_offset+length out of bounds (3+2 not in 4)"));

  auto copy = Tensor::AllocateCopy(*quantized);
  ASSERT_OK(copy);
  EXPECT_EQ((*copy)->name(), "(heap)");
  EXPECT_THAT(Values<uint8_t>(**copy), ElementsAre(130, 126, 128));
  auto like = Tensor::AllocateLike(*quantized);
  ASSERT_OK(like);
  EXPECT_EQ((*like)->DebugStringShort(), "wrapped uint8 [3]");
  EXPECT_EQ((*like)->buffer()->byte_length(), 3u);
  EXPECT_NE((*like)->buffer(), quantized->buffer());

  std::string raw;
  ASSERT_OK(quantized->ReadString(&raw));
  EXPECT_EQ(raw, std::string("\x82\x7e\x80", 3));
}

TEST(TensorTest, QuantisedWritesAndDequantisedReads) {
  auto floats = Make(kFloat32, {4});
  EXPECT_THAT(
      floats->WriteQuantized({1.0f, 2.0f, 3.0f}),
      StatusIs(absl::StatusCode::kInvalidArgument,
               "Src/dst mismatch during quantization; source buffer has 3 "
               "elements but tensor (heap) expects 4: float32 [4]"));
  EXPECT_THAT(
      floats->WriteQuantized({1.0f, 2.0f, 3.0f}, 2),
      StatusIs(absl::StatusCode::kInvalidArgument,
               "Src/dst mismatch during quantization; source buffer has 3 "
               "elements with offset 2 but tensor (heap) has 4: float32 [4]"));
  ASSERT_OK(floats->WriteQuantized({1.5f, 2.5f, 3.5f, 4.5f}));
  ASSERT_OK(floats->WriteQuantized({-1.0f}, 3));
  EXPECT_THAT(Values<float>(*floats), ElementsAre(1.5f, 2.5f, 3.5f, -1.0f));

  auto ints = Make(kInt32, {2});
  ASSERT_OK(ints->WriteQuantized({2.9f, -2.9f}));
  EXPECT_THAT(Values<int32_t>(*ints), ElementsAre(2, -2));

  auto quantized = Make(kUint8, {2}, {128, 0.5});
  ASSERT_OK(quantized->WriteQuantized({1.25f, -1.0f}));
  EXPECT_THAT(Values<uint8_t>(*quantized), ElementsAre(131, 126));

  std::vector<float> out = {42.0f};
  ASSERT_OK(quantized->ReadDequantized(&out, 0));
  EXPECT_THAT(out, ElementsAre(1.5f, -1.0f));
  ASSERT_OK(quantized->ReadDequantized(&out, 1));
  EXPECT_THAT(out, ElementsAre(-1.0f));
  ASSERT_OK(quantized->ReadDequantized(&out, 2));
  EXPECT_TRUE(out.empty());
  out = {42.0f};
  EXPECT_THAT(quantized->ReadDequantized(&out, 3),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       HasSubstr("Src/dst mismatch during dequantization; "
                                 "target buffer has 0 elements with offset 3 "
                                 "but tensor (heap) has 2: uint8 [2]")));
  EXPECT_THAT(out, ElementsAre(42.0f));

  std::vector<float> span(3);
  EXPECT_THAT(floats->ReadDequantized(absl::MakeSpan(span), 2),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       HasSubstr("target buffer has 3 elements with offset 2")));
  ASSERT_OK(floats->ReadDequantized(absl::MakeSpan(span), 1));
  EXPECT_THAT(span, ElementsAre(2.5f, 3.5f, -1.0f));
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
