// Host names from untrusted bytes: the converters never crash, an ASCII
// form holds only ASCII bytes and converts again to itself, and a
// top-level domain found is a known one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "fuzz/fuzz_input.h"
#include "webutil/url/idn.h"
#include "webutil/url/tld.h"

namespace wu = webutil_url;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput in(data, size);
  const std::string host(in.TakeRest());

  std::string ascii = "unchanged";
  if (wu::ToASCII(host, &ascii)) {
    for (char c : ascii) CHECK(static_cast<unsigned char>(c) < 0x80) << ascii;
    std::string again;
    CHECK(wu::ToASCII(ascii, &again)) << ascii;
    CHECK(again == ascii) << ascii;
  } else {
    CHECK(ascii == "unchanged");
  }
  std::string unicode = "unchanged";
  if (!wu::ToUTF8(host, &unicode)) CHECK(unicode == "unchanged");

  const std::string tld = wu::ExtractTLD(host);
  if (!tld.empty()) CHECK(wu::IsTLD(tld)) << tld;
  wu::IsPunycodeHost(host.data(), static_cast<int>(host.size()));
  return 0;
}
