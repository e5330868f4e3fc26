// Web-page text and typed numbers from untrusted bytes: every HtmlUtils
// function and the prefixed-number parsers and printers. Buffers are exact
// size, so a sanitizer sees any access outside them; results must lie
// inside the ranges given, stripped text must fit its buffer, cleaned text
// must be valid UTF-8 with single blanks, and printed numbers must read
// back.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/strings/match.h"
#include "absl/strings/string_view.h"
#include "strings/si_prefix.h"
#include "util/utf8/internal/unilib.h"
#include "webutil/html/htmlutils.h"

namespace {

namespace si = VANTRx_strings::si_prefix;

// An exact-size heap copy, with a NUL after the bytes when asked.
std::unique_ptr<char[]> Copy(const uint8_t* data, size_t size, bool nul) {
  std::unique_ptr<char[]> bytes(new char[size + (nul ? 1 : 0)]);
  if (size > 0) std::memcpy(bytes.get(), data, size);
  if (nul) bytes[size] = '\0';
  return bytes;
}

void CheckPrefixedNumbers(absl::string_view text, const char* c_text,
                          const uint8_t* data, size_t size) {
  const absl::optional<si::PrefixedNumber> consumed = si::Consume(text);
  if (consumed.has_value()) {
    CHECK(consumed->rest.data() >= text.data() &&
          consumed->rest.data() + consumed->rest.size() ==
              text.data() + text.size());
    CHECK(consumed->exponent >= -8 && consumed->exponent <= 8);
  }
  const absl::optional<si::PrefixedNumber> parsed = si::Parse(text);
  CHECK_EQ(parsed.has_value(), consumed.has_value() && consumed->rest.empty());

  const size_t c_len = std::strlen(c_text);
  for (auto parse : {&si::ParseDecimalDouble, &si::ParseBinaryDouble,
                     &si::ParseDouble}) {
    const char* end = nullptr;
    parse(c_text, &end);
    CHECK(end >= c_text && end <= c_text + c_len);
  }
  for (auto parse : {&si::ParseOptionalDecimalDouble,
                     &si::ParseOptionalBinaryDouble,
                     &si::ParseOptionalDouble}) {
    std::string unit;
    if (parse(text, &unit).has_value()) {
      CHECK(absl::EndsWith(text, unit));
    }
  }
  si::LessThan(std::string(text.substr(0, text.size() / 2)),
               std::string(text.substr(text.size() / 2)));

  if (size >= 17) {
    double value;
    double min_mantissa;
    std::memcpy(&value, data + 1, sizeof(value));
    std::memcpy(&min_mantissa, data + 9, sizeof(min_mantissa));
    const int precision = data[0] % 8;
    si::ToDecimalStringFullySpecified(value, min_mantissa, precision);
    si::ToBinaryStringFullySpecified(value, min_mantissa, precision);
    si::ToIECBinaryStringFullySpecified(value, min_mantissa, precision);
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-24 && magnitude <= 1e24) {
      // Prefixed numbers read back to what was printed.
      const std::string printed = si::ToDecimalStringFullySpecified(value, 1, 7);
      const char* end = nullptr;
      const double read = si::ParseDouble(printed.c_str(), &end);
      CHECK(*end == '\0') << printed;
      CHECK(std::fabs(read - value) <= 1e-6 * magnitude)
          << printed << " " << value;
    }
    int32_t exponent;
    std::memcpy(&exponent, data + 1, sizeof(exponent));
    si::ExponentToPrefix(exponent, data[0] & 1);
    si::ExponentToMultiplier(exponent, data[0] & 2);
  }
}

void CheckStripping(const char* src, int srcn, const uint8_t* data,
                    size_t size) {
  // A destination of 0 to srcn + 1 bytes.
  const int dstn = size == 0 ? 0 : static_cast<int>(data[0] * (size + 2) / 256);
  std::unique_ptr<char[]> dst(new char[dstn]);
  const int64_t written = HtmlUtils::ApproximateRemoveHtmlTags(
      src, srcn, dst.get(), dstn);
  CHECK(written >= 0 && written <= srcn);
  if (dstn > 0) {
    CHECK(written < dstn);
    CHECK_EQ(dst[written], '\0');
  }
  // In place, into at most the source's own bytes.
  std::unique_ptr<char[]> in_place = Copy(data, size, false);
  const int in_place_n = std::min(dstn, srcn);
  CHECK(HtmlUtils::ApproximateRemoveHtmlTags(in_place.get(), srcn,
                                             in_place.get(), in_place_n) <=
        in_place_n);

  const absl::string_view text(src, srcn);
  const std::string stripped = HtmlUtils::ApproximateRemoveHtmlTags(text);
  CHECK_LE(stripped.size(), text.size());
  const std::string exact = HtmlUtils::RemoveHtmlTags(text);
  CHECK_LE(exact.size(), text.size());

  const std::string clean = HtmlUtils::ApproximateCleanText(text);
  CHECK(UniLib::IsStructurallyValid(clean));
  CHECK(clean.empty() || (clean.front() != ' ' && clean.back() != ' '));
  CHECK(clean.find("  ") == std::string::npos);
}

void CheckSkipping(const char* begin, const char* end) {
  int tags = 0;
  for (const char* p = begin; p < end && tags < 16; ++p) {
    if (*p != '<' && p != begin) continue;
    ++tags;
    const char* after = HtmlUtils::SkipPastTag(p, end);
    CHECK(after >= p && after <= end);
    for (bool case_sensitive : {false, true}) {
      for (auto skip : {&HtmlUtils::SkipToScriptEndTag,
                        &HtmlUtils::SkipToStyleEndTag}) {
        const char* found = skip(p, end, case_sensitive);
        CHECK(found >= p && found <= end);
        CHECK(found == end || *found == '<');
      }
    }
  }
}

void CheckNames(const char* begin, const char* end, uint8_t options) {
  const bool strict = options & 4;
  const bool valid = HtmlUtils::IsValidUrl(begin, end, strict);
  const bool absolute = HtmlUtils::IsValidAbsoluteUrl(begin, end, strict);
  const bool valid_8bit = HtmlUtils::IsValid8BitUrl(begin, end, strict);
  const bool absolute_8bit =
      HtmlUtils::IsValid8BitAbsoluteUrl(begin, end, strict);
  CHECK(!absolute || valid);
  CHECK(!absolute_8bit || valid_8bit);
  CHECK(!valid || valid_8bit);
  HtmlUtils::IsGoodUrl(begin, end, strict);

  const int len = static_cast<int>(end - begin);
  HtmlUtils::IsValidDNSName(begin, len, strict, options & 8);
  HtmlUtils::IsValidWINSName(begin, len);
  HtmlUtils::IsLegalHostname(begin, len, options & 8);
  const absl::string_view text(begin, len);
  HtmlUtils::IsValidTLD(text, options & 8);
  HtmlUtils::IsValidInternationalizedCCTLD(begin, end);
  for (size_t n = 0; n <= std::min<size_t>(text.size(), 2); ++n) {
    // Views of 0, 1 and 2 bytes in their own exact buffers.
    std::unique_ptr<char[]> code(new char[n]);
    if (n > 0) std::memcpy(code.get(), begin, n);
    const absl::string_view view(code.get(), n);
    const char entry = HtmlUtils::LookupCCTLD(view);
    CHECK(n == 2 || entry == 0);
    CHECK_EQ(HtmlUtils::IsValidCCTLD(view), entry != 0 && entry != ' ');
    HtmlUtils::IsPopularSinglePartCCTLD(view);
  }

  const char* url = nullptr;
  int url_len = -1;
  const char* next = nullptr;
  if (HtmlUtils::ParseLinkFromText(begin, end, &url, &url_len, &next)) {
    CHECK(url > begin && url_len >= 0 && url + url_len < next && next <= end);
  } else {
    CHECK(url == nullptr && url_len == 0 && next == end);
  }
  HtmlUtils::IsMeaningfulTitle(begin, len);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  const uint8_t options = size == 0 ? 0 : data[0];
  absl::SetFlag(&FLAGS_validate_tld, !(options & 16));
  absl::SetFlag(&FLAGS_allow_wins_names_in_url, options & 32);

  std::unique_ptr<char[]> bytes = Copy(data, size, false);
  std::unique_ptr<char[]> c_text = Copy(data, size, true);
  const int len = static_cast<int>(size);
  const absl::string_view text(bytes.get(), size);

  CheckPrefixedNumbers(text, c_text.get(), data, size);
  CheckStripping(bytes.get(), len, data, size);
  CheckSkipping(bytes.get(), bytes.get() + size);
  CheckNames(bytes.get(), bytes.get() + size, options);

  const int font_size = HtmlUtils::ParseHtmlFontSize(c_text.get());
  CHECK(font_size >= 1 && font_size <= 7);
  std::string out;
  static constexpr int kBases[] = {0, 1000, 1024, 7};
  const int base = kBases[options % 4];
  uint64_t number = 0;
  if (size > 0) std::memcpy(&number, data, std::min(size, sizeof(number)));
  HtmlUtils::HumanizeUint64(number, base, c_text.get(), &out);
  double value = 0;
  if (size > 0) std::memcpy(&value, data, std::min(size, sizeof(value)));
  HtmlUtils::HumanizeDouble(value, base, c_text.get(), &out);
  return 0;
}
