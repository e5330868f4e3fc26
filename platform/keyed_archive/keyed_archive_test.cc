#include "platform/keyed_archive/keyed_archive.h"

#include <cmath>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace platform {
namespace {

// A labelled point; a nested point is decoded with the same class only.
class KaPoint : public CodableObject {
 public:
  static const ClassDescriptor kClass;

  KaPoint(std::string label, int64_t x, std::shared_ptr<KaPoint> next)
      : label_(std::move(label)), x_(x), next_(std::move(next)) {}

  const ClassDescriptor& objectClass() const override { return kClass; }
  void encodeWithCoder(KeyedArchiver& coder) const override {
    coder.encodeString("label", label_);
    coder.encodeInteger("x", x_);
    if (next_ != nullptr) coder.encodeObject("next", *next_);
  }
  static std::shared_ptr<TypedObject> Decode(KeyedUnarchiver& coder) {
    const ClassDescriptor* const classes[] = {&kClass};
    absl::optional<std::string> label = coder.decodeString("label");
    absl::optional<int64_t> x = coder.decodeInteger("x");
    auto next = std::static_pointer_cast<KaPoint>(
        coder.decodeObjectOfClasses("next", classes));
    if (!label || !x) return nullptr;
    return std::make_shared<KaPoint>(*label, *x, next);
  }

  const std::string& label() const { return label_; }
  const std::shared_ptr<KaPoint>& next() const { return next_; }

 private:
  std::string label_;
  int64_t x_;
  std::shared_ptr<KaPoint> next_;
};

const ClassDescriptor KaPoint::kClass{"KaPoint", nullptr, nullptr,
                                      &KaPoint::Decode};
const ClassDescriptor kKaOther{"KaOther", nullptr, nullptr, &KaPoint::Decode};

TEST(KeyedArchiveTest, ObjectsRoundTripThroughBytes) {
  KeyedArchiver archiver;
  auto tail = std::make_shared<KaPoint>("tail", -3, nullptr);
  archiver.encodeObject("root", KaPoint("head", 7, tail));
  archiver.encodeReal("ratio", 0.1);
  archiver.encodeValue("list", ArchiveValue::Array({ArchiveValue::Text("é"),
                                                    ArchiveValue::Integer(1)}));
  absl::StatusOr<std::string> bytes = ArchiveToBytes(archiver.fields());
  ASSERT_TRUE(bytes.ok()) << bytes.status();
  absl::StatusOr<ArchiveFields> read = ArchiveFromBytes(*bytes);
  ASSERT_TRUE(read.ok()) << read.status();
  EXPECT_TRUE(*read == archiver.fields());

  KeyedUnarchiver unarchiver(*read);
  const ClassDescriptor* const classes[] = {&KaPoint::kClass};
  auto root = std::static_pointer_cast<KaPoint>(
      unarchiver.decodeObjectOfClasses("root", classes));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->label(), "head");
  ASSERT_NE(root->next(), nullptr);
  EXPECT_EQ(root->next()->label(), "tail");
  EXPECT_EQ(unarchiver.decodeReal("ratio"), 0.1);
  EXPECT_EQ(unarchiver.decodeObjectOfClasses("missing", classes), nullptr);
  EXPECT_TRUE(unarchiver.error().ok());
}

TEST(KeyedArchiveTest, RefusesClassesNotNamed) {
  KeyedArchiver archiver;
  archiver.encodeObject("root", KaPoint("head", 1, nullptr));
  // Accepting another class of the same decoder does not let KaPoint in.
  KeyedUnarchiver unarchiver(archiver.fields());
  const ClassDescriptor* const others[] = {&kKaOther};
  EXPECT_EQ(unarchiver.decodeObjectOfClasses("root", others), nullptr);
  EXPECT_THAT(unarchiver.error().message(), testing::HasSubstr("\"KaPoint\""));

  // A nested object of a refused class fails its parent.
  ArchiveFields nested{{"label", ArchiveValue::Text("a")},
                       {"x", ArchiveValue::Integer(1)},
                       {"next", ArchiveValue::Object("KaOther", {})}};
  ArchiveFields top{{"root", ArchiveValue::Object("KaPoint", nested)}};
  KeyedUnarchiver nested_unarchiver(top);
  const ClassDescriptor* const points[] = {&KaPoint::kClass};
  EXPECT_EQ(nested_unarchiver.decodeObjectOfClasses("root", points), nullptr);
  EXPECT_FALSE(nested_unarchiver.error().ok());

  // A value of another kind.
  KeyedUnarchiver kinds(archiver.fields());
  EXPECT_EQ(kinds.decodeString("root"), absl::nullopt);
  EXPECT_FALSE(kinds.error().ok());
}

TEST(KeyedArchiveTest, RefusesBadBytesAndValues) {
  const char* const bad[] = {
      "", "[]", "{\"a\":null}", "{\"a\":true}",
      "{\"a\":18446744073709551615}", "{\"a\":1e999}",
      "{\"a\":{\"$class\":\"X\"}}", "{\"a\":{\"$class\":1,\"$fields\":{}}}",
      "{\"a\":{\"$class\":\"X\",\"$fields\":[]}}",
      "{\"a\":{\"$class\":\"X\",\"$fields\":{},\"b\":1}}"};
  for (const char* bytes : bad) {
    EXPECT_FALSE(ArchiveFromBytes(bytes).ok()) << bytes;
  }
  std::string deep = "{\"a\":";
  for (int i = 0; i < 100; ++i) deep += "[";
  for (int i = 0; i < 100; ++i) deep += "]";
  deep += "}";
  EXPECT_FALSE(ArchiveFromBytes(deep).ok());

  EXPECT_FALSE(ArchiveToBytes({{"a", ArchiveValue::Text("\xC0\x80")}}).ok());
  EXPECT_FALSE(ArchiveToBytes({{"a", ArchiveValue::Text("\xED\xA0\x80")}}).ok());
  EXPECT_FALSE(ArchiveToBytes({{"a", ArchiveValue::Real(NAN)}}).ok());
  EXPECT_TRUE(ArchiveToBytes({{"a", ArchiveValue::Text("\xF4\x8F\xBF\xBF")}}).ok());
}

}  // namespace
}  // namespace platform
