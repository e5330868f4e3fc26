#include "webutil/html/htmlutils.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "absl/container/flat_hash_set.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/ascii.h"
#include "absl/strings/escaping.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/strings/strip.h"
#include "strings/memutil.h"
#include "strings/si_prefix.h"
#include "strings/strtoint.h"
#include "strings/util.h"
#include "util/utf8/internal/unicodeprops.h"
#include "util/utf8/internal/unilib.h"
#include "webutil/html/escape.h"
#include "webutil/html/tagutils.h"
#include "webutil/url/idn.h"
#include "webutil/url/tld.h"

ABSL_FLAG(bool, validate_tld, true,
          "The last label of a host name must be a known top-level domain.");
ABSL_FLAG(bool, allow_wins_names_in_url, false,
          "Accept a single-label Windows network name as a URL host.");

// Rows by first letter, columns by second: ' ' no country code, lower case
// a country code, upper case one where names are registered directly at
// the second level.
const char HtmlUtils::valid_cctlds_[26][27] = {
    "  cdefg i  lmno qrsTu wx z",  // a
    "ab dEfghij  mno  rst vw yz",  // b
    "A cd fgHi klmno  r  uvwxyz",  // c
    "    E    jK m o          z",  // d
    "  c e gh         rStu     ",  // e
    "        Ijk m o  R        ",  // f
    "ab defghi  lmn pqrstu w y ",  // g
    "          k mn   r tu     ",  // h
    "   de      lmno qrsT      ",  // i
    "    e       m oP          ",  // j
    "    e ghi   mn p r    w yz",  // k
    "abc     i k      rstuv  y ",  // l
    "a cde gh  klmnopqrstuvwxyz",  // m
    "a c efg i  L  op r  u    z",  // n
    "            m             ",  // o
    "a   efgh  klmn   rst  w y ",  // p
    "a                         ",  // q
    "    e         o   s u w   ",  // r
    "abcdE ghijklmno  r tuv xyz",  // s
    "  cd fgh jklmnop r t vw  z",  // t
    "a     g   k m     s     yz",  // u
    "a c e g i    n      u     ",  // v
    "     f            s       ",  // w
    "                          ",  // x
    "    e              tu     ",  // y
    "a           m         w   ",  // z
};

namespace {

using VANTRx_strings::int_memmatch;
using VANTRx_strings::memcasecmp;

struct UrlScheme {
  absl::string_view prefix;
  bool opaque;  // only a non-empty host is required
};
constexpr UrlScheme kUrlSchemes[] = {
    {"http://", false},       {"https://", false},  {"ftp://", false},
    {"tarsier-app://", true}, {"ios-app://", true},
};

#define FFFD "\xEF\xBF\xBD"
#define IDEOGRAPHIC_SPACE "\xE3\x80\x80"
// Compared with the lower-cased title. One entry is listed twice.
constexpr const char* kUninformativeTitles[] = {
    "untitled",
    "untitled page",
    "untitled document",
    "no title",
    "index",
    "index.html",
    "index.htm",
    "home",
    "home page",
    "main",
    "top",
    "under construction",
    "default",
    "404 not found",
    "domain available!",
    "redirecting...",
    "powerpoint presentation",
    "microsoft powerpoint - presentation.ppt",
    "netscape enterprise server home page",
    "please update your bookmarks",
    "error page",
    "blank",
    "neue internetpr&auml;senz",
    "unbenanntes dokument",
    "impressum",
    "homepage",
    "start",
    "startseite",
    "inhalt",
    "inhaltsverzeichnis",
    "willkommen",
    "nuova pagina",
    "documento senza titolo",
    "indice",
    "titolo pagina",
    "errore",
    "sito in costruzione",
    "sans titre",
    "document sans-titre",
    "document sans titre",
    "document sans nom",
    "titre de page",
    "accueil",
    "contact",
    "page d'accueil",
    "documento sin t&iacute;tulo",
    "error",
    "documento sin título",
    "documento sem t&iacute;tulo",
    "documento sin t&iacute;tulo",
    "principal",
    "nieuwe pagina 1",
    "documento sin t\xED"
    "tulo",  // ISO 8859-1
    "&nbsp;",
    "1",
    "2",
    "3",
    "4",
    "5",
    "无标题文档",
    "首页",
    "主页",
    "动网博客-首页",
    "动网博客-博客用户索引",
    "动网博客-书签",
    "动网博客-相册",
    "动网博客-交易",
    "动网博客-收藏",
    "动网博客-提示信息",
    "动网博客-博客话题分类",
    "动网博客-文章",
    "powerpoint 演示文稿",
    "网站正在建设中",
    "首頁",
    "主頁",
    "無標題文件",
    "沒有標題",
    "標題",
    "無標題文檔",
    "未命名文件",
    "powerpoint 簡報",
    "無投影片標題",
    "一",
    "一、",
    "無題ドキュメント",
    "-- " FFFD FFFD FFFD FFFD FFFD " --",
    IDEOGRAPHIC_SPACE,
    IDEOGRAPHIC_SPACE IDEOGRAPHIC_SPACE,
    IDEOGRAPHIC_SPACE IDEOGRAPHIC_SPACE IDEOGRAPHIC_SPACE,
    FFFD FFFD,
};
#undef FFFD
#undef IDEOGRAPHIC_SPACE

// A title of such a prefix and at most 3 more bytes ("New Page 12").
constexpr absl::string_view kUninformativeTitlePrefixes[] = {
    "page",          "slide",        "new page",
    "willkommen bei adobe golive",   "neue seite",
    "nuova pagina",  "mise en page", "nouvelle page",
    "pagina nueva",  "nova pagina",  "nova página",
    "welcome to adobe golive",       "幻灯片",
    "新建网页",      "新增網頁",     "新網頁",
    "投影片",
};

// A quoted string right after one of these is a tracked event, no link.
constexpr absl::string_view kTrackingCallOpenings[] = {
    "pellixTracker(", "_trackPageview(", "_trackEvent("};

// Script and style end tags are read from at most this many bytes.
constexpr int kMaxEndTagBytes = 50;

const absl::flat_hash_set<absl::string_view>& UninformativeTitles() {
  static const auto* const titles = new absl::flat_hash_set<absl::string_view>(
      std::begin(kUninformativeTitles), std::end(kUninformativeTitles));
  return *titles;
}

int ClampToInt(ptrdiff_t n) {
  return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

bool IsAsciiSpace(char c) {
  return absl::ascii_isspace(static_cast<unsigned char>(c));
}

bool EqualsIgnoreCase(const char* p, int len, absl::string_view word) {
  return len == static_cast<int>(word.size()) &&
         memcasecmp(p, word.data(), word.size()) == 0;
}

// The tag reader on [p, p + len): the position after the tag or null, and
// the tag's name.
const char* ReadTagAt(const char* p, ptrdiff_t len, absl::string_view* name) {
  HtmlTag::PerDocState state;
  const char* tag_name = nullptr;
  int tag_name_len = 0;
  const char* after = HtmlTag::ReadToEndOfTagInternal(
      p, ClampToInt(len), &tag_name, &tag_name_len, &state);
  *name = after == nullptr ? absl::string_view()
                           : absl::string_view(tag_name, tag_name_len);
  return after;
}

// Whether a closing tag with this name (with its "/") starts at p.
bool IsEndTagAt(const char* p, const char* end, absl::string_view tag_name,
                bool case_sensitive) {
  absl::string_view name;
  if (ReadTagAt(p, std::min<ptrdiff_t>(end - p, kMaxEndTagBytes), &name) ==
      nullptr) {
    return false;
  }
  return case_sensitive ? name == tag_name
                        : EqualsIgnoreCase(name.data(), name.size(), tag_name);
}

bool AllBytesIn(const char* p, int len, const char* accepted) {
  return VANTRx_strings::memspn(p, len, accepted) == static_cast<size_t>(len);
}

// Up to 15 bytes of digits and 3 dots, the last label non-empty.
bool IsDottedQuad(const char* name, int len, absl::string_view last_label) {
  return len <= 15 && !last_label.empty() &&
         AllBytesIn(last_label.data(), last_label.size(), "0123456789-") &&
         std::count(name, name + len, '.') == 3 &&
         AllBytesIn(name, len, "0123456789.");
}

// Whether the text before the opening quote ends with a tracking call.
bool FollowsTrackingCall(const char* start, const char* quote) {
  const absl::string_view before(start, quote - start);
  for (absl::string_view opening : kTrackingCallOpenings) {
    if (absl::EndsWith(before, opening)) return true;
  }
  return false;
}

}  // namespace

int64_t HtmlUtils::ApproximateRemoveHtmlTags(const char* src, int srcn,
                                             char* dst, int dstn) {
  CHECK(dst != nullptr) << "dst";
  CHECK_GE(srcn, 0) << "Negative input size";
  CHECK_GE(dstn, 0) << "Negative destination buffer size";
  if (dstn == 0) return 0;
  const char* readpos = src;
  const char* const srcend = src + srcn;
  char* writepos = dst;
  char* const dstend = dst + dstn - 1;  // kept for the NUL
  bool removed_tag = false;
  while (writepos < dstend && readpos < srcend) {
    const char* open = static_cast<const char*>(
        std::memchr(readpos, '<', srcend - readpos));
    if (open == nullptr) break;
    const char* close = static_cast<const char*>(
        std::memchr(open + 1, '>', srcend - open - 1));
    if (close == nullptr) break;
    CHECK(*open == '<');
    const ptrdiff_t text_len = open - readpos;
    if (text_len > dstend - writepos) {
      std::memmove(writepos, readpos, dstend - writepos);
      *dstend = '\0';
      return dstn - 1;
    }
    std::memmove(writepos, readpos, text_len);
    writepos += text_len;
    readpos = close + 1;
    removed_tag = true;
    CHECK(readpos <= srcend);
    CHECK(writepos <= dstend);
  }
  if (!removed_tag && dst == src) return std::min(dstn, srcn);
  const ptrdiff_t rest_len = std::min(srcend - readpos, dstend - writepos);
  if (rest_len > 0) std::memmove(writepos, readpos, rest_len);
  writepos += rest_len;
  *writepos = '\0';
  return writepos - dst;
}

std::string HtmlUtils::ApproximateRemoveHtmlTags(absl::string_view text) {
  if (text.empty()) return std::string();
  const int srcn = ClampToInt(text.size());
  // In 64 bits: srcn + 1 overflows an int at INT_MAX.
  const int64_t dstn = static_cast<int64_t>(srcn) + 1;
  std::unique_ptr<char[]> buffer(new char[dstn]);
  const int64_t written = ApproximateRemoveHtmlTags(
      text.data(), srcn, buffer.get(), ClampToInt(dstn));
  return std::string(buffer.get(), written);
}

void HtmlUtils::ApproximateCleanText(const char* src, int srcn,
                                     std::string* out) {
  CHECK_GE(srcn, 0) << "Negative input size";
  out->clear();
  // Room for the whole text and its NUL, so nothing is cut; 64 bits since
  // srcn + 4 overflows an int near INT_MAX.
  const int64_t buffer_size = static_cast<int64_t>(srcn) + 4;
  std::unique_ptr<char[]> buffer(new char[buffer_size]);
  const int64_t stripped = ApproximateRemoveHtmlTags(
      src, srcn, buffer.get(), ClampToInt(buffer_size));
  std::string decoded;
  webutil::html::UnescapeString(buffer.get(), static_cast<int>(stripped),
                                &decoded);

  bool in_space_run = false;
  const char* p = decoded.data();
  const char* const end = p + decoded.size();
  while (p < end && *p != '\0') {
    static constexpr int kLengthByHighNibble[16] = {1, 1, 1, 1, 1, 1, 1, 1,
                                                    1, 1, 1, 1, 2, 2, 3, 4};
    const int len = kLengthByHighNibble[static_cast<uint8_t>(*p) >> 4];
    // A character cut by the end of the text is as invalid as a malformed
    // one: the walk ends and the text before it stays.
    if (len > end - p || !UniLib::IsStructurallyValid(p, len)) {
      VLOG(1) << "Invalid character "
              << absl::CHexEscape(absl::string_view(
                     p, std::min<ptrdiff_t>(len, end - p)));
      break;
    }
    if (UnicodeProps::IsUTF8Whitespace(absl::string_view(p, len))) {
      in_space_run = true;
    } else {
      if (in_space_run && !out->empty()) out->push_back(' ');
      in_space_run = false;
      out->append(p, len);
    }
    p += len;
  }
}

std::string HtmlUtils::ApproximateCleanText(absl::string_view text) {
  std::string out;
  ApproximateCleanText(text.data(), ClampToInt(text.size()), &out);
  return out;
}

std::string HtmlUtils::RemoveHtmlTags(absl::string_view text) {
  std::string out;
  out.reserve(text.size());
  HtmlTag::PerDocState state;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* open =
        static_cast<const char*>(std::memchr(p, '<', end - p));
    if (open == nullptr) break;
    out.append(p, open - p);
    const char* after = HtmlTag::ReadToEndOfTagInternal(
        open, ClampToInt(end - open), nullptr, nullptr, &state);
    if (after != nullptr) {
      p = after;
    } else {
      out.push_back('<');
      p = open + 1;
    }
  }
  out.append(p, end - p);
  return out;
}

bool HtmlUtils::IsMeaningfulTitle(const char* title, int len) {
  if (title == nullptr || len <= 0) return false;
  // The case mapping would blank out bytes that are not UTF-8; other titles
  // (ISO 8859-1 ones) are lower-cased in ASCII so that they keep their bytes.
  const std::string lowered =
      UniLib::IsStructurallyValid(title, len)
          ? UniLib::ToLower(title, len)
          : absl::AsciiStrToLower(absl::string_view(title, len));
  const absl::string_view trimmed = absl::StripAsciiWhitespace(lowered);
  if (trimmed.empty()) return false;
  if (UninformativeTitles().contains(trimmed)) return false;
  for (absl::string_view prefix : kUninformativeTitlePrefixes) {
    if (trimmed.size() >= prefix.size() &&
        trimmed.size() <= prefix.size() + 3 &&
        absl::StartsWithIgnoreCase(trimmed, prefix)) {
      return false;
    }
  }
  return true;
}

const char* HtmlUtils::SkipPastTag(const char* p, const char* end) {
  if (p >= end || *p != '<') return p;
  absl::string_view name;
  const char* after = ReadTagAt(p, end - p, &name);
  if (after == nullptr) return p + 1;
  if (name == "style") return SkipToStyleEndTag(after, end, false);
  if (name == "script") return SkipToScriptEndTag(after, end, false);
  return after;
}

const char* HtmlUtils::SkipToStyleEndTag(const char* p, const char* end,
                                         bool case_sensitive) {
  static constexpr absl::string_view kStyleEnd = "</style";
  while (p < end) {
    const char* hit =
        case_sensitive
            ? int_memmatch<true>(p, end - p, kStyleEnd.data(), kStyleEnd.size())
            : int_memmatch<false>(p, end - p, kStyleEnd.data(),
                                  kStyleEnd.size());
    if (hit == nullptr) break;
    if (IsEndTagAt(hit, end, "/style", case_sensitive)) return hit;
    p = hit + kStyleEnd.size();
  }
  return end;
}

const char* HtmlUtils::SkipToScriptEndTag(const char* p, const char* end,
                                          bool case_sensitive) {
  bool in_comment = false;
  while (p < end) {
    const char* open = nullptr;
    if (!in_comment) {
      open = static_cast<const char*>(std::memchr(p, '<', end - p));
      if (open == nullptr) return end;
    } else {
      // In a comment only a "<" at the start of a line (before any quote,
      // slash or dash on it) is looked at.
      bool after_line_break = false;
      for (; p < end; ++p) {
        const char c = *p;
        if (c == '\n' || c == '\r') {
          after_line_break = true;
        } else if (c == '-') {
          if (end - p >= 3 && p[1] == '-' && p[2] == '>') break;
          after_line_break = false;
        } else if (after_line_break) {
          if (c == '"' || c == '\'' || c == '/') {
            after_line_break = false;
          } else if (c == '<') {
            open = p;
            break;
          }
        }
      }
      if (p == end) return end;
      if (open == nullptr) {  // "-->"
        in_comment = false;
        p += 3;
        continue;
      }
    }
    const ptrdiff_t following = end - open - 1;
    if (following >= 7 && memcasecmp(open + 1, "/script", 7) == 0) {
      if (IsEndTagAt(open, end, "/script", case_sensitive)) return open;
      p = open + 8;
    } else if (!in_comment && following >= 3 &&
               std::memcmp(open + 1, "!--", 3) == 0) {
      in_comment = true;
      p = open + 4;
    } else {
      p = open + 1;
    }
  }
  return end;
}

bool HtmlUtils::IsValidUrl(const char* start, const char* end,
                           bool strict_two_part) {
  return IsValidUrlImpl(start, end, strict_two_part, false, false);
}

bool HtmlUtils::IsValidAbsoluteUrl(const char* start, const char* end,
                                   bool strict_two_part) {
  return IsValidUrlImpl(start, end, strict_two_part, false, true);
}

bool HtmlUtils::IsValid8BitUrl(const char* start, const char* end,
                               bool strict_two_part) {
  return IsValidUrlImpl(start, end, strict_two_part, true, false);
}

bool HtmlUtils::IsValid8BitAbsoluteUrl(const char* start, const char* end,
                                       bool strict_two_part) {
  return IsValidUrlImpl(start, end, strict_two_part, true, true);
}

bool HtmlUtils::IsValidUrlImpl(const char* start, const char* end,
                               bool strict_two_part, bool eight_bit,
                               bool absolute) {
  if (start == nullptr || end <= start) return false;
  absl::string_view url =
      absl::StripLeadingAsciiWhitespace(absl::string_view(start, end - start));
  bool has_scheme = false;
  bool opaque = false;
  for (const UrlScheme& scheme : kUrlSchemes) {
    if (absl::StartsWithIgnoreCase(url, scheme.prefix)) {
      url.remove_prefix(scheme.prefix.size());
      has_scheme = true;
      opaque = scheme.opaque;
      break;
    }
  }
  if (!has_scheme && absolute) return false;
  absl::ConsumePrefix(&url, "//");
  url = absl::StripTrailingAsciiWhitespace(url);
  if (url.size() < 4 || url.find(' ') != absl::string_view::npos) {
    return false;
  }
  absl::string_view host_part = url.substr(0, url.find('/'));
  host_part = host_part.substr(0, host_part.find('?'));

  if (!host_part.empty() && host_part[0] == '[') {
    const size_t close = host_part.find(']');
    if (close == absl::string_view::npos) return false;
    const absl::string_view address = host_part.substr(1, close - 1);
    const auto colons = std::count(address.begin(), address.end(), ':');
    return !address.empty() && colons >= 2 && colons <= 8 &&
           AllBytesIn(address.data(), address.size(),
                      "0123456789abcdefABCDEF:.");
  }
  const absl::string_view host = host_part.substr(0, host_part.find(':'));
  if (opaque) return !host.empty();
  const int host_len = static_cast<int>(host.size());
  return IsValidDNSName(host.data(), host_len, strict_two_part && !has_scheme,
                        eight_bit) ||
         (absl::GetFlag(FLAGS_allow_wins_names_in_url) &&
          IsValidWINSName(host.data(), host_len));
}

bool HtmlUtils::IsValidDNSName(const char* name, int len,
                               bool strict_two_part, bool eight_bit) {
  if (name == nullptr || len <= 0 || name[0] == '.') return false;
  const absl::string_view text(name, len);
  const size_t last_dot = text.rfind('.');
  if (last_dot == absl::string_view::npos) return false;
  const absl::string_view top_label = text.substr(last_dot + 1);
  const bool validate_tld = absl::GetFlag(FLAGS_validate_tld);

  bool check_tld = validate_tld;
  if (top_label.size() == 2) {
    if (strict_two_part && last_dot == text.find('.') &&
        !IsPopularSinglePartCCTLD(top_label)) {
      return false;
    }
    if (absl::ascii_isalpha(static_cast<unsigned char>(top_label[0])) &&
        absl::ascii_isalpha(static_cast<unsigned char>(top_label[1]))) {
      check_tld = false;
    }
  }
  if (check_tld && !IsDottedQuad(name, len, top_label)) {
    const absl::string_view dot_and_label = text.substr(last_dot);
    if (!IsValidTLD(top_label, eight_bit) &&
        !absl::EqualsIgnoreCase(dot_and_label, ".nato") &&
        !absl::EqualsIgnoreCase(dot_and_label, ".nsa") &&
        !IsValidInternationalizedCCTLD(dot_and_label.data(),
                                       text.data() + text.size())) {
      return false;
    }
  }
  if (absl::StrContains(text, "..") || !IsLegalHostname(name, len, eight_bit)) {
    return false;
  }
  if (top_label.size() != 2) return true;
  return IsDottedQuad(name, len, top_label) || IsValidCCTLD(top_label);
}

bool HtmlUtils::IsValidWINSName(const char* name, int len) {
  if (name == nullptr || len <= 0) return false;
  return AllBytesIn(name, len,
                    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                    "0123456789-") &&
         !AllBytesIn(name, len, "0123456789");
}

bool HtmlUtils::IsLegalHostname(const char* name, int len, bool eight_bit) {
  for (int i = 0; i < len; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (!absl::ascii_isalnum(c) && c != '-' && c != '.' && c != '_' &&
        !(eight_bit && c >= 0x80)) {
      return false;
    }
  }
  return true;
}

bool HtmlUtils::IsValidTLD(absl::string_view tld, bool eight_bit) {
  std::string ascii;
  if (eight_bit &&
      !IsAscii(tld.data(), ClampToInt(tld.size())) &&
      webutil_url::ToASCII(tld, &ascii)) {
    return webutil_url::IsTLD(ascii);
  }
  return webutil_url::IsTLD(absl::AsciiStrToLower(tld));
}

bool HtmlUtils::IsValidInternationalizedCCTLD(const char* start,
                                              const char* end) {
  const ptrdiff_t len = end - start;
  return EqualsIgnoreCase(start, len, ".xn--mgbpl2fh") ||
         EqualsIgnoreCase(start, len, ".xn--mgbai9azgqp6j");
}

char HtmlUtils::LookupCCTLD(absl::string_view code) {
  if (code.size() < 2) return 0;
  const unsigned char first = absl::ascii_tolower(code[0]);
  const unsigned char second = absl::ascii_tolower(code[1]);
  if (first < 'a' || first > 'z' || second < 'a' || second > 'z') return 0;
  return valid_cctlds_[first - 'a'][second - 'a'];
}

bool HtmlUtils::IsValidCCTLD(absl::string_view code) {
  return absl::ascii_isalpha(static_cast<unsigned char>(LookupCCTLD(code)));
}

bool HtmlUtils::IsPopularSinglePartCCTLD(absl::string_view code) {
  return absl::ascii_isupper(static_cast<unsigned char>(LookupCCTLD(code)));
}

bool HtmlUtils::ParseLinkFromText(const char* start, const char* end,
                                  const char** url, int* url_len,
                                  const char** next) {
  enum State { kOutside, kAfterOpeningQuote, kInCandidate, kInSpace,
               kAfterBackslash };
  State state = kOutside;
  const char* opening = nullptr;
  const char* candidate = nullptr;

  // Tests the candidate [candidate, candidate_end) opened at `opening`;
  // `before_opening` is where the tracking-call rule looks back from.
  auto accept = [&](const char* candidate_end, const char* before_opening,
                    const char* after) {
    if (!IsGoodUrl(candidate, candidate_end, true) ||
        FollowsTrackingCall(start, before_opening)) {
      return false;
    }
    *url = opening + 1;
    *url_len = ClampToInt(candidate_end - (opening + 1));
    *next = after;
    return true;
  };

  for (const char* p = start; p < end; ++p) {
    const char c = *p;
    const bool quote = IsQuote(c);
    switch (state) {
      case kOutside:
        if (quote) {
          opening = p;
          state = kAfterOpeningQuote;
        }
        break;
      case kAfterOpeningQuote:
        if (quote || c == '\\') {
          opening = p;
        } else if (!IsAsciiSpace(c)) {
          candidate = p;
          state = kInCandidate;
        }
        break;
      case kInCandidate:
      case kInSpace:
        if (quote) {
          if (c != *opening || (opening > start && opening[-1] == '\\')) {
            opening = p;
            state = kAfterOpeningQuote;
          } else if (accept(p, opening, p + 1)) {
            return true;
          } else {
            state = kOutside;
          }
        } else if (c == '\\') {
          state = kAfterBackslash;
        } else if (IsAsciiSpace(c)) {
          state = kInSpace;
        } else if (state == kInSpace) {
          state = kOutside;
        }
        break;
      case kAfterBackslash:
        if (!quote) {
          state = kOutside;
        } else if (opening > start && *opening == c &&
                   opening[-1] == '\\') {
          // An escaped string: \'...\' ends before the backslash.
          if (accept(p - 1, opening - 1, p + 1)) return true;
          state = kOutside;
        } else {
          opening = p;
          state = kAfterOpeningQuote;
        }
        break;
    }
  }
  *url = nullptr;
  *url_len = 0;
  *next = end;
  return false;
}

bool HtmlUtils::IsGoodUrl(const char* start, const char* end,
                          bool strict_two_part) {
  if (start == nullptr || end <= start) return false;
  const absl::string_view url(start, end - start);
  if (absl::StartsWith(url, "/") || absl::StartsWith(url, "./") ||
      absl::StartsWith(url, "../")) {
    return true;
  }
  return IsValidUrlImpl(start, end, strict_two_part, false, true);
}

int HtmlUtils::ParseHtmlFontSize(const char* s) {
  if (s == nullptr) return 0;
  while (IsAsciiSpace(*s)) ++s;
  char* number_end = nullptr;
  const int32_t number = strto32_adapter(s, &number_end, 10);
  if (number_end == s) return 3;
  int size = number;
  if (*s == '+' || *s == '-') size = 3 + std::min(number, 4);
  return std::max(1, std::min(size, 7));
}

const char* HtmlUtils::HumanizeDouble(double value, int base,
                                      const char* suffix, std::string* out) {
  if (base == 0) {
    *out = absl::StrFormat("%f", value);
    return out->c_str();
  }
  namespace si = VANTRx_strings::si_prefix;
  std::string mantissa;
  int exponent = 0;
  si::ToExponentAndMantissa(
      value, 1.0, 1, base == 1000 ? si::kDecimalBase : si::kBinaryBase,
      &mantissa, &exponent);
  *out = absl::StrCat(mantissa, " ", si::ExponentToPrefix(exponent,
                                                          base == 1024),
                      suffix == nullptr ? "" : suffix);
  return out->c_str();
}

const char* HtmlUtils::HumanizeUint64(uint64_t value, int base,
                                      const char* suffix, std::string* out) {
  if (base == 0) {
    *out = absl::StrCat(value);  // every digit of the 64-bit value
    return out->c_str();
  }
  return HumanizeDouble(static_cast<double>(value), base, suffix, out);
}
