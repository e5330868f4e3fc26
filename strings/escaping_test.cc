#include "strings/escaping.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_replace.h"
#include "gtest/gtest.h"

namespace VANTRx_strings {
namespace {

TEST(Base32Test, EncodesRfc4648Vectors) {
  const struct {
    const char* plain;
    const char* base32;
  } kCases[] = {{"", ""},
                {"f", "MY======"},
                {"fo", "MZXQ===="},
                {"foo", "MZXW6==="},
                {"foob", "MZXW6YQ="},
                {"fooba", "MZXW6YTB"},
                {"foobar", "MZXW6YTBOI======"}};
  for (const auto& c : kCases) {
    std::string encoded;
    EXPECT_TRUE(Base32Escape(c.plain, &encoded));
    EXPECT_EQ(encoded, c.base32);
    std::string decoded = "junk";
    EXPECT_TRUE(Base32Unescape(encoded, &decoded));
    EXPECT_EQ(decoded, c.plain);
  }
  std::string hex;
  Base32HexEscape("foobar", &hex);
  EXPECT_EQ(hex, "CPNMUOJ1E8======");
  std::string decoded;
  EXPECT_TRUE(Base32HexUnescape("cpnmuoj1e8======", &decoded));
  EXPECT_EQ(decoded, "foobar");
}

TEST(Base32Test, DecoderIsLenientAboutCaseAndPadding) {
  std::string out;
  EXPECT_TRUE(Base32Unescape("mzxw6===", &out));
  EXPECT_EQ(out, "foo");
  EXPECT_TRUE(Base32Unescape("MZXW6", &out));
  EXPECT_EQ(out, "foo");
  EXPECT_TRUE(Base32Unescape("MZXW6YTBOI", &out));
  EXPECT_EQ(out, "foobar");
  EXPECT_TRUE(Base32Unescape("", &out));
  EXPECT_EQ(out, "");
}

// Texts no encoder produces: impossible final groups, padding of the wrong
// length, data after padding, padding alone.
TEST(Base32Test, RefusesImpossibleEncodings) {
  for (const char* text :
       {"A", "ABC", "ABCDEF", "ABCDEFGHA", "MZXW6===x", "AB=CDEFG",
        "AA======AAAAAAAA", "========", "A=======", "ABC=====", "ABCDEF==",
        "MZXW6==", "MZXW6====", "MZXW6=====", "MZXW6YTB========", "=AAAAAAA",
        "MZXW6YQ=A"}) {
    SCOPED_TRACE(text);
    std::string out = "kept?";
    EXPECT_FALSE(Base32Unescape(text, &out));
    EXPECT_EQ(out, "");
    out = "kept?";
    EXPECT_FALSE(Base32HexUnescape(text, &out));
    EXPECT_EQ(out, "");
    char buffer[64];
    EXPECT_EQ(Base32Unescape(text, strlen(text), buffer, sizeof(buffer)), -1);
  }
}

TEST(Base32Test, RejectsCharactersOutsideTheAlphabet) {
  std::string out = "kept?";
  EXPECT_FALSE(Base32Unescape("MZXW1===", &out));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(Base32Unescape("MZXW0===", &out));
  EXPECT_FALSE(Base32HexUnescape("CPNMUOJW", &out));
  EXPECT_FALSE(Base32Unescape("MZ XW6===", &out));
  EXPECT_EQ(out, "");
}

TEST(Base32Test, BufferFormsReportShortBuffers) {
  const unsigned char byte = 'f';
  char dest[16];
  EXPECT_EQ(Base32Escape(&byte, 1, dest, 7), 0u);
  EXPECT_EQ(Base32Escape(&byte, 1, dest, 8), 8u);
  EXPECT_EQ(std::string(dest, 8), "MY======");
  char decoded[8];
  EXPECT_EQ(Base32Unescape("MZXW6YTBOI======", 16, decoded, 6), 6);
  EXPECT_EQ(Base32Unescape("MZXW6YTBOI======", 16, decoded, 5), -1);
  EXPECT_EQ(Base32Unescape("MZXW6YTB", 8, decoded, 0), -1);
}

TEST(Base32Test, GroupHelpers) {
  const unsigned char bytes[5] = {'f', 'o', 'o', 'b', 'a'};
  char digits[8];
  FiveBytesToEightBase32Digits(bytes, digits);
  EXPECT_EQ(std::string(digits, 8), "MZXW6YTB");
  unsigned char back[5];
  EightBase32DigitsToFiveBytes(digits, back);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 5), "fooba");
  char hex[10];
  EightBase32DigitsToTenHexDigits("MZXW6YTB", hex);
  EXPECT_EQ(std::string(hex, 10), "666f6f6261");
  TenHexDigitsToEightBase32Digits("666F6F6261", digits);
  EXPECT_EQ(std::string(digits, 8), "MZXW6YTB");
}

TEST(EscapedLengthTest, Base32AndBase64) {
  EXPECT_EQ(CalculateBase32EscapedLen(0), 0u);
  EXPECT_EQ(CalculateBase32EscapedLen(1), 8u);
  EXPECT_EQ(CalculateBase32EscapedLen(5), 8u);
  EXPECT_EQ(CalculateBase32EscapedLen(6), 16u);
  EXPECT_EQ(CalculateBase64EscapedLen(1), 4u);
  EXPECT_EQ(CalculateBase64EscapedLen(2), 4u);
  EXPECT_EQ(CalculateBase64EscapedLen(3), 4u);
  EXPECT_EQ(CalculateBase64EscapedLen(1, false), 2u);
  EXPECT_EQ(CalculateBase64EscapedLen(2, false), 3u);
  EXPECT_EQ(CalculateBase64EscapedLen(3, false), 4u);
  EXPECT_EQ(CalculateBase64EscapedLen(3072), 4096u);
  EXPECT_EQ(CalculateBase64EscapedLen(3000000000L), 2147483647u);
  // Past the point where len / 3 * 4 overflows, and the edges of the cap.
  EXPECT_EQ(CalculateBase64EscapedLen(LONG_MAX), 2147483647u);
  EXPECT_EQ(CalculateBase64EscapedLen(LONG_MAX / 4 * 3 + 1, false),
            2147483647u);
  EXPECT_EQ(CalculateBase64EscapedLen(1610612733), 2147483644u);
  EXPECT_EQ(CalculateBase64EscapedLen(1610612734), 2147483647u);
  EXPECT_EQ(CalculateBase64EscapedLen(1610612734, false), 2147483646u);
  EXPECT_EQ(CalculateBase64EscapedLen(-1), 0u);
  EXPECT_EQ(CalculateBase64EscapedLen(LONG_MIN, false), 0u);
}

TEST(Base64Test, PaddingVariants) {
  std::string out;
  WebSafeBase64EscapeWithPadding("\xfb\xff", &out);
  EXPECT_EQ(out, "-_8=");
  WebSafeBase64EscapeWithPadding("f", &out);
  EXPECT_EQ(out, "Zg==");
  LegacyBase64EscapeWithoutPadding("\xfb\xff", &out);
  EXPECT_EQ(out, "+/8");
  LegacyBase64EscapeWithoutPadding("", &out);
  EXPECT_EQ(out, "");
}

TEST(HexTest, LenientAndStrictDecoders) {
  const unsigned char ab = 0xAB;
  std::string hex;
  b2a_hex(&ab, &hex, 1);
  EXPECT_EQ(hex, "ab");
  EXPECT_EQ(b2a_hex("\x01\xff", 2), "01ff");

  unsigned char byte = 0xFF;
  a2b_hex("zz", &byte, 1);
  EXPECT_EQ(byte, 0);
  std::string bytes;
  a2b_hex("0AfF", &bytes, 2);
  EXPECT_EQ(bytes, "\x0a\xff");

  std::string out = "old";
  EXPECT_TRUE(ByteStringFromAscii("0aFF", &out));
  EXPECT_EQ(out, "\x0a\xff");
  EXPECT_FALSE(ByteStringFromAscii("0g", &out));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(ByteStringFromAscii("0a0g", &out));
  EXPECT_EQ(out, "\x0a");
  EXPECT_FALSE(ByteStringFromAscii("abc", &out));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(ByteStringFromAscii("\xc3\xa9", &out));

  ByteStringToAscii("\x01\x02\x03", 2, &out);
  EXPECT_EQ(out, "0102");
  ByteStringToAscii("\x01", 9, &out);
  EXPECT_EQ(out, "01");
  EXPECT_DEATH(ByteStringToAscii("ab", -1, &out), "bytes_to_read >= 0");
}

TEST(BinaryDigitsTest, BothBitOrders) {
  EXPECT_EQ(b2a_bin("\x01", true), "00000001");
  EXPECT_EQ(b2a_bin("\x01", false), "10000000");
  EXPECT_EQ(a2b_bin("1", true), "\x80");
  EXPECT_EQ(a2b_bin("1", false), "\x01");
  EXPECT_EQ(a2b_bin("0000000x1", true), std::string("\x01\x80", 2));
  EXPECT_EQ(a2b_bin(std::string("11\0" "11111", 8), true), "\xc0");
  const std::string bytes("\x00\x7f\xa5\xff", 4);
  EXPECT_EQ(a2b_bin(b2a_bin(bytes, true), true), bytes);
  EXPECT_EQ(a2b_bin(b2a_bin(bytes, false), false), bytes);
}

// Round trips against Debian's command-line encoders on random bytes.
class CommandLineToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"base32", "base64", "basenc", "xxd"}) {
      if (std::system(absl::StrCat("command -v ", tool, " >/dev/null").c_str()) != 0) {
        GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh)";
      }
    }
    dir_ = ::testing::TempDir();
  }

  // Output of `command` with `input` on its standard input.
  std::string Run(const std::string& command, const std::string& input) {
    const std::string in = absl::StrCat(dir_, "tool_in_", getpid());
    const std::string out = absl::StrCat(dir_, "tool_out_", getpid());
    std::ofstream(in, std::ios::binary) << input;
    const int status =
        std::system(absl::StrCat(command, " <", in, " >", out).c_str());
    EXPECT_EQ(status, 0) << command;
    std::stringstream result;
    result << std::ifstream(out, std::ios::binary).rdbuf();
    std::remove(in.c_str());
    std::remove(out.c_str());
    return result.str();
  }

  std::string RandomBytes() {
    std::string bytes(std::uniform_int_distribution<int>(0, 80)(random_), '\0');
    for (char& c : bytes) c = static_cast<char>(random_());
    return bytes;
  }

  std::string dir_;
  std::mt19937 random_{20240607};
};

TEST_F(CommandLineToolTest, Base32MatchesCoreutils) {
  for (int i = 0; i < 20; ++i) {
    const std::string bytes = RandomBytes();
    std::string ours;
    Base32Escape(bytes, &ours);
    EXPECT_EQ(ours, Run("base32 -w 0", bytes));
    std::string decoded;
    EXPECT_TRUE(Base32Unescape(absl::AsciiStrToLower(ours), &decoded));
    EXPECT_EQ(decoded, bytes);
    EXPECT_EQ(Run("base32 -d", ours), bytes);

    std::string hex;
    Base32HexEscape(bytes, &hex);
    EXPECT_EQ(hex, Run("basenc --base32hex -w 0", bytes));
    EXPECT_TRUE(Base32HexUnescape(hex, &decoded));
    EXPECT_EQ(decoded, bytes);
  }
}

// Upper-case texts of whole groups over the alphabet and '=': we refuse
// exactly what basenc refuses and otherwise decode the same bytes, except
// that basenc also reads padded groups run together ("MZ======MZ======"),
// which we refuse as padding inside the text.
TEST_F(CommandLineToolTest, Base32DecoderRefusesWhatCoreutilsRefuses) {
  const std::string alphabets[2] = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ234567",
                                    "0123456789ABCDEFGHIJKLMNOPQRSTUV"};
  for (int hex = 0; hex < 2; ++hex) {
    for (int i = 0; i < 60; ++i) {
      // A valid encoding, then a mutation of it half of the time.
      std::string text;
      const std::string bytes = RandomBytes().substr(0, 12);
      hex ? Base32HexEscape(bytes, &text) : Base32Escape(bytes, &text);
      if (i % 2 == 1 && !text.empty()) {
        const size_t at = random_() % text.size();
        const int kind = random_() % 3;
        if (kind == 0) text[at] = '=';
        if (kind == 1) text[at] = alphabets[hex][random_() % 32];
        if (kind == 2) text += std::string(8, '=').replace(0, 2, "AA");
      }
      const std::string tool =
          hex ? "basenc --base32hex -d" : "basenc --base32 -d";
      const std::string in = absl::StrCat(dir_, "b32_in_", getpid());
      const std::string out = absl::StrCat(dir_, "b32_out_", getpid());
      std::ofstream(in, std::ios::binary) << text;
      const bool tool_ok =
          std::system(absl::StrCat(tool, " <", in, " >", out, " 2>/dev/null")
                          .c_str()) == 0;
      std::stringstream tool_bytes;
      tool_bytes << std::ifstream(out, std::ios::binary).rdbuf();
      std::remove(in.c_str());
      std::remove(out.c_str());

      std::string decoded;
      const bool ours = hex ? Base32HexUnescape(text, &decoded)
                            : Base32Unescape(text, &decoded);
      const size_t pad = text.find('=');
      const bool data_after_padding =
          pad != std::string::npos &&
          text.find_first_not_of('=', pad) != std::string::npos;
      SCOPED_TRACE(text);
      if (data_after_padding) {
        EXPECT_FALSE(ours);
        continue;
      }
      EXPECT_EQ(ours, tool_ok);
      if (ours && tool_ok) {
        EXPECT_EQ(decoded, tool_bytes.str());
      }
    }
  }
}

TEST_F(CommandLineToolTest, Base64VariantsMatchCoreutils) {
  for (int i = 0; i < 20; ++i) {
    const std::string bytes = RandomBytes();
    std::string ours;
    WebSafeBase64EscapeWithPadding(bytes, &ours);
    EXPECT_EQ(ours, Run("basenc --base64url -w 0", bytes));
    EXPECT_EQ(Run("basenc --base64url -d", ours), bytes);
    EXPECT_EQ(ours.size(), CalculateBase64EscapedLen(bytes.size()));

    LegacyBase64EscapeWithoutPadding(bytes, &ours);
    EXPECT_EQ(ours, absl::StrReplaceAll(Run("base64 -w 0", bytes), {{"=", ""}}));
    EXPECT_EQ(ours.size(), CalculateBase64EscapedLen(bytes.size(), false));
  }
}

TEST_F(CommandLineToolTest, HexMatchesXxd) {
  for (int i = 0; i < 20; ++i) {
    const std::string bytes = RandomBytes();
    const std::string ours = b2a_hex(bytes.data(), bytes.size());
    std::string theirs = Run("xxd -p", bytes);
    theirs.erase(std::remove(theirs.begin(), theirs.end(), '\n'), theirs.end());
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(Run("xxd -r -p", ours), bytes);

    std::string decoded;
    EXPECT_TRUE(ByteStringFromAscii(absl::AsciiStrToUpper(theirs), &decoded));
    EXPECT_EQ(decoded, bytes);
    a2b_hex(theirs.c_str(), &decoded, theirs.size() / 2);
    EXPECT_EQ(decoded, bytes);
  }
}

}  // namespace
}  // namespace VANTRx_strings
