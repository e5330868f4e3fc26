#include "webutil/url/url_tables.h"

#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "strings/charmap.h"

namespace webutil_url {
namespace {

// A list of bytes: the characters of `chars` plus the ranges.
std::string TableBytes(std::string chars,
                       std::vector<std::pair<int, int>> ranges = {}) {
  for (const auto& range : ranges) {
    for (int c = range.first; c <= range.second; ++c) chars += static_cast<char>(c);
  }
  return chars;
}

const std::string kAlnumBytes =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Checks every byte: listed ones get their code, all others `rest`.
void ExpectTable(const ByteTable& table,
                 const std::vector<std::pair<int, std::string>>& codes,
                 int rest, const char* name) {
  int expected[256];
  for (int& e : expected) e = -1;
  for (const auto& code : codes) {
    for (unsigned char c : code.second) {
      ASSERT_EQ(expected[c], -1) << name << " lists byte " << int{c} << " twice";
      expected[c] = code.first;
    }
  }
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(table[c], expected[c] < 0 ? rest : expected[c])
        << name << " byte 0x" << std::hex << c;
  }
}

TEST(UrlActionTables, EveryByte) {
  const std::string path_escape =
      TableBytes("\"<>^`{|}", {{0x01, 0x20}, {0x7F, 0xFF}});
  const std::vector<std::pair<int, std::string>> new_path = {
      {0, path_escape}, {1, ";"}, {2, "?"}, {3, "#"}, {4, std::string(1, '\0')},
      {6, "%"}, {7, kAlnumBytes + "-._~"}, {9, "\\"}};
  ExpectTable(new_path_params_map, new_path, 10, "new_path_params_map");
  ExpectTable(brovel_path_map, new_path, 10, "brovel_path_map");
  ExpectTable(old_path_params_map,
              {{0, path_escape}, {1, ";"}, {2, "?"}, {3, "#"},
               {4, std::string(1, '\0')}, {6, "%"},
               {7, kAlnumBytes + "!$'()*,-.@_~"}, {9, "\\"},
               {10, "&+/:=[]"}},
              -1, "old_path_params_map");
  ExpectTable(new_query_map,
              {{0, TableBytes("\"<>", {{0x00, 0x20}, {0x7F, 0xFF}})},
               {3, "#"}, {6, "%"}, {7, kAlnumBytes}},
              10, "new_query_map");
  ExpectTable(brovel_query_map,
              {{0, TableBytes("\"'<>", {{0x00, 0x20}, {0x7F, 0xFF}})},
               {3, "#"}, {6, "%"}},
              10, "brovel_query_map");
  ExpectTable(old_query_map,
              {{0, TableBytes("\"<>[\\]^`{|}", {{0x00, 0x20}, {0x7F, 0xFF}})},
               {3, "#"}, {6, "%"}, {7, kAlnumBytes + "!'()*-._~"},
               {10, "$&+,/:;=?@"}},
              -1, "old_query_map");
  ExpectTable(fragment_maps[0],
              {{0, TableBytes("", {{0x01, 0x1F}})}, {5, std::string(1, '\0')},
               {6, "%"}},
              10, "fragment_maps[0]");
  ExpectTable(fragment_maps[1],
              {{0, TableBytes("\"<>`", {{0x01, 0x20}, {0x80, 0xFF}})},
               {5, std::string(1, '\0')}, {6, "%"}},
              10, "fragment_maps[1]");
  ExpectTable(login_map,
              {{0, TableBytes("\"';<=>@[]^`{|}", {{0x00, 0x20}, {0x7F, 0xFF}})},
               {2, "?"}, {3, "#"}, {6, "%"}, {8, ":"}},
              10, "login_map");
}

// Host maps: accepted bytes map to themselves, upper case to lower case.
void ExpectHostMap(const ByteTable& table, const std::string& accepted,
                   const std::vector<std::pair<int, std::string>>& classes,
                   int rest, const char* name) {
  std::vector<std::pair<int, std::string>> codes = classes;
  std::string upper;
  for (char c = 'A'; c <= 'Z'; ++c) upper += c;
  for (unsigned char c : accepted + upper) {
    const int lowered = (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
    codes.push_back({lowered, std::string(1, static_cast<char>(c))});
  }
  ExpectTable(table, codes, rest, name);
}

TEST(UrlHostMaps, EveryByte) {
  const std::string lower_digits = "abcdefghijklmnopqrstuvwxyz0123456789";
  ExpectHostMap(new_host_char_map, lower_digits + "-._",
                {{0x90, TableBytes("", {{0x80, 0xFF}})},
                 {0xA0, "!$'()*+,=~"},
                 {0xF0, "#/?\\"}},
                0xB0, "new_host_char_map");
  ExpectHostMap(old_host_char_map, lower_digits + "-._!$'()*+,=~",
                {{0x90, TableBytes(" \":<>@[]^`{|}", {{0x7F, 0xFF}})},
                 {0xB0, TableBytes("%&;", {{0x00, 0x1F}})},
                 {0xD0, "#?"},
                 {0xF0, "/\\"}},
                -1, "old_host_char_map");
}

void ExpectCharmap(const ztl::Charmap& map, const std::string& members,
                   const char* name) {
  bool expected[256] = {};
  for (unsigned char c : members) expected[c] = true;
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(map.contains(static_cast<unsigned char>(c)), expected[c])
        << name << " byte 0x" << std::hex << c;
  }
}

std::string AllExcept(const std::string& excluded) {
  bool out[256] = {};
  for (unsigned char c : excluded) out[c] = true;
  std::string bytes;
  for (int c = 0; c < 256; ++c) {
    if (!out[c]) bytes += static_cast<char>(c);
  }
  return bytes;
}

TEST(UrlCharmaps, EveryByte) {
  ExpectCharmap(kNothingCharmap, "", "kNothingCharmap");
  ExpectCharmap(kEverythingCharmap, TableBytes("", {{0, 255}}),
                "kEverythingCharmap");
  ExpectCharmap(kIsTabCrLf, "\t\n\r", "kIsTabCrLf");
  ExpectCharmap(kAuthorityEscape, TableBytes("\t\n\r#%/?", {{0, 0}}),
                "kAuthorityEscape");
  ExpectCharmap(kSchemeSpecificCanonicalEscape,
                TableBytes("\"<>`{|}", {{0x00, 0x20}, {0x7F, 0xFF}}),
                "kSchemeSpecificCanonicalEscape");
  ExpectCharmap(kSchemeSpecificCanonicalUnescape, kAlnumBytes,
                "kSchemeSpecificCanonicalUnescape");
  ExpectCharmap(kHostCanonicalEscape,
                TableBytes("\"#%/<>?@[\\]^`{|}", {{0x00, 0x20}, {0x7F, 0xFF}}),
                "kHostCanonicalEscape");
  ExpectCharmap(kHostCanonicalUnescape, kAlnumBytes + "!$&'()*+,-.=_~",
                "kHostCanonicalUnescape");
  ExpectCharmap(kIPv6AddressCharacters, "0123456789ABCDEFabcdef.:",
                "kIPv6AddressCharacters");
  ExpectCharmap(kUnreservedRFC2396Escape,
                TableBytes("\"#$%&+,/:;<=>?@[\\]^`{|}",
                           {{0x00, 0x20}, {0x7F, 0xFF}}),
                "kUnreservedRFC2396Escape");
  ExpectCharmap(kUnreservedRFC3986Escape, AllExcept(kAlnumBytes + "-._~"),
                "kUnreservedRFC3986Escape");
  ExpectCharmap(k7BitASCIICharmap, TableBytes("", {{0x00, 0x7F}}),
                "k7BitASCIICharmap");
  ExpectCharmap(kNon7BitASCIICharmap, TableBytes("", {{0x80, 0xFF}}),
                "kNon7BitASCIICharmap");
  ExpectCharmap(k7BitPrintableASCIICharmap, TableBytes("", {{0x20, 0x7E}}),
                "k7BitPrintableASCIICharmap");
}

}  // namespace
}  // namespace webutil_url
