#include "i18n/identifiers/scriptcodeconverter.h"

#include <string>

#include "gtest/gtest.h"
#include "i18n/identifiers/scriptcode.h"
#include "unicode/uchar.h"
#include "unicode/uscript.h"

namespace i18n_identifiers {
namespace {

const ScriptCodeConverter& ScriptConverter() {
  return *ScriptCodeConverter::GetSingleton();
}

TEST(ScriptCodeConverterTest, FromOther) {
  const struct {
    const char* text;
    int code;
  } kCases[] = {
      {"hans", 73}, {"HANT", 74}, {"Latn", 25}, {"lAtN", 25}, {"Vith", 197},
      {"zzzz", 0},  {"Zyyy", 103}, {"Qaai", 1}, {"Zinh", 0},  {"", 0},
      {"Latin", 0}, {"Lat", 0},   {"L\xC3\xA1tn", 0},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ScriptConverter().FromOther(std::string(c.text)), c.code) << c.text;
  }
  EXPECT_EQ(Hans, 73);
  EXPECT_EQ(Hant, 74);
  EXPECT_EQ(Latn, 25);
  EXPECT_EQ(Zyyy, 103);
}

TEST(ScriptCodeConverterTest, ToOther) {
  EXPECT_EQ(ScriptConverter().ToOther(Qaai), "Qaai");
  EXPECT_EQ(ScriptConverter().ToOther(Zyyy), "Zyyy");
  EXPECT_EQ(ScriptConverter().ToOther(Vith), "Vith");
  EXPECT_EQ(ScriptConverter().ToOther(Zzzz), "Zzzz");
  // 198 and 199 are scripts that ICU 72 added after the table.
  for (int code : {198, 199, 255}) {
    EXPECT_EQ(ScriptConverter().ToOther(static_cast<ScriptCode>(code)), "Zzzz");
    EXPECT_EQ(ScriptConverter().ToOtherAsStringView(static_cast<ScriptCode>(code)),
              "Zzzz");
    EXPECT_EQ(ScriptConverter().GetStatus(static_cast<ScriptCode>(code)),
              ILL_FORMED);
  }
  EXPECT_EQ(ScriptConverter().GetStatus(Vith), VALID);
  EXPECT_EQ(ScriptConverter().GetStatus(Zzzz), VALID);
  EXPECT_EQ(ScriptConverter().GetUnknown(), Zzzz);
}

TEST(ScriptCodeConverterTest, GetStatusFromOther) {
  const struct {
    const char* text;
    CodeStatus status;
  } kCases[] = {
      {"Lat1", ILL_FORMED}, {"Latin", ILL_FORMED}, {"", ILL_FORMED},
      {" Latn", ILL_FORMED}, {"L\xC3\xA1tn", ILL_FORMED},
      {"Zinh", UNKNOWN},    {"Abcd", UNKNOWN},     {"latn", VALID},
      {"ZZZZ", VALID},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ScriptConverter().GetStatusFromOther(absl::string_view(c.text)),
              c.status)
        << c.text;
    EXPECT_EQ(ScriptConverter().GetStatusFromOther(std::string(c.text)), c.status)
        << c.text;
  }
}

// The table follows ICU's numbering with the common (0) and unknown (103)
// scripts swapped, and "Qaai" where ICU names the inherited script "Zinh".
TEST(ScriptCodeConverterTest, TableMatchesIcuNumbering) {
  for (int code = 0; code <= Vith; ++code) {
    int icu = code == 0 ? USCRIPT_UNKNOWN : code == 103 ? USCRIPT_COMMON : code;
    std::string expected = uscript_getShortName(static_cast<UScriptCode>(icu));
    if (code == Qaai) expected = "Qaai";
    EXPECT_EQ(ScriptConverter().ToOther(static_cast<ScriptCode>(code)), expected)
        << code;
    EXPECT_EQ(ScriptConverter().FromOther(expected), code) << expected;
  }
}

}  // namespace
}  // namespace i18n_identifiers
