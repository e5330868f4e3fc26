#include <string>

#include "gtest/gtest.h"
#include "service_messages/dict_spec.pb.h"
#include "service_messages/dict_spec_util.h"

namespace translating::offline::service {
namespace {

DictSpec Spec(const std::string& source, const std::string& target) {
  DictSpec spec;
  spec.set_source_language(source);
  spec.set_target_language(target);
  return spec;
}

TEST(DictSpecTest, VariantDefaultsTo25AndIsWrittenOnlyWhenSet) {
  DictSpec spec = Spec("de", "en");
  EXPECT_FALSE(spec.has_variant());
  EXPECT_EQ(spec.variant(), "25");
  EXPECT_EQ(spec.SerializeAsString(), std::string("\x0a\x02" "de" "\x12\x02" "en"));

  DictSpec explicit_25 = Spec("de", "en");
  explicit_25.set_variant("25");
  EXPECT_EQ(explicit_25.SerializeAsString(),
            std::string("\x0a\x02" "de" "\x12\x02" "en" "\x1a\x02" "25"));
  DictSpec empty_variant = Spec("de", "en");
  empty_variant.set_variant("");

  EXPECT_TRUE(DictSpecEquivalent(spec, explicit_25));
  EXPECT_FALSE(DictSpecEquivalent(spec, empty_variant));
  EXPECT_FALSE(DictSpecEquivalent(explicit_25, empty_variant));

  explicit_25.clear_variant();
  EXPECT_EQ(explicit_25.variant(), "25");
}

TEST(DictSpecTest, EquivalenceIgnoresRulePathsChecksumsPackagesAndPresence) {
  DictSpec a = Spec("de", "en");
  a.set_dictionary_path("/p/dict.de_25");
  DictSpec b = a;
  b.set_fallback_to_pb_path("/r/fallback_to_pb_de.pb.bin");
  b.set_nmt_rapid_response_path("x");
  b.set_stt_rapid_response_path("y");
  b.set_source_translit_rapid_response_path("z");
  b.set_target_translit_rapid_response_path("w");
  (*b.mutable_file_checksum_map())["merged_dict_de_en_25_both.bin"] = "ab";
  b.mutable_packages()->mutable_nmt_package()->set_directory_path("/n");
  EXPECT_TRUE(DictSpecEquivalent(a, b));

  DictSpec absent_path = Spec("de", "en");
  DictSpec empty_path = Spec("de", "en");
  empty_path.set_dictionary_path("");
  EXPECT_TRUE(DictSpecEquivalent(absent_path, empty_path));

  // Each of the six compared fields tells specs apart.
  for (int field = 0; field < 6; ++field) {
    DictSpec c = a;
    switch (field) {
      case 0: c.set_source_language("fr"); break;
      case 1: c.set_target_language("e"); break;
      case 2: c.set_variant("26"); break;
      case 3: c.set_dictionary_path("/p/other"); break;
      case 4: c.set_extra_identity_a("x"); break;
      case 5: c.set_extra_identity_b("x"); break;
    }
    EXPECT_FALSE(DictSpecEquivalent(a, c)) << field;
  }
}

TEST(DictSpecTest, ChecksumEntriesSerialiseBetweenFields10And13) {
  DictSpec spec;
  spec.set_stt_rapid_response_path("s");
  spec.set_source_translit_rapid_response_path("t");
  (*spec.mutable_file_checksum_map())["k"] = "v";
  EXPECT_EQ(spec.SerializeAsString(),
            std::string("\x52\x01s"                      // field 10
                        "\x5a\x06\x0a\x01k\x12\x01v"     // field 11 entry
                        "\x6a\x01t"));                   // field 13
}

TEST(DictSpecTest, UnusedNumbersRoundTripAsUnknownFields) {
  // Field 7 and field 12 as strings, between known fields.
  const std::string wire("\x0a\x02" "de" "\x3a\x01" "a" "\x62\x01" "b", 10);
  DictSpec spec;
  ASSERT_TRUE(spec.ParseFromString(wire));
  EXPECT_EQ(spec.source_language(), "de");
  // Unknown fields come back after the known ones.
  EXPECT_EQ(spec.SerializeAsString(), wire);
  EXPECT_FALSE(spec.ParseFromString(std::string("\x0a\x05" "de", 4)));
}

TEST(DictSpecTest, PackageInfoOneofSwitchesCase) {
  DictSpec::PackageInfo info;
  (*info.mutable_stashbox_file_uri_map()->mutable_key_values())["f"] = "uri";
  EXPECT_EQ(info.file_info_case(), DictSpec::PackageInfo::kStashboxFileUriMap);
  info.set_directory_path("/d");
  EXPECT_EQ(info.file_info_case(), DictSpec::PackageInfo::kDirectoryPath);
  EXPECT_TRUE(info.stashbox_file_uri_map().key_values().empty());

  DictSpec::PackageInfo table;
  (*table.mutable_stashbox_file_uri_map()->mutable_key_values())["g"] = "u2";
  info.MergeFrom(table);
  EXPECT_EQ(info.file_info_case(), DictSpec::PackageInfo::kStashboxFileUriMap);
  EXPECT_EQ(info.directory_path(), "");
  EXPECT_EQ(info.stashbox_file_uri_map().key_values().at("g"), "u2");

  // Merging tables merges entries, later values winning.
  DictSpec::PackageInfo more;
  auto& more_map = *more.mutable_stashbox_file_uri_map()->mutable_key_values();
  more_map["g"] = "u3";
  more_map["h"] = "u4";
  info.MergeFrom(more);
  EXPECT_EQ(info.stashbox_file_uri_map().key_values().size(), 2u);
  EXPECT_EQ(info.stashbox_file_uri_map().key_values().at("g"), "u3");
}

TEST(DictSpecTest, AbsentPackagesReadAsDefaults) {
  DictSpec spec;
  EXPECT_FALSE(spec.has_packages());
  EXPECT_FALSE(spec.packages().has_pbmt_package());
  EXPECT_EQ(spec.packages().pbmt_package().file_info_case(),
            DictSpec::PackageInfo::FILE_INFO_NOT_SET);
  spec.mutable_packages()->mutable_dictionary_package();
  EXPECT_TRUE(spec.has_packages());
  EXPECT_TRUE(spec.packages().has_dictionary_package());
  EXPECT_EQ(spec.GetTypeName(), "translating.offline.service.DictSpec");
  EXPECT_EQ(StashBoxFileURIMap().GetTypeName(),
            "translating.offline.service.StashBoxFileURIMap");
}

TEST(DictSpecTest, PackageIdAndCjk) {
  EXPECT_EQ(GetPackageId("zh-Hant", "zh"), "zh_zh-Hant");
  EXPECT_EQ(GetPackageId("zh", "zh-Hant"), "zh_zh-Hant");
  EXPECT_EQ(GetPackageId("en", "de"), "de_en");
  EXPECT_EQ(GetPackageId("de", "en"), "de_en");
  EXPECT_EQ(GetPackageId("ko", "ko"), "ko_ko");
  EXPECT_EQ(GetPackageId(Spec("en", "de")), "de_en");
  // Bytes compare unsigned.
  EXPECT_EQ(GetPackageId("\xc3", "a"), "a_\xc3");

  for (const char* yes : {"ja", "ko", "zh", "zh-Hans", "zh-Hant"}) {
    EXPECT_TRUE(IsFromCJK(Spec(yes, "en"))) << yes;
  }
  for (const char* no : {"zh-CN", "ZH", "ja-JP", "en", ""}) {
    EXPECT_FALSE(IsFromCJK(Spec(no, "en"))) << no;
  }
  EXPECT_FALSE(IsFromCJK(Spec("en", "ja")));
}

}  // namespace
}  // namespace translating::offline::service
