#include "i18n/utils/internal/scriptcode.h"

#include "gtest/gtest.h"

namespace i18n_utils {
namespace {

TEST(ScriptCodeTest, CommonAndUnknownTradePlaces) {
  struct Case {
    int icu;
    int ours;
  } cases[] = {{0, 103}, {103, 0}, {25, 25}, {1, 1}, {197, 197}, {199, 199}};
  for (const Case& c : cases) {
    EXPECT_EQ(ScriptCodeFromUScriptCode(static_cast<UScriptCode>(c.icu)),
              c.ours)
        << c.icu;
    EXPECT_EQ(UScriptCodeFromScriptCode(
                  static_cast<i18n_identifiers::ScriptCode>(c.ours)),
              c.icu)
        << c.ours;
  }
  EXPECT_EQ(ScriptCodeFromUScriptCode(USCRIPT_INVALID_CODE),
            i18n_identifiers::Zzzz);
  EXPECT_EQ(ScriptCodeFromUScriptCode(USCRIPT_LATIN), i18n_identifiers::Latn);
}

TEST(ScriptCodeTest, RoundTripsEveryIcuCode) {
  for (int code = 0; code < USCRIPT_CODE_LIMIT; ++code) {
    const UScriptCode icu = static_cast<UScriptCode>(code);
    EXPECT_EQ(UScriptCodeFromScriptCode(ScriptCodeFromUScriptCode(icu)), icu);
  }
}

}  // namespace
}  // namespace i18n_utils
