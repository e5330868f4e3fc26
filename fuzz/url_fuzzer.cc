// URL text from untrusted bytes: the parse (text constructor, or a
// reference resolved against a fixed base) and the assembly never crash,
// every component stays inside its NUL-terminated buffer, the assembled
// text fits its computed size, and the assembled text of a valid URL
// parses again to a valid URL (unless it is a bare host without a scheme,
// or a reference that is invalid as text alone, or a host of 256 bytes or
// more that the second reading allowed).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "absl/log/check.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_input.h"
#include "webutil/url/url.h"

namespace {

void CheckTerminated(const char* data, size_t size) {
  CHECK(data != nullptr);
  CHECK(data[size] == '\0') << size;
}

void CheckComponents(URL& url) {
  CheckTerminated(url.protocol(), url.protocol_size());
  CheckTerminated(url.login(), url.login_size());
  CheckTerminated(url.host(), url.host_size());
  CheckTerminated(url.path(), url.path_size());
  CheckTerminated(url.params(), url.params_size());
  CheckTerminated(url.query(), url.query_size());
  CheckTerminated(url.fragment(), url.fragment_size());
  for (const webutil_url::Buffer* buffer :
       {&url.authority_buf(), &url.scheme_spec()}) {
    CHECK(buffer->size < buffer->capacity);
    CheckTerminated(buffer->data, buffer->size);
  }

  const size_t limit = url.ComputeAssembleSize();
  const absl::string_view assembled = url.AssembleStringPiece();
  CHECK(assembled.size() < limit) << assembled.size() << " " << limit;
  CheckTerminated(assembled.data(), assembled.size());
  CHECK(url.AssembleString() == assembled);
  url.Fingerprint();
  url.HostPort();
  url.PathParamsQueryString();
  for (const char* segment : url.PathComponents()) CHECK(segment != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput in(data, size);
  const uint8_t mode = in.Byte();
  UrlOptions options = UrlOptions::FromFlags();
  options.preserve_escapedness = mode & 1;
  options.keep_invalid_host = mode & 2;
  options.use_new_host_char_map = !(mode & 4);
  options.new_path_query_escape = !(mode & 8);
  options.brovel_compat_path_query_escape = mode & 16;
  options.fragment_char_map_version = (mode >> 5) & 1;
  const bool relative = mode & 64;
  const std::string text(in.TakeRest());

  static const URL* const base = new URL("http://u@a.example:81/b/c;p?q#f");
  URL url = relative ? URL(*base, text, options) : URL(text, options);
  CheckComponents(url);

  // A host without a scheme or "//" assembles bare ("h:80/x"), and such
  // text can read as a scheme ("-1a:80/x"): that form does not round-trip.
  const bool bare_host = url.protocol_size() == 0 &&
                         !url.is_scheme_relative() && url.host_size() != 0;
  // Against a base, a reference with a scheme and no "//" keeps the rest as
  // its path ("rtmp::x"); alone, that text is read for a host and may be
  // invalid. The round trip is promised for references valid by themselves.
  const bool valid_alone = !relative || URL(text, options).is_valid();
  if (url.is_valid() && !bare_host && valid_alone) {
    const std::string assembled = url.AssembleString();
    URL again(assembled, options);
    // Only a host read in one pass is refused at 256 bytes; one that needed
    // the second reading (a login, an escape, IDNA) may be longer, and its
    // canonical text may then read in one pass and lose the whole netloc.
    const bool long_host_refused = url.host_size() >= 256 &&
                                   again.protocol_size() == 0 &&
                                   again.host_size() == 0;
    CHECK(again.is_valid() || long_host_refused)
        << "'" << assembled << "' from '" << text << "'";
    CheckComponents(again);
  }

  URL copy(url);
  copy.CanonicalizePath();
  copy.NormalizePath(true);
  std::string verified;
  copy.LightlyCanonicalizeAndVerify(mode & 128);
  copy.AssembleWithLimits(&verified);
  CheckComponents(copy);
  return 0;
}
