#include "wordferry/device/inference/tensor_util.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/allocator.h"
#include "wordferry/device/inference/buffer.h"
#include "wordferry/device/inference/quantization_util.h"
#include "wordferry/device/inference/inference_testing.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::util::testing::StatusIs;

template <typename T>
void AppendAs(double value, std::vector<uint8_t>* bytes) {
  const T typed = static_cast<T>(value);
  const size_t at = bytes->size();
  bytes->resize(at + sizeof(T));
  std::memcpy(bytes->data() + at, &typed, sizeof(T));
}

std::vector<uint8_t> Encode(DataType type, const std::vector<double>& values) {
  std::vector<uint8_t> bytes;
  for (double v : values) {
    switch (type) {
      case kBool:
      case kUint8:
        AppendAs<uint8_t>(v, &bytes);
        break;
      case kInt16:
        AppendAs<int16_t>(v, &bytes);
        break;
      case kInt32:
        AppendAs<int32_t>(v, &bytes);
        break;
      default:
        AppendAs<float>(v, &bytes);
    }
  }
  return bytes;
}

template <typename T>
double LoadAs(const uint8_t* data) {
  T value;
  std::memcpy(&value, data, sizeof(T));
  return static_cast<double>(value);
}

std::vector<double> Decode(DataType type, const std::vector<uint8_t>& bytes) {
  std::vector<double> values;
  const size_t size = DataTypeSize(type);
  for (size_t at = 0; at + size <= bytes.size(); at += size) {
    switch (type) {
      case kBool:
      case kUint8:
        values.push_back(LoadAs<uint8_t>(&bytes[at]));
        break;
      case kInt16:
        values.push_back(LoadAs<int16_t>(&bytes[at]));
        break;
      case kInt32:
        values.push_back(LoadAs<int32_t>(&bytes[at]));
        break;
      default:
        values.push_back(LoadAs<float>(&bytes[at]));
    }
  }
  return values;
}

std::shared_ptr<Buffer> HostBuffer(const std::vector<uint8_t>& bytes,
                                   BufferUsage usage = BufferUsage::kAll) {
  auto buffer = Allocator::host_local()->Allocate(MemoryType::kHostLocal,
                                                  usage, bytes.size());
  EXPECT_OK(buffer);
  if (!bytes.empty()) {
    EXPECT_OK((*buffer)->WriteData(0, bytes.data(), bytes.size()));
  }
  return *std::move(buffer);
}

std::vector<uint8_t> Contents(Buffer* buffer) {
  std::vector<uint8_t> bytes(buffer->byte_length());
  EXPECT_OK(buffer->ReadData(0, bytes.data(), bytes.size()));
  return bytes;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct ConversionCase {
  const char* name;
  DataType src_type;
  QuantizationParams src_params;
  std::vector<double> src;
  DataType dst_type;
  QuantizationParams dst_params;
  std::vector<double> expected;
};

TEST(ConvertBufferDataTest, ConvertsQuantisesAndNarrowsByTheRules) {
  const QuantizationParams plain;
  const ConversionCase cases[] = {
      {"quantise, halves away, saturate, NaN", kFloat32, plain,
       {1.25, -1000, 1000, kNaN}, kUint8, {128, 0.5}, {131, 0, 255, 0}},
      {"quantise int16", kFloat32, plain, {2.5, -2.5, -40000}, kInt16,
       {0, 1.0}, {3, -3, -32768}},
      {"quantise int32 saturates", kFloat32, plain, {3e9, -3e9}, kInt32,
       {0, 1.0}, {2147483647, -2147483648.0}},
      {"quantise to float and bool", kInt32, plain, {3, 2}, kFloat32, {2, 0.5},
       {8, 6}},
      {"quantise to bool", kFloat32, plain, {-1, 0}, kBool, {1, 1.0}, {0, 1}},
      {"dequantise uint8", kUint8, {128, 0.5}, {0, 255}, kFloat32, plain,
       {-64.0, 63.5}},
      {"dequantise keeps low bits", kUint8, {0, 2.0}, {200}, kUint8, plain,
       {144}},
      {"dequantise truncates", kInt16, {0, 0.7}, {4, -4}, kInt32, plain,
       {2, -2}},
      {"dequantise to bool", kUint8, {3, 1.0}, {3, 4}, kBool, plain, {0, 1}},
      {"requantise", kUint8, {10, 0.5}, {14}, kUint8, {0, 0.25}, {8}},
      {"requantise saturates", kInt16, {0, 1.0}, {1000}, kUint8, {0, 1.0},
       {255}},
      {"plain float to int32", kFloat32, plain, {2.9, -2.9, 3.0e9, kNaN},
       kInt32, plain, {2, -2, 2147483647, 0}},
      {"plain float to uint8 keeps low bits", kFloat32, plain, {300.7, -1},
       kUint8, plain, {44, 255}},
      {"plain int32 to int16", kInt32, plain, {70000, -1}, kInt16, plain,
       {4464, -1}},
      {"plain int16 to int32 sign-extends", kInt16, plain, {-5}, kInt32, plain,
       {-5}},
      {"plain uint8 to int16 zero-extends", kUint8, plain, {200}, kInt16,
       plain, {200}},
      {"plain int32 to float ties to even", kInt32, plain, {16777217}, kFloat32,
       plain, {16777216}},
      {"plain float to bool", kFloat32, plain, {0.0, -0.0, kNaN, 0.25}, kBool,
       plain, {0, 0, 1, 1}},
      {"plain bool to float", kBool, plain, {0, 1, 7}, kFloat32, plain,
       {0, 1, 1}},
      {"plain same type copies", kInt16, plain, {-7, 9}, kInt16, plain,
       {-7, 9}},
      {"zero elements", kFloat32, plain, {}, kUint8, {1, 0.5}, {}},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> src = Encode(c.src_type, c.src);
    std::vector<uint8_t> dst(c.expected.size() * DataTypeSize(c.dst_type),
                             0xAB);
    ASSERT_OK(ConvertBufferData(TensorAttr(c.src_type, Shape(), c.src_params),
                                src,
                                TensorAttr(c.dst_type, Shape(), c.dst_params),
                                absl::MakeSpan(dst)));
    EXPECT_EQ(Decode(c.dst_type, dst), c.expected);
  }
}

TEST(ConvertBufferDataTest, RefusesMismatchesAndUnknownTypes) {
  const std::vector<uint8_t> six(6, 1);
  std::vector<uint8_t> eight(8, 0);
  EXPECT_THAT(ConvertBufferData(TensorAttr(kUint8, Shape()), six,
                                TensorAttr(kInt16, Shape()),
                                absl::MakeSpan(eight)),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Src/dst element count mismatch: 6 != 4"));
  EXPECT_EQ(eight, std::vector<uint8_t>(8, 0));

  const Shape shape = MakeShape({2});
  for (bool source_side : {true, false}) {
    const TensorAttr bad(static_cast<DataType>(2), shape);
    const TensorAttr good(kUint8, shape);
    std::vector<uint8_t> dst(2, 0);
    EXPECT_THAT(ConvertBufferData(source_side ? bad : good, {1, 2},
                                  source_side ? good : bad,
                                  absl::MakeSpan(dst)),
                StatusIs(absl::StatusCode::kInvalidArgument,
                         source_side
                             ? "Unsupported conversion: invalid [2] => uint8 [2]"
                             : "Unsupported conversion: uint8 [2] => invalid [2]"));
  }
}

TEST(QuantizationLoopDeathTest, UnequalSizesStop) {
  const std::vector<float> src(3);
  std::vector<uint8_t> dst(2);
  const QuantizationParams params(0, 1.0);
  EXPECT_DEATH((QuantizeBuffer<float, uint8_t>(src, params, absl::MakeSpan(dst))),
               "src_data.size\\(\\) == dst_data.size\\(\\)");
}

TEST(ConvertBufferTest, CopiesBytesOnlyWhenScalesDifferByLessThanEpsilon) {
  // Requantising 1.0 to a slightly larger scale lands below 1.0; a byte copy
  // keeps it.
  const Shape shape = MakeShape({1});
  struct Case {
    double dst_scale;
    float expected;
  };
  const Case cases[] = {
      {1.0 + std::ldexp(1.0, -24), 1.0f},
      {1.0 + std::ldexp(1.0, -23), static_cast<float>(1.0 / (1.0 + std::ldexp(1.0, -23)))},
  };
  for (const Case& c : cases) {
    auto src = HostBuffer(Encode(kFloat32, {1.0}));
    auto dst = HostBuffer(Encode(kFloat32, {0.0}));
    ASSERT_OK(ConvertBuffer(TensorAttr(kFloat32, shape, {0, 1.0}), src.get(),
                            TensorAttr(kFloat32, shape, {0, c.dst_scale}),
                            dst.get()));
    EXPECT_THAT(Decode(kFloat32, Contents(dst.get())),
                ElementsAre(static_cast<double>(c.expected)))
        << c.dst_scale;
  }
  EXPECT_NE(cases[1].expected, 1.0f);
}

TEST(ConvertBufferTest, ConvertsThroughMappingsAndReportsErrors) {
  auto src = HostBuffer(Encode(kFloat32, {1.25, -2.0}));
  auto dst = HostBuffer({0, 0});
  ASSERT_OK(ConvertBuffer(TensorAttr(kFloat32, MakeShape({2})), src.get(),
                          TensorAttr(kUint8, MakeShape({2}), {128, 0.5}),
                          dst.get()));
  EXPECT_THAT(Contents(dst.get()), ElementsAre(131, 124));

  auto six = HostBuffer(std::vector<uint8_t>(6, 1));
  auto eight = HostBuffer(std::vector<uint8_t>(8, 0));
  EXPECT_THAT(ConvertBuffer(TensorAttr(kUint8, Shape()), six.get(),
                            TensorAttr(kInt16, Shape()), eight.get()),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Src/dst element count mismatch: 6 != 4"));

  auto unmappable = HostBuffer({1, 2}, BufferUsage::kTransfer);
  EXPECT_FALSE(ConvertBuffer(TensorAttr(kUint8, Shape()), unmappable.get(),
                             TensorAttr(kInt16, Shape()), eight.get())
                   .ok());
}

struct SummaryCase {
  DataType type;
  std::vector<int> dims;
  std::vector<double> values;
  size_t budget;
  std::string expected;
};

TEST(SummarizeTest, LaysOutRowsWithinTheBudget) {
  const SummaryCase cases[] = {
      {kInt32, {3}, {1, 2, 3}, 32, "1 2 3"},
      {kUint8, {2, 3}, {1, 2, 3, 4, 5, 6}, 4, "[1 2 3][4...]"},
      {kInt16, {2, 2}, {1, 2, 3, 4}, 0, "[...][...]"},
      {kFloat32, {2, 1, 2}, {0.5, 1, 2, 3}, 3, "[[0.5 1]][[2...]]"},
      {kFloat32, {}, {0.5}, 32, "0.5"},
      {kFloat32, {}, {0.5}, 0, "..."},
      {kInt32, {0}, {}, 32, ""},
      {kBool, {3}, {1, 0, 1}, 32, "1 0 1"},
      {kInt32, {4}, {1, 2}, 32, "1 2"},
      {kInt16, {3, 2}, {1, 2, 3}, 32, "[1 2][3][]"},
      {kInt32, {2}, {1, 2}, size_t{1} << 32, "1 2"},
      {static_cast<DataType>(2), {1}, {1}, 32, "[not yet implemented]"},
  };
  for (const SummaryCase& c : cases) {
    SCOPED_TRACE(c.expected);
    const std::vector<uint8_t> bytes = Encode(c.type, c.values);
    EXPECT_EQ(SummarizeSpan(c.type, MakeShape(c.dims), bytes, c.budget),
              c.expected);
    if (IsValidDataType(c.type)) {
      auto buffer = HostBuffer(bytes);
      EXPECT_EQ(SummarizeBuffer(c.type, MakeShape(c.dims), buffer.get(),
                                c.budget),
                c.expected);
    }
  }
}

TEST(SummarizeTest, DequantisesAndReportsFailures) {
  auto quantized = HostBuffer({130, 126});
  const TensorAttr attr(kUint8, MakeShape({2}), {128, 0.5});
  EXPECT_EQ(SummarizeDequantizedBuffer(attr, quantized.get(), 32), "1 -1");
  EXPECT_EQ(SummarizeDequantizedBuffer(TensorAttr(kUint8, MakeShape({2})),
                                       quantized.get(), 32),
            "130 126");
  const TensorAttr wrong_count(kUint8, MakeShape({3}), {128, 0.5});
  EXPECT_EQ(SummarizeDequantizedBuffer(wrong_count, quantized.get(), 32),
            "(unable to dequantize)");

  auto unmappable = HostBuffer({1, 2}, BufferUsage::kTransfer);
  EXPECT_EQ(SummarizeBuffer(kUint8, MakeShape({2}), unmappable.get(), 32),
            "(mapping failed)");
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
