#include "webutil/url/public_suffix_builder.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "absl/log/capture_sink.h"
#include "absl/strings/str_join.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/darts.h"
#include "webutil/url/public_suffix.h"

namespace webutil_url {
namespace {

// The rules of one section as TextRules lists them, joined by spaces.
std::string SectionRules(const PublicSuffixBuilder& builder,
                         PublicSuffixBuilder::DomainType section) {
  const std::string text = builder.TextRules();
  const char* begin = section == PublicSuffixBuilder::kIcannDomain
                          ? "// ===BEGIN ICANN DOMAINS===\n"
                          : "// ===BEGIN PRIVATE DOMAINS===\n";
  const char* end = section == PublicSuffixBuilder::kIcannDomain
                        ? "// ===END ICANN DOMAINS==="
                        : "// ===END PRIVATE DOMAINS===";
  const size_t from = text.find(begin) + std::strlen(begin);
  std::string rules = text.substr(from, text.find(end) - from);
  for (char& c : rules) {
    if (c == '\n') c = ' ';
  }
  if (!rules.empty()) rules.pop_back();
  return rules;
}

// The value of `key` in the built trie, or -1.
int TrieValue(const PublicSuffixBuilder& builder, const std::string& key) {
  Darts::DoubleArray trie;
  trie.set_array(builder.trie_data().data(), builder.trie_data().size() / 4);
  return trie.exactMatchSearch(key.data(), key.size());
}

TEST(PublicSuffixBuilderTest, LineParser) {
  PublicSuffixBuilder builder;
  builder.AddRules(
      "foo.bar // comment\r\n foo\n\tfoo2\nfoo/bar\n\n\r\nend\x01x.y");
  EXPECT_EQ(SectionRules(builder, PublicSuffixBuilder::kIcannDomain),
            "end foo foo.bar");

  PublicSuffixBuilder changes;
  changes.ProcessChanges("+a.b\n+c.d\n-c.d\ne.f\n");
  EXPECT_EQ(SectionRules(changes, PublicSuffixBuilder::kIcannDomain), "a.b");
  changes.ProcessChangesAppendOnly("-a.b\n+g.h\ni.j\n");
  EXPECT_EQ(SectionRules(changes, PublicSuffixBuilder::kIcannDomain),
            "a.b g.h");
  changes.ProcessChanges("-g.h\n");
  EXPECT_EQ(SectionRules(changes, PublicSuffixBuilder::kIcannDomain), "a.b");
}

TEST(PublicSuffixBuilderTest, SectionsAndIcannWins) {
  PublicSuffixBuilder builder;
  builder.AddRules(
      "i.one\n// ===BEGIN PRIVATE DOMAINS===\np.one\ni.one\n"
      "// ===END PRIVATE DOMAINS===\ni.two\n");
  // Every call starts in the ICANN section.
  builder.AddRules("i.three\n");
  EXPECT_EQ(SectionRules(builder, PublicSuffixBuilder::kIcannDomain),
            "i.one i.three i.two");
  EXPECT_EQ(SectionRules(builder, PublicSuffixBuilder::kPrivateDomain),
            "p.one");
  builder.AddRule("p.one", PublicSuffixBuilder::kIcannDomain);
  EXPECT_EQ(SectionRules(builder, PublicSuffixBuilder::kPrivateDomain), "");
  EXPECT_EQ(SectionRules(builder, PublicSuffixBuilder::kIcannDomain),
            "i.one i.three i.two p.one");
  builder.RemoveRule("p.one", PublicSuffixBuilder::kPrivateDomain);
  builder.RemoveRule("p.one", PublicSuffixBuilder::kIcannDomain);
  EXPECT_EQ(SectionRules(builder, PublicSuffixBuilder::kIcannDomain),
            "i.one i.three i.two");
}

TEST(PublicSuffixBuilderTest, WarningsKeepOrDropRules) {
  absl::CaptureLogSink log;
  PublicSuffixBuilder builder;
  builder.AddRule("single", PublicSuffixBuilder::kPrivateDomain);
  builder.AddRule("a..b", PublicSuffixBuilder::kIcannDomain);
  builder.AddRule("!", PublicSuffixBuilder::kIcannDomain);
  EXPECT_EQ(SectionRules(builder, PublicSuffixBuilder::kPrivateDomain),
            "single");
  EXPECT_EQ(SectionRules(builder, PublicSuffixBuilder::kIcannDomain), "");
  const std::string logged = absl::StrJoin(log.Messages(), "\n");
  EXPECT_NE(logged.find("must have dot in PRIVATE domain single"),
            std::string::npos);
  EXPECT_NE(logged.find("ToASCII error: U_ZERO_ERROR, error bits: 0x"),
            std::string::npos);
  EXPECT_NE(logged.find("bad rule a..b"), std::string::npos);
}

TEST(PublicSuffixBuilderTest, Normalisation) {
  struct Case {
    const char* rule;
    const char* stored;
  };
  const Case kCases[] = {
      {"!Ab.Cd", "!ab.cd"},
      {"a.b.", "a.b"},
      {"*.EXAMPLE", "*.example"},
      {"b\xC3\xBC" "cher.example", "xn--bcher-kva.example"},
      {"\xE5\x85\xAC\xE5\x8F\xB8.cn", "xn--55qx5d.cn"},
      {"fa\xC3\x9F.de", "xn--fa-hia.de"},  // non-transitional: sharp s kept
      {"", ""},
      // Mapped to a blank (and a combining breve) or to "a/c": a text line
      // would end at either.
      {"a\xCB\x98" "b.t", ""},
      {"a\xE2\x84\x80" "b.t", ""},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(NormalizePublicSuffixRule(c.rule), c.stored) << c.rule;
  }
}

TEST(PublicSuffixBuilderTest, KeysAndValues) {
  PublicSuffixBuilder builder;
  builder.AddRules("*.w.t\n!x.w.t\nt\n");
  ASSERT_TRUE(builder.Build().ok());
  EXPECT_EQ(TrieValue(builder, "t"), kNormal);
  EXPECT_EQ(TrieValue(builder, "t.w"), kWildcard);
  EXPECT_EQ(TrieValue(builder, "t.w.x"), kException);
  EXPECT_EQ(TrieValue(builder, "w"), -1);
  builder.AddRule("w.t", PublicSuffixBuilder::kIcannDomain);
  builder.AddRules("// ===BEGIN PRIVATE DOMAINS===\np.t\n");
  ASSERT_TRUE(builder.Build().ok());
  EXPECT_EQ(TrieValue(builder, "t.w"), kNormal | kWildcard);
  EXPECT_EQ(TrieValue(builder, "t.p"), kNormal | kPrivate);
  // Build keeps the keys of earlier builds.
  builder.RemoveRule("w.t", PublicSuffixBuilder::kIcannDomain);
  ASSERT_TRUE(builder.Build().ok());
  EXPECT_EQ(TrieValue(builder, "t.w"), kNormal | kWildcard);
}

TEST(PublicSuffixBuilderTest, RefusedBuilds) {
  PublicSuffixBuilder exception;
  exception.AddRules("x.y\n!x.y\n");
  const absl::Status refused = exception.Build();
  EXPECT_EQ(refused.code(), absl::StatusCode::kInvalidArgument);
  EXPECT_EQ(refused.message(), "inconsistent exception for rule: 'x.y'");
  EXPECT_EQ(exception.WriteFile("/nonexistent/never").code(),
            absl::StatusCode::kInvalidArgument);

  PublicSuffixBuilder conflict;
  conflict.AddRules("// ===BEGIN PRIVATE DOMAINS===\n*.a.b\n");
  conflict.AddRule("a.b", PublicSuffixBuilder::kIcannDomain);
  const absl::Status conflicting = conflict.Build();
  EXPECT_EQ(conflicting.code(), absl::StatusCode::kInvalidArgument);
  EXPECT_EQ(conflicting.message(), "ICANN/PRIVATE conflict for rule: 'a.b'");
}

TEST(PublicSuffixBuilderTest, TextRules) {
  PublicSuffixBuilder empty;
  EXPECT_EQ(empty.TextRules(),
            "// ===BEGIN ICANN DOMAINS===\n// ===END ICANN DOMAINS===\n"
            "// ===BEGIN PRIVATE DOMAINS===\n// ===END PRIVATE DOMAINS===\n");
  PublicSuffixBuilder builder;
  builder.AddRules("!x.w.t\n*.w.t\nw.t\nt\nw.ta\n!y\n");
  EXPECT_EQ(SectionRules(builder, PublicSuffixBuilder::kIcannDomain),
            "t w.t *.w.t !x.w.t w.ta !y");
}

TEST(PublicSuffixBuilderTest, WriteFile) {
  PublicSuffixBuilder builder;
  builder.AddRules("t\nb.t\n");
  const std::string path = ::testing::TempDir() + "/psl_rules.dat";
  ASSERT_TRUE(builder.WriteFile(path).ok());
  std::ifstream in(path, std::ios::binary);
  std::ostringstream saved;
  saved << in.rdbuf();
  const std::string units = saved.str();
  EXPECT_EQ(units, std::string(builder.trie_data()));
  const PublicSuffixRules rules(units);
  EXPECT_EQ(rules.GetPublicSuffix("a.b.t", {}), "b.t");
  std::remove(path.c_str());

  EXPECT_FALSE(builder.WriteFile(::testing::TempDir() + "/no/such/dir").ok());
}

}  // namespace
}  // namespace webutil_url
