#include "file/base/file_internal.h"

#include <cstring>
#include <random>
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

TEST(SlimSealTest, IsEqualIgnoresUnknownFieldsAndSeesOneByte) {
  slimseal::SlimSeal a;
  a.add_bytes_1(std::string("k\0y", 3));
  a.set_text_2("t");
  slimseal::SlimSeal b = a;
  // Field 3 is not declared: it stays an unknown field.
  ASSERT_TRUE(b.MergeFromString(std::string("\x18\x05", 2)));
  EXPECT_TRUE(slimseal::IsEqual(a, b));
  b.set_bytes_1(0, std::string("k\0z", 3));
  EXPECT_FALSE(slimseal::IsEqual(a, b));
  b.set_bytes_1(0, std::string("k\0", 2));
  EXPECT_FALSE(slimseal::IsEqual(a, b));
  b.set_bytes_1(0, a.bytes_1(0));
  b.set_text_2("u");
  EXPECT_FALSE(slimseal::IsEqual(a, b));
}

bool PlainTicketEquality(const slimseal::SlimSeal& a,
                         const slimseal::SlimSeal& b) {
  if (a.text_2() != b.text_2()) return false;
  if (a.bytes_1_size() != b.bytes_1_size()) return false;
  for (int i = 0; i < a.bytes_1_size(); ++i) {
    if (a.bytes_1(i) != b.bytes_1(i)) return false;
  }
  return true;
}

TEST(SlimSealTest, IsEqualAgreesWithAPlainComparison) {
  std::mt19937 random(145);
  auto random_bytes = [&random](int max_length) {
    std::string bytes(random() % (max_length + 1), '\0');
    for (char& c : bytes) c = static_cast<char>(random() % 3);
    return bytes;
  };
  int equal_pairs = 0;
  for (int round = 0; round < 4000; ++round) {
    slimseal::SlimSeal a;
    const int count = static_cast<int>(random() % 4);
    for (int i = 0; i < count; ++i) a.add_bytes_1(random_bytes(3));
    if (random() % 2) a.set_text_2(random_bytes(2));
    slimseal::SlimSeal b = a;
    switch (random() % 4) {
      case 0:  // one byte changed, lengths kept
        if (count > 0) {
          std::string* element = b.mutable_bytes_1(random() % count);
          if (!element->empty()) (*element)[random() % element->size()] ^= 1;
        } else if (b.has_text_2() && !b.text_2().empty()) {
          (*b.mutable_text_2())[0] ^= 1;
        }
        break;
      case 1:  // an independent ticket with the same count
        b.clear_bytes_1();
        for (int i = 0; i < count; ++i) b.add_bytes_1(random_bytes(3));
        if (random() % 2) b.set_text_2(random_bytes(2));
        break;
      case 2:  // one element more
        b.add_bytes_1(random_bytes(1));
        break;
      default:  // presence of an empty text only
        if (!a.has_text_2()) b.set_text_2("");
        break;
    }
    const bool expected = PlainTicketEquality(a, b);
    equal_pairs += expected;
    ASSERT_EQ(slimseal::IsEqual(a, b), expected) << "round " << round;
    ASSERT_EQ(slimseal::IsEqual(b, a), expected) << "round " << round;
  }
  // Both answers occur often.
  EXPECT_GT(equal_pairs, 500);
  EXPECT_LT(equal_pairs, 3500);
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
