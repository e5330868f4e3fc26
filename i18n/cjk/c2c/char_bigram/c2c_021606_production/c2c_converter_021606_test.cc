#include "i18n/cjk/c2c/char_bigram/c2c_021606_production/c2c_converter_021606.h"

#include <cstring>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/cjk/c2c/char_bigram/c2c_021606_production/c2c_dictionary.h"
#include "security/util/md5.h"

namespace c2c_021606_production {
namespace {

std::string Converted(const C2CConverter021606& engine, const std::string& in,
                C2CDirection direction) {
  std::string out(in.size(), '\0');
  int out_len = out.size();
  EXPECT_TRUE(engine.Convert(in.data(), in.size(), out.data(), &out_len,
                             direction));
  EXPECT_EQ(out_len, static_cast<int>(in.size()));
  return out;
}

TEST(C2CConverter021606Test, ConvertsCharactersAndPairs) {
  const C2CConverter021606 engine(nullptr);
  const struct {
    const char* in;
    C2CDirection direction;
    const char* out;
  } kCases[] = {
      {"东国说发", SC2TC, "東國說發"},
      {"東國說發", TC2SC, "东国说发"},
      {"一只", SC2TC, "一隻"},
      {"一丑", SC2TC, "一丑"},
      {"丑", SC2TC, "醜"},
      {"丑一", SC2TC, "醜一"},
      {"一只只", SC2TC, "一隻只"},  // the pair consumes both characters
      {"ab1 é𠀀", SC2TC, "ab1 é𠀀"},
      {"东a", SC2TC, "東a"},  // a character followed by one byte only
      {"东", NOC2C, "东"},   // tables of TC2SC: no traditional character
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Converted(engine, c.in, c.direction), c.out) << c.in;
  }
}

TEST(C2CConverter021606Test, CapacityMustHoldTheInput) {
  const C2CConverter021606 engine("ignored");
  const std::string in = "东国";
  char out[6];
  int out_len = 5;
  EXPECT_FALSE(engine.Convert(in.data(), in.size(), out, &out_len, SC2TC));
  out_len = 6;
  EXPECT_TRUE(engine.Convert(in.data(), in.size(), out, &out_len, SC2TC,
                             /*flag=*/true));
  EXPECT_EQ(std::string(out, 6), "東國");
}

TEST(C2CDictionaryTest, ContentsListTheFourTablesWithTheirDigests) {
  ASSERT_EQ(c2c_dictionary_size(), 4);
  const C2CDictionaryEntry* contents = c2c_dictionary_create();
  std::vector<std::string> names;
  for (const C2CDictionaryEntry* e = contents; e->name != nullptr; ++e) {
    names.push_back(e->name);
    security::MD5 md5;
    md5.Update(e->data, static_cast<int>(e->size));
    EXPECT_EQ(md5.Digest(),
              std::string(reinterpret_cast<const char*>(e->digest), 16))
        << e->name;
  }
  EXPECT_THAT(names, testing::ElementsAre(
                         "Q_C2C.dic.sc2tc_bigram", "Q_C2C.dic.sc2tc_unigram",
                         "Q_C2C.dic.tc2sc_bigram", "Q_C2C.dic.tc2sc_unigram"));
}

}  // namespace
}  // namespace c2c_021606_production
