#include "nlp/corvin/base/thumbprint.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "gtest/gtest.h"

namespace corvin {
namespace base {
namespace {

struct Case {
  std::string bytes;
  int seed;
  uint64_t fingerprint;
};

// Values from an independent implementation of the algorithm.
const Case kCases[] = {
    {"", 0, 0},
    {"abc", 0, 0xa60d425111fd6928},
    {"abcd", 0, 0x605322feb3b36dfe},
    {"abcdefgh", 0, 0xbb68521390c0476c},
    {"a", 0, 0x716e41e33890701c},
    {"ab", 0, 0x1d910277da614abc},
    {"hello world", 0, 0x626031fa77d5262c},
    {"OFFLINE_LM", 0, 0x0362de90418c13ee},
    {std::string("\xff\x80\x00\x7f\xfe", 5), 0, 0x09a3348fd52a0582},
    {"abc", 1, 0x29122c400fbd2f58},
    {"abc", -1, 0xd53b86299afac2de},
    {"", 7, 0x2b16ef503a0649d2},
};

TEST(ThumbprintTest, KnownValues) {
  for (const Case& c : kCases) {
    EXPECT_EQ(Thumbprint(c.bytes.data(), c.bytes.size(), c.seed), c.fingerprint)
        << "\"" << c.bytes << "\" seed " << c.seed;
  }
}

TEST(ThumbprintTest, AlignmentDoesNotMatter) {
  alignas(8) char buffer[32];
  for (const Case& c : kCases) {
    for (int offset = 1; offset < 4; ++offset) {
      std::memcpy(buffer + offset, c.bytes.data(), c.bytes.size());
      EXPECT_EQ(Thumbprint(buffer + offset, c.bytes.size(), c.seed),
                c.fingerprint)
          << "\"" << c.bytes << "\" at offset " << offset;
    }
  }
}

}  // namespace
}  // namespace base
}  // namespace corvin
