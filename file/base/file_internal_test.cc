#include "file/base/file_internal.h"

#include <cstring>
#include <string>

#include "credential_schemas/slimseal.pb.h"
#include "gtest/gtest.h"

namespace {

using stats_census::CID;

// A borrowed identifier over `text`, whose parts are joined by '+'.
void Borrow(char* text, int16_t isolation, int16_t service, CID* cid) {
  cid->data = text;
  cid->we_own_data = -1;
  cid->isolation_offset = isolation;
  cid->service_offset = service;
  cid->total_length = static_cast<int16_t>(std::strlen(text));
}

TEST(CidTest, CopyIntoAnOwnedBufferAndBackToEmpty) {
  char longer[] = "abc+de+f";
  char shorter[] = "a+b+";
  CID source;
  Borrow(shorter, 2, 4, &source);

  CID target;
  target.CopyFrom(source);
  ASSERT_NE(target.data, shorter);  // never shares a borrowed buffer
  EXPECT_EQ(target.we_own_data, 4);
  EXPECT_EQ(std::string(target.data, target.total_length), "a+b+");
  EXPECT_EQ(target.isolation_offset, 2);
  EXPECT_EQ(target.service_offset, 4);

  // A longer identifier needs a new buffer.
  Borrow(longer, 4, 7, &source);
  target.CopyFrom(source);
  EXPECT_EQ(target.we_own_data, 8);
  EXPECT_EQ(std::string(target.data, target.total_length), "abc+de+f");
  EXPECT_EQ(target.service_offset, 7);

  // A shorter one reuses it.
  const char* owned = target.data;
  Borrow(shorter, 2, 4, &source);
  target.CopyFrom(source);
  EXPECT_EQ(target.data, owned);
  EXPECT_EQ(std::string(target.data, target.total_length), "a+b+");

  CID empty;
  target.CopyFrom(empty);
  EXPECT_EQ(target.data, nullptr);
  EXPECT_EQ(target.total_length, 0);
  EXPECT_EQ(target.isolation_offset, 0);
  EXPECT_EQ(target.service_offset, 0);
  EXPECT_LT(target.we_own_data, 0);

  target.CopyFrom(target);
  EXPECT_EQ(target.total_length, 0);
}

TEST(CidTest, BorrowedTargetGetsABufferOfItsOwn) {
  char borrowed[] = "x+y+z";
  char other[] = "p+q+";
  CID target;
  Borrow(borrowed, 2, 4, &target);
  CID source;
  Borrow(other, 2, 4, &source);
  target.CopyFrom(source);
  EXPECT_NE(target.data, borrowed);
  EXPECT_STREQ(borrowed, "x+y+z");
  EXPECT_EQ(target.we_own_data, 4);
}

TEST(SlimSealTest, IsEqual) {
  slimseal::SlimSeal a;
  slimseal::SlimSeal b;
  EXPECT_TRUE(slimseal::IsEqual(a, b));
  b.set_text_2("");  // presence plays no part
  EXPECT_TRUE(slimseal::IsEqual(a, b));
  a.add_bytes_1("x");
  EXPECT_FALSE(slimseal::IsEqual(a, b));
  b.add_bytes_1("x");
  EXPECT_TRUE(slimseal::IsEqual(a, b));
  a.add_bytes_1("1");
  a.add_bytes_1("2");
  b.add_bytes_1("2");
  b.add_bytes_1("1");
  EXPECT_FALSE(slimseal::IsEqual(a, b));  // order matters
  b = a;
  b.set_text_2("t");
  EXPECT_FALSE(slimseal::IsEqual(a, b));
  a.set_text_2("t");
  EXPECT_TRUE(slimseal::IsEqual(a, b));
}

TEST(CidTest, BuildJoinsThreeParts) {
  CID cid;
  cid.Build("a", "", "");
  EXPECT_EQ(std::string(cid.data, cid.total_length), "a++");
  EXPECT_EQ(cid.isolation_offset, 2);
  EXPECT_EQ(cid.service_offset, 3);
  EXPECT_EQ(cid.total_length, 3);
  EXPECT_FALSE(cid.Empty());
  cid.Build("", "", "");
  EXPECT_TRUE(cid.Empty());
  EXPECT_TRUE(CID().Empty());
  cid.Build("ab", "cd", "e");
  cid.isolation_offset = cid.service_offset = 0;
  cid.FindOffsets();
  EXPECT_EQ(cid.isolation_offset, 3);
  EXPECT_EQ(cid.service_offset, 6);
  EXPECT_EQ(cid.DebugString(),
            "CID: \n isolation_offset = 3\n service_offset = 6"
            "\n total_length = 7\n we_own_data = 7\n data = ab+cd+e");
}

TEST(CidTest, BuildClampsOverlongParts) {
  CID cid;
  cid.Build(std::string(0x7FFF, 'a'), "b", std::string(100, 'c'));
  EXPECT_EQ(cid.total_length, 0x7FFF);
  EXPECT_EQ(cid.isolation_offset, 32766);
  EXPECT_EQ(cid.service_offset, 0x7FFF);
  EXPECT_EQ(cid.we_own_data, 0x7FFF);
  EXPECT_EQ(std::string(cid.data, cid.total_length),
            std::string(0x7FFF, 'a'));
}

}  // namespace
