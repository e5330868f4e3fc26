#include "util/ztl/compacttrie_internal.h"

#include <string>

#include "gtest/gtest.h"
#include "strings/bytestream.h"

namespace ztl {
namespace compacttrie_internal {
namespace {

// Hands out its bytes two at a time.
class PairSource : public VANTRx_strings::ByteSource {
 public:
  explicit PairSource(absl::string_view data) : data_(data) {}
  size_t Available() const override { return data_.size(); }
  absl::string_view Peek() override { return data_.substr(0, 2); }
  void Skip(size_t n) override { data_.remove_prefix(n); }

 private:
  absl::string_view data_;
};

TEST(ReadBytesTest, CopiesAcrossPiecesAndStopsWhenDry) {
  PairSource source("abcdef");
  char buf[8] = {};
  ASSERT_TRUE(ReadBytes(&source, buf, 3));
  EXPECT_EQ(std::string(buf, 3), "abc");
  EXPECT_EQ(source.Available(), 3u);
  EXPECT_TRUE(ReadBytes(&source, buf, 0));
  EXPECT_FALSE(ReadBytes(&source, buf, 4));
  EXPECT_EQ(std::string(buf, 3), "def");
  EXPECT_EQ(source.Available(), 0u);
}

}  // namespace
}  // namespace compacttrie_internal
}  // namespace ztl
