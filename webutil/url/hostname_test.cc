#include "webutil/url/hostname.h"

#include <cstring>
#include <string>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using webutil_url::DomainOptions;

DomainOptions OptionsOfVersion(int version) {
  DomainOptions options = DomainOptions::Default();
  options.version = version;
  return options;
}

// The top-level part of `host` under `version`, as text.
std::string TLDOf(absl::string_view host, int version) {
  const int start = HostName::TLDStartWithOptions(host, OptionsOfVersion(version));
  return std::string(host.substr(start));
}

TEST(HostNameTest, TLDStartHeuristicOfVersion5) {
  EXPECT_EQ(TLDOf("a.b.example", 5), ".example");
  EXPECT_EQ(TLDOf("x.co.uk", 5), ".co.uk");
  EXPECT_EQ(TLDOf("a.dmv.state.ca.us", 5), ".state.ca.us");
  EXPECT_EQ(TLDOf("www.state.ca.us", 5), ".ca.us");
  EXPECT_EQ(TLDOf("h.k12.ca.us", 5), ".k12.ca.us");
  EXPECT_EQ(TLDOf("h.pvt.k12.ca.us", 5), ".pvt.k12.ca.us");
  EXPECT_EQ(TLDOf("x.ab.it", 5), ".ab.it");
  EXPECT_EQ(TLDOf("x.abc.it", 5), ".it");
  EXPECT_EQ(TLDOf("x.example.uk", 5), ".uk");
  // A trailing dot is looked through; a lone or doubled one is not.
  EXPECT_EQ(TLDOf("x.co.uk.", 5), ".co.uk.");
  EXPECT_EQ(TLDOf("x..", 5), "");
}

TEST(HostNameTest, NumericHostsHaveNoTLD) {
  for (int version : {5, 6, 7, 8, 21}) {
    EXPECT_EQ(HostName::TLDStartWithOptions("192.168.0.1",
                                            OptionsOfVersion(version)),
              11)
        << version;
  }
}

TEST(HostNameTest, TLDStartWithRuleTables) {
  EXPECT_EQ(TLDOf("www.example.co.uk", 21), ".co.uk");
  EXPECT_EQ(TLDOf("www.example.com", 21), ".com");
  EXPECT_EQ(TLDOf("www.example.co.uk", 6), ".co.uk");
  // The whole name a suffix: its first dot; a leading dot: 0.
  EXPECT_EQ(TLDOf("co.uk", 21), ".uk");
  EXPECT_EQ(TLDOf(".co.uk", 21), ".co.uk");
  DomainOptions strict = OptionsOfVersion(21);
  strict.unknown_tld_is_public_suffix = false;
  EXPECT_EQ(HostName::TLDStartWithOptions("a.b.notatld", strict), 11);
}

// Host names are compared in lower case: a host in capitals has the same
// top-level part and domain as in small letters, under the rule tables and
// under the heuristic.
TEST(HostNameTest, UpperCaseHostsAnswerAsLowerCase) {
  struct Case {
    const char* host;
    int version;
    const char* tld;
  };
  for (const Case& c : {Case{"WWW.EXAMPLE.CO.UK", 21, ".CO.UK"},
                        Case{"Www.Example.Co.Uk", 6, ".Co.Uk"},
                        Case{"WWW.EXAMPLE.CO.UK", 5, ".CO.UK"},
                        Case{"A.DMV.STATE.CA.US", 5, ".STATE.CA.US"},
                        Case{"X.AB.IT", 5, ".AB.IT"},
                        Case{"WWW.EXAMPLE.COM", 21, ".COM"}}) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(TLDOf(c.host, c.version), c.tld);
  }
  EXPECT_EQ(HostName::DomainName("WWW.EXAMPLE.CO.UK"), "EXAMPLE.CO.UK");
  EXPECT_EQ(HostName::OrganizationName("WWW.EXAMPLE.CO.UK"), "EXAMPLE");
  EXPECT_EQ(HostName::GetPublicSuffixInternal("WWW.EXAMPLE.CO.UK",
                                              DomainOptions::Default()),
            "CO.UK");
  EXPECT_TRUE(HostName::IsKnown2LD("CO.UK"));
  EXPECT_TRUE(HostName::IsProbably2LD("Co.Uk"));
  EXPECT_TRUE(HostName::IsCommon2LDComponent("AC"));
}

TEST(HostNameTest, DomainNames) {
  EXPECT_EQ(HostName::DomainName("www.example.co.uk"), "example.co.uk");
  EXPECT_EQ(HostName::DomainName("  www.example.com:8080 "), "example.com");
  const DomainOptions options = DomainOptions::Default();
  EXPECT_EQ(HostName::HostToDomainWithOptions("1.2.3.4", options), "1.2.3");
  EXPECT_EQ(HostName::HostToDomainWithOptions("1.2.3", options), "1.2.3");
  EXPECT_EQ(HostName::HostToDomainWithOptions("a.b.c.co.uk", options),
            "c.co.uk");
  EXPECT_EQ(HostName::HostToDomainWithOptions("localhost", options),
            "localhost");
  DomainOptions strict = options;
  strict.unknown_tld_is_public_suffix = false;
  EXPECT_EQ(HostName::HostToDomainWithOptions("a.b.notatld", strict), "");

  int length = 0;
  const std::string host = "www.example.com:80";
  EXPECT_EQ(HostName::DomainNameStart(host, &length), 4);
  EXPECT_EQ(length, 11);
  const char* domain =
      HostName::FastDomainName(host.data(), static_cast<int>(host.size()),
                               &length);
  EXPECT_EQ(absl::string_view(domain, length), "example.com");
  EXPECT_EQ(HostName::FastDomainName(nullptr, 3, &length), nullptr);
  EXPECT_EQ(length, 0);
}

TEST(HostNameTest, ClampVersionWarnsOnce) {
  absl::CaptureLogSink capture;
  EXPECT_EQ(HostName::ClampVersion(3), 5);
  EXPECT_EQ(HostName::ClampVersion(2), 5);
  EXPECT_EQ(HostName::ClampVersion(30), 21);
  EXPECT_EQ(HostName::ClampVersion(12), 12);
  // Another test may have used a low version first in this process.
  EXPECT_LE(capture.Messages().size(), 1u);
  if (!capture.Messages().empty()) {
    EXPECT_EQ(capture.Messages()[0], "version too low: 3");
  }
}

TEST(HostNameTest, MeaninglessPrefixes) {
  EXPECT_EQ(HostName::MeaninglessPrefixLength("www2.a.com"), 5);
  EXPECT_EQ(HostName::MeaninglessPrefixLength("www.a.com"), 4);
  EXPECT_EQ(HostName::MeaninglessPrefixLength("wwwx.a.com"), 0);
  EXPECT_EQ(HostName::MeaninglessPrefixLength("www.c"), 0);
  EXPECT_EQ(HostName::MeaninglessPrefixLength("ftp.a.com"), 4);
  EXPECT_EQ(HostName::MeaninglessPrefixLength("home.a.com"), 5);
  EXPECT_EQ(HostName::MeaninglessPrefixLengthV2("m.a.com"), 2);
  EXPECT_EQ(HostName::MeaninglessPrefixLengthV2("mobile.a.com"), 7);
  EXPECT_EQ(HostName::MeaninglessPrefixLengthV2("www3.a.com"), 5);
  EXPECT_EQ(HostName::MeaninglessPrefixLengthV2("m.com"), 0);
}

TEST(HostNameTest, LegalNames) {
  EXPECT_TRUE(HostName::IsLegalRFC2396HostName("a-1.b.c."));
  std::string long_label(64, 'a');
  for (absl::string_view bad : std::initializer_list<absl::string_view>
       {"a_b.c", "1.2", "-a.b", "a..b", ".a.b", "a-.b", "", "a.b..",
        absl::string_view("a\0b.c", 5)}) {
    EXPECT_FALSE(HostName::IsLegalRFC2396HostName(bad)) << bad;
  }
  EXPECT_FALSE(HostName::IsLegalRFC2396HostName(long_label + ".com"));
  EXPECT_FALSE(HostName::IsValid(long_label + ".com"));
  EXPECT_TRUE(HostName::IsValid("a_b.c"));
  EXPECT_TRUE(HostName::IsLegalRFC2396HostName(std::string(63, 'a') + ".com"));

  EXPECT_TRUE(HostName::IsLegalHostname("a.b"));
  for (absl::string_view bad : std::initializer_list<absl::string_view>{"", ".a", " a", "a ", "a..", "ab..cd",
                                absl::string_view("\0ab", 3)}) {
    EXPECT_FALSE(HostName::IsLegalHostname(bad)) << bad;
  }
}

TEST(HostNameTest, NComponentSuffix) {
  EXPECT_EQ(HostName::NComponentSuffix("a.b.c.d.", 2), "c.d");
  EXPECT_EQ(HostName::NComponentSuffix("10.0.0.1", 2), "10.0.0.1");
  EXPECT_EQ(HostName::NComponentSuffix("a.b.c.d", 5), "a.b.c.d");
  EXPECT_EQ(HostName::NComponentSuffix("a.b", 0), "");
  EXPECT_EQ(HostName::NComponentSuffix("a..b.c", 1), "");
}

TEST(HostNameTest, Known2LDs) {
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_known_2ld_table_version, 5);
  EXPECT_TRUE(HostName::IsKnown2LD("co.uk"));
  EXPECT_TRUE(HostName::IsKnown2LD("gov.uk"));
  EXPECT_FALSE(HostName::IsKnown2LD("example.uk"));
  EXPECT_TRUE(HostName::IsProbably2LD("co.uk."));
  EXPECT_TRUE(HostName::IsProbably2LD("ab.ca.us"));
  EXPECT_FALSE(HostName::IsProbably2LD("example.uk"));
  EXPECT_FALSE(HostName::IsProbably2LD("uk"));
  absl::SetFlag(&FLAGS_known_2ld_table_version, 21);
  EXPECT_TRUE(HostName::IsKnown2LD("co.uk"));
  EXPECT_FALSE(HostName::IsKnown2LD("uk"));
  EXPECT_FALSE(HostName::IsKnown2LD("example.uk"));
  EXPECT_TRUE(HostName::IsCommon2LDComponent("ac"));
  EXPECT_FALSE(HostName::IsCommon2LDComponent("uk"));
}

TEST(HostNameTest, NormalizeHostnameAndPort) {
  char text[] = "H.A.COM..:8080";
  int port = 0;
  EXPECT_EQ(HostName::NormalizeHostnameAndPort(text, 80, &port), 7);
  EXPECT_STREQ(text, "h.a.com:8080");
  EXPECT_EQ(port, 8080);
  char empty_port[] = "a.com:";
  EXPECT_EQ(HostName::NormalizeHostnameAndPort(empty_port, 81, &port), 5);
  EXPECT_STREQ(empty_port, "a.com");
  EXPECT_EQ(port, 81);
  char dots[] = "...";
  EXPECT_EQ(HostName::NormalizeHostname(dots), 0);
  EXPECT_STREQ(dots, "");
}

TEST(HostNameTest, SubDomains) {
  EXPECT_TRUE(HostName::EndsWith("mail.A.com:25", ".a.com"));
  EXPECT_TRUE(HostName::EndsWith("a.com  ", "a.com"));
  EXPECT_FALSE(HostName::EndsWith(nullptr, "a.com"));
  EXPECT_FALSE(HostName::IsSubDomainOf("xa.com", "a.com"));
  EXPECT_TRUE(HostName::IsSubDomainOf("A.com.", "a.com"));
  EXPECT_TRUE(HostName::IsSubDomainOf("x.a.com", ""));
  EXPECT_FALSE(HostName::IsProperSubDomainOf("a.com", "a.com"));
  EXPECT_TRUE(HostName::IsProperSubDomainOf("b.a.com", "A.COM"));
  EXPECT_TRUE(HostName::IsProperSubDomainOf("a", ""));
}

TEST(HostNameTest, Reverse) {
  EXPECT_EQ(HostName::Reverse("::1"), "::1");
  EXPECT_EQ(HostName::Reverse("[::1]"), "[::1]");
  EXPECT_EQ(HostName::Reverse("10.0.0.1"), "10.0.0.1");
  EXPECT_EQ(HostName::Reverse("a.b."), ".b.a");
  EXPECT_EQ(HostName::Reverse("a.b.c"), "c.b.a");
  std::string url = "x/a.bc.d/y";
  HostName::Reverse(&url, 2, 8);
  EXPECT_EQ(url, "x/d.bc.a/y");
}

TEST(HostNameTest, CountryCodesAndOrganizations) {
  EXPECT_EQ(HostName::FastCountryCode("h.example.DE:80"), "DE");
  EXPECT_EQ(HostName::FastCountryCode("h.example.com"), "us");
  EXPECT_EQ(HostName::FastCountryCode(" h.example.fr "), "fr");
  int length = 0;
  const char text[] = "x.y.jp";
  const char* code = HostName::FastCountryCode(text, 6, &length);
  EXPECT_EQ(absl::string_view(code, length), "jp");
  EXPECT_EQ(HostName::OrganizationName("www.example.co.uk"), "example");
  EXPECT_EQ(HostName::OrganizationName("www.example.com:80"), "example");
  EXPECT_TRUE(HostName::SameOrganization("a.example.com", "b.example.com"));
  EXPECT_FALSE(HostName::SameOrganization("a.example.com", "a.other.com"));
}

TEST(HostNameTest, FastCountryCodeNeedsALengthOutput) {
  EXPECT_DEATH(HostName::FastCountryCode("a.de", 4, nullptr), "length");
}

TEST(HostNameTest, AddressesAndQualification) {
  EXPECT_TRUE(HostName::IsIpAddress("1.2.3.4"));
  EXPECT_TRUE(HostName::IsIpAddress("[::1]"));
  EXPECT_FALSE(HostName::IsIpAddress("::1"));
  EXPECT_FALSE(HostName::IsIpAddress("a.b.c"));
  EXPECT_TRUE(HostName::IsHostIPv6Address("::1"));
  EXPECT_EQ(HostName::PortSeparatorOrHostEnd("[::1]:80"), 5);
  EXPECT_EQ(HostName::PortSeparatorOrHostEnd("fe80::1"), 7);

  char out[32];
  EXPECT_STREQ(HostName::FullyQualifyHostnameIfNecessary("h", "me.corp.com",
                                                         out, sizeof(out)),
               "h.corp.com");
  const char* host = "h.x";
  EXPECT_EQ(HostName::FullyQualifyHostnameIfNecessary(host, "me.corp.com",
                                                      out, sizeof(out)),
            host);
  host = "h";
  EXPECT_EQ(HostName::FullyQualifyHostnameIfNecessary(host, "1.2.3.4", out,
                                                      sizeof(out)),
            host);
  EXPECT_EQ(HostName::FullyQualifyHostnameIfNecessary(host, "me.corp.com",
                                                      out, 10),
            host);
}

TEST(HostNameTest, HostileTextGivesNoneAnswers) {
  const std::string nul("a\0b.c\0", 6);
  const std::string high("\x80\xff.\xc3\xa9", 5);
  std::string many_labels;
  for (int i = 0; i < 300; ++i) many_labels += "a.";
  many_labels += "com";
  const std::string dots(50, '.');
  for (const std::string& text : {nul, high, many_labels, dots}) {
    for (int version : {5, 7, 21}) {
      const int tld = HostName::TLDStartWithOptions(text, OptionsOfVersion(version));
      EXPECT_GE(tld, 0);
      EXPECT_LE(tld, static_cast<int>(text.size()));
    }
    HostName::DomainName(text);
    HostName::OrganizationName(text);
    HostName::NComponentSuffix(text, 3);
    HostName::Reverse(text);
    HostName::IsProbably2LD(text);
    EXPECT_FALSE(HostName::IsLegalRFC2396HostName(text) && text != many_labels);
  }
  EXPECT_EQ(HostName::TLDStart(dots), 50);
  EXPECT_EQ(HostName::NComponentSuffix(dots, 1), "");
}

}  // namespace
