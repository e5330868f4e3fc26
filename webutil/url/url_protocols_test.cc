#include <cstring>
#include <deque>
#include <string>

#include "gtest/gtest.h"
#include "webutil/url/url.h"

namespace {

using webutil_url::ProtocolFlags;
using webutil_url::protocol_flags;

TEST(FindProtocolInfo, BuiltinTableInOrder) {
  struct Row {
    const char* name;
    uint16_t flags;
    uint16_t port;
  };
  const Row kRows[] = {
      {"http", 0x01CE, 80},       {"https", 0x01CE, 443},
      {"", 0x01CE, 0},            {"ftp", 0x01CF, 21},
      {"sftp", 0x004F, 22},       {"mailto", 0x0020, 0},
      {"javascript", 0x0020, 0},  {"gopher", 0x008E, 70},
      {"nntp", 0x000E, 119},      {"wais", 0x00AE, 210},
      {"file", 0x001E, 0},        {"nfs", 0x000E, 0},
      {"smb", 0x018F, 0},         {"unc", 0x000E, 0},
      {"shttp", 0x01CE, 0},       {"prospero", 0x014E, 191},
      {"telnet", 0x002D, 23},     {"news", 0x0120, 0},
      {"feed", 0x01CE, 0},        {"snews", 0x012C, 563},
      {"hdl", 0x0160, 0},         {"quillondb", 0x010C, 0},
      {"rtsp", 0x01CC, 554},      {"rtmp", 0x008C, 1935},
      {"rtmps", 0x008C, 443},     {"x-raw-image", 0x001C, 0},
      {"tarsier-app", 0x0184, 0}, {"ios-app", 0x0184, 0},
      {"app", 0x018C, 0},
  };
  ASSERT_EQ(sizeof(kRows) / sizeof(kRows[0]), 29u);
  for (int i = 0; i < 29; ++i) {
    SCOPED_TRACE(kRows[i].name);
    EXPECT_STREQ(protocol_flags[i].name, kRows[i].name);
    EXPECT_EQ(protocol_flags[i].flags, kRows[i].flags);
    EXPECT_EQ(protocol_flags[i].default_port, kRows[i].port);
    EXPECT_EQ(URL::FindProtocolInfo(kRows[i].name), &protocol_flags[i]);
  }
  EXPECT_EQ(protocol_flags[29].name, nullptr);
  EXPECT_EQ(protocol_flags[29].flags, 0x0020);
  EXPECT_EQ(protocol_flags[29].default_port, 0);
}

TEST(FindProtocolInfo, ExactBytesOnly) {
  EXPECT_EQ(URL::FindProtocolInfo("HTTP"), &protocol_flags[29]);
  EXPECT_EQ(URL::FindProtocolInfo("htt"), &protocol_flags[29]);
  EXPECT_EQ(URL::FindProtocolInfo(absl::string_view("http\0", 5)),
            &protocol_flags[29]);
  EXPECT_EQ(URL::FindProtocolInfo(""), &protocol_flags[2]);
}

TEST(RegisterCustomProtocol, FoundAfterBuiltinsAndNeverShadowsThem) {
  // Records are never removed and keep the name's pointer: a name of its
  // own, kept for the process, for each run of the test.
  static std::deque<std::string>* const names = new std::deque<std::string>;
  const std::string& name =
      names->emplace_back("web+x" + std::to_string(names->size()));
  EXPECT_EQ(URL::FindProtocolInfo(name), &protocol_flags[29]);
  URL::RegisterCustomProtocol(ProtocolFlags{0x01CE, 0, name.c_str()});
  URL::RegisterCustomProtocol(ProtocolFlags{0x0020, 7, "ftp"});
  URL::RegisterCustomProtocol(ProtocolFlags{0x0020, 9, name.c_str()});
  const ProtocolFlags* custom = URL::FindProtocolInfo(name);
  ASSERT_NE(custom, &protocol_flags[29]);
  EXPECT_EQ(custom->flags, 0x01CE);
  EXPECT_EQ(custom->default_port, 0);
  EXPECT_EQ(custom->name, name);
  EXPECT_EQ(URL::FindProtocolInfo("ftp"), &protocol_flags[3]);
  // The record is a copy that stays put.
  EXPECT_EQ(URL::FindProtocolInfo(std::string(name)), custom);
}

}  // namespace
