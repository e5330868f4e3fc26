#include "util/utf8/internal/htmlutils.h"

#include <string>

#include "gtest/gtest.h"

namespace {

using utf8::HtmlUtils;

TEST(HtmlUtilsTest, ReadEntity) {
  struct {
    std::string text;
    int code_point;
    int consumed;
  } cases[] = {
      // Named references; those below U+0100 need no ";".
      {"&eacute", 0xE9, 7},
      {"&eacute; x", 0xE9, 8},
      {"&Eacute;", 0xC9, 8},
      {"&hellip;", 0x2026, 8},
      {"&hellip", -1, 1},
      {"&hellip x", -1, 1},
      {"&AMP;", 0x26, 5},
      {"&apos;", 0x27, 6},
      {"&ecaron;", 0x11B, 8},
      {"&emdash;", 0x2014, 8},
      {"&zwnj;", 0x200C, 6},
      {"&nosuch;", -1, 1},
      {"&EACUTE;", -1, 1},
      {"&abcdefghijklmnop;", -1, 1},
      {"& amp;", -1, 1},
      // Numeric references.
      {"&#128;", 0x20AC, 6},
      {"&#x80;", 0x20AC, 6},
      {"&#157;", 0x20, 6},
      {"&#1;", 0x20, 4},
      {"&#9;", 0x9, 4},
      {"&#127;", 0x20, 6},
      {"&#233", 0xE9, 5},
      {"&#65x", 0x41, 4},
      {"&#X0041;", 0x41, 8},
      {"&#xe9;", 0xE9, 6},
      {"&#x110000;", 0xFFFD, 10},
      {"&#55296;", 0xFFFD, 8},
      {"&#xFDD0;", 0xFFFD, 8},
      {"&#x1FFFF;", 0xFFFD, 9},
      {"&#x10FFFD;", 0x10FFFD, 10},
      {"&#99999999999999999999;", 0xFFFD, 23},
      {"&#", -1, 1},
      {"&#1", -1, 1},
      {"&#0;", -1, 1},
      {"&#000", -1, 1},
      {"&#x;", -1, 1},
      {"&#a;", -1, 1},
      // Not a reference.
      {"&", -1, 1},
      {"a&amp;", -1, 0},
      {"", -1, 0},
  };
  for (const auto& test : cases) {
    int consumed = -7;
    EXPECT_EQ(HtmlUtils::ReadEntity(test.text.data(), test.text.size(),
                                    &consumed),
              test.code_point)
        << test.text;
    EXPECT_EQ(consumed, test.consumed) << test.text;
  }
}

TEST(HtmlUtilsTest, ReadEntityStopsAtTheGivenLength) {
  const char text[] = "&amp;&eacute;";
  int consumed;
  EXPECT_EQ(HtmlUtils::ReadEntity(text, 4, &consumed), 0x26);
  EXPECT_EQ(consumed, 4);
  EXPECT_EQ(HtmlUtils::ReadEntity(text, 0, &consumed), -1);
  EXPECT_EQ(consumed, 0);
  EXPECT_EQ(HtmlUtils::ReadEntity("&#128;", 5, &consumed), 0x20AC);
  EXPECT_EQ(consumed, 5);
}

}  // namespace
