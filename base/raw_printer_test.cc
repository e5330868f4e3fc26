#include "base/raw_printer.h"

#include <string>

#include "gtest/gtest.h"

namespace {

TEST(RawPrinterTest, AppendsUntilFullThenPrintsNothing) {
  char buffer[16];
  base::RawPrinter printer(buffer, sizeof(buffer));
  printer.Printf("%s", "abc");
  printer.Printf("%d-%s", 42, "x");
  EXPECT_STREQ(buffer, "abc42-x");
  EXPECT_EQ(printer.length(), 7);

  base::RawPrinter cut(buffer, sizeof(buffer));
  cut.Printf("%s", std::string(30, 'y').c_str());
  EXPECT_EQ(std::string(buffer), std::string(15, 'y'));
  EXPECT_EQ(cut.length(), 15);
  cut.Printf("%s", "more");
  EXPECT_EQ(std::string(buffer), std::string(15, 'y'));
}

}  // namespace
