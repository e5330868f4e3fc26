#include "webutil/url/public_suffix.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/str_format.h"
#include "file/util/filetoc.h"
#include "gtest/gtest.h"
#include "webutil/url/public_suffix_builder.h"
#include "webutil/url/public_suffix_testing.h"

namespace webutil_url {
namespace {

class PublicSuffixWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    builder_.AddRules(
        "t\nb.t\n*.w.t\n!x.w.t\n*.v\nc.u\n"
        "// ===BEGIN PRIVATE DOMAINS===\np.t\n"
        "// ===END PRIVATE DOMAINS===\n");
    ASSERT_TRUE(builder_.Build().ok());
    rules_ = std::make_unique<PublicSuffixRules>(builder_.trie_data());
  }

  // Checks the suffix and the top private domain, both as views ending at
  // the host's end.
  void ExpectAnswers(absl::string_view host, PublicSuffixOptions options,
                     absl::string_view suffix, absl::string_view top_private) {
    SCOPED_TRACE(absl::StrFormat("host '%s' private %d unknown %d", host,
                                 options.include_private_domains,
                                 options.unknown_tld_is_public_suffix));
    const absl::string_view got = rules_->GetPublicSuffix(host, options);
    const absl::string_view got_top =
        rules_->GetTopPrivateDomain(host, options);
    EXPECT_EQ(got, suffix);
    EXPECT_EQ(got_top, top_private);
    EXPECT_EQ(got.data() + got.size(), host.data() + host.size());
    EXPECT_EQ(got_top.data() + got_top.size(), host.data() + host.size());
  }

  PublicSuffixBuilder builder_;
  std::unique_ptr<PublicSuffixRules> rules_;
};

TEST_F(PublicSuffixWalkTest, Rules) {
  const PublicSuffixOptions on;
  PublicSuffixOptions no_private;
  no_private.include_private_domains = false;
  PublicSuffixOptions no_unknown;
  no_unknown.unknown_tld_is_public_suffix = false;

  ExpectAnswers("a.b.t", on, "b.t", "a.b.t");
  ExpectAnswers("b.t", on, "b.t", "");
  ExpectAnswers("t", on, "t", "");
  ExpectAnswers("q.a.w.t", on, "a.w.t", "q.a.w.t");
  ExpectAnswers("q.x.w.t", on, "w.t", "x.w.t");
  ExpectAnswers("x.w.t", on, "w.t", "x.w.t");
  ExpectAnswers("a.p.t", on, "p.t", "a.p.t");
  ExpectAnswers("a.p.t", no_private, "t", "p.t");
  ExpectAnswers("a.zz", on, "zz", "a.zz");
  ExpectAnswers("a.zz", no_unknown, "", "");
  ExpectAnswers("v", no_unknown, "v", "");
  ExpectAnswers("a.v", no_unknown, "a.v", "");
  ExpectAnswers("a.u", no_unknown, "u", "a.u");
  ExpectAnswers("b.c.u", on, "c.u", "b.c.u");
  ExpectAnswers("a.b.t.", on, "b.t.", "a.b.t.");
  ExpectAnswers(".", on, "", "");
  ExpectAnswers("a..t", on, "t", "");
  ExpectAnswers(".b.t", on, "b.t", "");
  ExpectAnswers("A.B.T", on, "T", "B.T");
  ExpectAnswers("A.B.T", no_unknown, "", "");
  ExpectAnswers(absl::string_view("a.b\0.t", 6), on, "t",
                absl::string_view("b\0.t", 4));
  ExpectAnswers("a.\xc3\xa9", no_unknown, "", "");
}

// Units that do not start on a 4-byte boundary are not read in place (a
// misaligned load), and give the same answers.
TEST_F(PublicSuffixWalkTest, MisalignedUnits) {
  const absl::string_view units = builder_.trie_data();
  // One byte past the start of 4-byte units.
  std::vector<uint32_t> storage(units.size() / sizeof(uint32_t) + 1);
  char* const odd = reinterpret_cast<char*>(storage.data()) + 1;
  std::memcpy(odd, units.data(), units.size());
  const PublicSuffixRules misaligned(absl::string_view(odd, units.size()));
  EXPECT_EQ(misaligned.size_in_bytes(), units.size());
  for (absl::string_view host : {"a.b.t", "q.x.w.t", "a.p.t", "a.zz"}) {
    EXPECT_EQ(misaligned.GetPublicSuffix(host, {}),
              rules_->GetPublicSuffix(host, {}))
        << host;
  }
}

TEST_F(PublicSuffixWalkTest, EmptyHostHasNoData) {
  EXPECT_EQ(rules_->GetPublicSuffix("", {}).data(), nullptr);
  EXPECT_EQ(rules_->GetTopPrivateDomain("", {}).data(), nullptr);
  const std::string dot = ".";
  EXPECT_EQ(rules_->GetPublicSuffix(dot, {}).data(), dot.data() + 1);
}

TEST(PublicSuffixRulesTest, EmptyTrieKnowsNothing) {
  const PublicSuffixRules empty{absl::string_view()};
  EXPECT_EQ(empty.GetPublicSuffix("a.b", {}), "b");
  PublicSuffixOptions no_unknown;
  no_unknown.unknown_tld_is_public_suffix = false;
  EXPECT_EQ(empty.GetPublicSuffix("a.b", no_unknown), "");
}

TEST(PublicSuffixInstalledList, FreeFunctions) {
  EXPECT_EQ(GetPublicSuffix("www.example.co.uk"), "co.uk");
  EXPECT_EQ(GetTopPrivateDomain("www.example.co.uk"), "example.co.uk");
  EXPECT_EQ(GetPublicSuffix("x.github.io"), "github.io");
  EXPECT_EQ(GetTopPrivateDomain("a.x.github.io"), "x.github.io");
  PublicSuffixOptions no_private;
  no_private.include_private_domains = false;
  EXPECT_EQ(GetPublicSuffix("x.github.io", no_private), "io");
  EXPECT_EQ(GetTopPrivateDomain("x.github.io", no_private), "github.io");
  EXPECT_EQ(GetPublicSuffix("a.www.ck"), "ck");
  EXPECT_EQ(GetPublicSuffix("a.b.ck"), "b.ck");
  EXPECT_EQ(GetPublicSuffix("WWW.EXAMPLE.CO.UK"), "UK");
  EXPECT_EQ(&PublicSuffixRules::GetLatest(), &PublicSuffixRules::GetLatest());
}

TEST(PublicSuffixInstalledList, EmbeddedTables) {
  ASSERT_EQ(public_suffix_rules_size(), 1);
  EXPECT_STREQ(public_suffix_rules_create()->name, "public_suffix_rules.dat");
  EXPECT_EQ(public_suffix_rules_create()[1].name, nullptr);

  ASSERT_EQ(hostname_versions_size(), 16);
  const FileToc* versions = hostname_versions_create();
  EXPECT_STREQ(versions[0].name, "hostname_data/hostname_v10.dat");
  for (int i = 1; i < 16; ++i) {
    EXPECT_LT(std::strcmp(versions[i - 1].name, versions[i].name), 0);
  }
  EXPECT_EQ(versions[16].name, nullptr);
  for (int version = 6; version <= 21; ++version) {
    const std::string name =
        absl::StrFormat("hostname_data/hostname_v%d.dat", version);
    const FileToc* entry = versions;
    while (entry->name != nullptr && name != entry->name) ++entry;
    ASSERT_NE(entry->name, nullptr) << name;
    // One copy of the bytes serves every version.
    EXPECT_EQ(entry->data, versions[0].data);
    EXPECT_EQ(absl::string_view(entry->data, entry->size),
              absl::string_view(public_suffix_rules_create()->data,
                                public_suffix_rules_create()->size));
    const PublicSuffixRules rules(absl::string_view(entry->data, entry->size));
    EXPECT_EQ(rules.GetPublicSuffix("www.example.co.uk", {}), "co.uk");
  }

  ASSERT_EQ(public_suffix_data_size(), 2);
  EXPECT_STREQ(public_suffix_data_create()[0].name,
               "third_party/psl/public_suffix_changes.dat");
  EXPECT_STREQ(public_suffix_data_create()[1].name,
               "third_party/psl/public_suffix_list.dat");
}

TEST(PublicSuffixInstalledList, RebuildGivesTheEmbeddedTrie) {
  PublicSuffixBuilder builder;
  builder.ProcessFiles(public_suffix_data_create(), "third_party/psl/",
                       "public_suffix_list.dat", "public_suffix_changes.dat");
  ASSERT_TRUE(builder.Build().ok());
  const FileToc* rules = public_suffix_rules_create();
  EXPECT_TRUE(builder.trie_data() ==
              absl::string_view(rules->data, rules->size));
}

// Hosts around every rule of the installed list agree with the published
// algorithm.
TEST(PublicSuffixInstalledList, AgreesWithThePublishedAlgorithm) {
  const FileToc* list = public_suffix_data_create() + 1;
  const absl::string_view text(list->data, list->size);
  const PublicSuffixReference reference(text, /*include_private=*/true);
  ASSERT_GT(reference.rules().size(), 5000u);
  int checked = 0;
  for (const std::string& rule : reference.rules()) {
    std::string name = rule[0] == '!' ? rule.substr(1) : rule;
    if (name.compare(0, 2, "*.") == 0) name = "zz" + name.substr(1);
    for (const std::string& host :
         {name, "a." + name, "b.a." + name, "a." + name + "."}) {
      ASSERT_EQ(GetPublicSuffix(host), reference.PublicSuffix(host)) << host;
      ASSERT_EQ(GetTopPrivateDomain(host), reference.TopPrivateDomain(host))
          << host;
      ++checked;
    }
  }
  EXPECT_GT(checked, 20000);
}

}  // namespace
}  // namespace webutil_url
