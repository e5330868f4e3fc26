// URL: text split into canonical components (protocol, login, host, port,
// path, params, query, fragment, or an opaque scheme-specific part) that
// stay until they are changed or reassembled; the protocol table that
// decides how a URL of each scheme is split; the escape/unescape core
// shared by every component and the static escape family built on it.
//
// The parse never fails outright: problems clear the valid flag, and the
// components hold what could be made of the text. All component text
// lives in the URL's own arena, so a parse or reinitialisation makes every
// pointer handed out before stale.
#ifndef WEBUTIL_URL_URL_H_
#define WEBUTIL_URL_URL_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"
#include "webutil/url/buffer.h"

namespace ztl {
class Charmap;
}  // namespace ztl

namespace webutil_url {
struct DomainOptions;
}  // namespace webutil_url

namespace webutil_url {

// How a URL of one scheme is split. `name` is NUL-terminated, null only for
// the record of unregistered schemes.
struct ProtocolFlags {
  uint16_t flags;
  uint16_t default_port;
  const char* name;
};

// Bits of ProtocolFlags::flags.
enum ProtocolFlagBits : uint16_t {
  kProtocolMarked = 0x0001,         // ftp, sftp, smb, telnet; nothing reads it
  kProtocolRelative = 0x0002,       // relative references resolve
  kProtocolAuthority = 0x0004,      // "//" introduces an authority
  kProtocolNetloc = 0x0008,         // the authority holds login, host, port
  kProtocolEmptyHost = 0x0010,      // an empty host is allowed
  kProtocolOpaque = 0x0020,         // all after "scheme:" is one part
  kProtocolParams = 0x0040,         // ';' starts the params
  kProtocolQuery = 0x0080,          // '?' starts the query
  kProtocolFragment = 0x0100,       // '#' starts the fragment
};

// The built-in records, in lookup order: 0 is http, 2 the empty name (no
// scheme), 29 the record of unregistered schemes.
constexpr int kNumProtocols = 30;
extern const ProtocolFlags protocol_flags[kNumProtocols];

// Form-style escaping: a space becomes "+", every other byte of
// kQuillon1Escape (controls, blank, " # $ % & ' + ; < = > ? @ [ \ ] ^ `
// { | }, DEL and bytes from 0x80) "%XY".
//
// Into out[0, out_size): false as soon as the next byte, escape or the
// final NUL does not fit (the output then holds the whole escapes written
// so far, NUL-terminated when there is room). On success `*written` (when
// not null) receives the length.
bool EscapeString(absl::string_view text, char* out, int out_size,
                  int* written);
// The text itself when nothing needs escaping. `out` may hold `text`.
void EscapeString(absl::string_view text, std::string* out);
std::string EscapeString(absl::string_view text);
// Whether the text holds a "+" or an escape "%XY".
bool IsEscapedQuery(absl::string_view text);
// Escapes "%XY" become their byte and "+" a space, but only when
// IsEscapedQuery; otherwise the text is kept as it is. `out` may hold
// `text`.
void UnescapeString(absl::string_view text, std::string* out);
std::string UnescapeString(absl::string_view text);

}  // namespace webutil_url

// Options of one URL. Constructors and re-parses without options read them
// from the command-line flags (UrlOptions::FromFlags).
struct UrlOptions {
  bool brovel_compat_path_query_escape = false;
  bool keep_empty_query_components = false;
  // An invalid host keeps its text instead of being cleared.
  bool keep_invalid_host = false;
  // Path, params, query and fragment are stored as read.
  bool preserve_escapedness = false;
  bool use_new_host_char_map = true;
  bool new_path_query_escape = true;
  int32_t fragment_char_map_version = 1;
  // How setters change the parsed flag.
  bool new_is_parsed = true;

  // The flag values; the three other options false.
  static UrlOptions FromFlags();
};

class URL {
 public:
  // Empty, valid, flag options.
  URL();
  // Parse, then HostifyIfNecessary (so "h.example/x" gets a host).
  explicit URL(absl::string_view text);
  URL(absl::string_view text, absl::string_view default_protocol);
  URL(absl::string_view text, const UrlOptions& options);
  URL(absl::string_view text, absl::string_view default_protocol,
      const UrlOptions& options);
  // `relative` resolved against `base` (ParseRelative).
  URL(const URL& base, absl::string_view relative);
  URL(const URL& base, absl::string_view relative, const UrlOptions& options);
  // Built by the setters; port 0 means the default port.
  URL(absl::string_view protocol, absl::string_view host, uint16_t port,
      absl::string_view path, absl::string_view params,
      absl::string_view query, absl::string_view fragment);
  // `host_port` is "host" or "host:port" (SetHostPort).
  URL(absl::string_view protocol, absl::string_view host_port,
      absl::string_view path);

  URL(const URL& other);
  URL& operator=(const URL& other);
  // A moved-from URL has no arena: it may only be destroyed, assigned or
  // re-initialised (InitURL, Parse, Clear).
  URL(URL&& other) noexcept;
  URL& operator=(URL&& other) noexcept;
  ~URL();

  // Re-initialise in place exactly as the matching constructor.
  void InitURL(absl::string_view text);
  void InitURL(absl::string_view text, absl::string_view default_protocol);
  void InitURL(absl::string_view text, const UrlOptions& options);
  void InitURL(absl::string_view text, absl::string_view default_protocol,
               const UrlOptions& options);
  void InitURL(const URL& base, absl::string_view relative);
  void InitURL(const URL& base, absl::string_view relative,
               const UrlOptions& options);
  void InitURL(absl::string_view protocol, absl::string_view host,
               uint16_t port, absl::string_view path, absl::string_view params,
               absl::string_view query, absl::string_view fragment);
  void InitURL(absl::string_view protocol, absl::string_view host_port,
               absl::string_view path);

  // Re-parses without HostifyIfNecessary; the caller reads is_valid().
  // `text` and `base` may be this URL's own.
  void Parse(absl::string_view text, absl::string_view default_protocol = "");
  void ParseWithOptions(absl::string_view text,
                        absl::string_view default_protocol,
                        const UrlOptions& options);
  void ParseRelative(const URL& base, absl::string_view text);
  void ParseRelativeWithOptions(const URL& base, absl::string_view text,
                                const UrlOptions& options);
  // A netloc at the start of a path that has no leading "/" becomes the
  // host (only for protocols with a netloc and while the host is empty).
  void HostifyIfNecessary();

  // Fresh arena, every component empty, valid, not parsed.
  void Init(const UrlOptions& options);
  void InitComponents(size_t size_hint, const UrlOptions& options);
  // Init with flag options, caches dropped.
  void Clear();
  void ClearComponents(size_t size_hint, const UrlOptions& options);
  void DeleteDeletables();
  void InitDeletables();
  void InitMinimal();

  // Components: NUL-terminated text and its length.
  const char* protocol() const { return protocol_.data; }
  size_t protocol_size() const { return protocol_.size; }
  absl::string_view protocol_piece() const { return Piece(protocol_); }
  const char* login() const { return login_.data; }
  size_t login_size() const { return login_.size; }
  absl::string_view login_piece() const { return Piece(login_); }
  const char* host() const { return host_.data; }
  size_t host_size() const { return host_.size; }
  absl::string_view host_piece() const { return Piece(host_); }
  const char* path() const { return path_.data; }
  size_t path_size() const { return path_.size; }
  absl::string_view path_piece() const { return Piece(path_); }
  const char* params() const { return params_.data; }
  size_t params_size() const { return params_.size; }
  absl::string_view params_piece() const { return Piece(params_); }
  const char* query() const { return query_.data; }
  size_t query_size() const { return query_.size; }
  absl::string_view query_piece() const { return Piece(query_); }
  const char* fragment() const { return fragment_.data; }
  size_t fragment_size() const { return fragment_.size; }
  absl::string_view fragment_piece() const { return Piece(fragment_); }
  const char* authority() const { return authority_.data; }
  size_t authority_size() const { return authority_.size; }
  absl::string_view authority_piece() const { return Piece(authority_); }
  const char* scheme_specific_part() const { return scheme_specific_.data; }
  size_t scheme_specific_part_size() const { return scheme_specific_.size; }
  absl::string_view scheme_specific_part_piece() const {
    return Piece(scheme_specific_);
  }
  const webutil_url::Buffer& authority_buf() const { return authority_; }
  const webutil_url::Buffer& scheme_spec() const { return scheme_specific_; }
  // The url buffer: the cleaned input after a parse, the assembled URL
  // after an assemble call.
  absl::string_view url_piece() const { return Piece(url_); }

  const webutil_url::ProtocolFlags* protocol_info() const {
    return protocol_info_;
  }
  uint16_t port() const { return port_; }
  void set_port(uint16_t port) { port_ = port; }
  uint16_t default_port() const { return default_port_; }
  bool is_valid() const { return valid_; }
  bool is_parsed() const { return parsed_; }
  bool is_scheme_relative() const { return scheme_relative_; }
  bool keep_invalid_host() const { return keep_invalid_host_; }
  bool new_is_parsed() const { return new_is_parsed_; }
  bool keep_empty_query_components() const {
    return keep_empty_query_components_;
  }

  const uint8_t* get_host_char_map() const { return host_map_; }
  uint8_t host_char_map(unsigned char c) const { return host_map_[c]; }
  bool host_char_is_end(unsigned char c) const { return host_map_[c] > 0xBF; }

  // Setters. Text is escaped by the component's action table; bad bytes
  // clear the valid flag. `text` may be the URL's own.
  void set_protocol(absl::string_view text);
  void set_host(absl::string_view text);
  // "host", "host:port" or "[v6]:port"; unparsable text is all host.
  void SetHostPort(absl::string_view text);
  void set_login(absl::string_view text);
  void set_path(absl::string_view text);
  void set_params(absl::string_view text);       // ';' added
  void set_params_full(absl::string_view text);  // text carries its ';'
  // Split at the first ';' into path and params.
  void SetPathParams(absl::string_view text);
  void set_query(absl::string_view text);        // '?' added
  void set_query_full(absl::string_view text);
  void set_fragment(absl::string_view text);     // '#' added
  void set_fragment_full(absl::string_view text);
  void set_authority(absl::string_view text);
  void set_scheme_specific_part(absl::string_view text);
  void SetComponents(absl::string_view protocol, absl::string_view host,
                     uint16_t port, absl::string_view path,
                     absl::string_view params, absl::string_view query,
                     absl::string_view fragment);

  // Path clean-up. CanonicalizePath removes dot segments from path and
  // params; NormalizePath (when `apply` and the path is not empty) drops a
  // trailing "index.html"/"index.htm", collapses slashes and canonicalises.
  void CanonicalizePath();
  void NormalizePath(bool apply);
  void NormalizePath();  // `apply` from the flag normalize_urls
  // Runs of "/" become one, except "//" right after ':' or "%3a".
  void CollapseSlashes();
  // Drops the fragment, normalises the path and checks that the URL is
  // usable: a protocol, a host where one is needed and no '%' in it, a
  // scheme-specific part for opaque protocols (rejected outright when
  // `reject_opaque`), and AssembleWithLimits.
  bool LightlyCanonicalizeAndVerify(bool reject_opaque);

  // Assembly.
  size_t ComputeAssembleSize() const;
  void AssembleIntoBuffer(webutil_url::Buffer* buffer);
  void AssembleURL();
  const char* Assemble();
  absl::string_view AssembleStringPiece();
  std::string AssembleString() const;
  // The assembled text into `*out`; false when invalid or longer than
  // kMaxLenWithoutFrag (kMaxLenWithFrag with a fragment).
  bool AssembleWithLimits(std::string* out) const;
  // "host" or "host:port" ("[v6]" for IPv6); empty without a host.
  std::string HostPort() const;
  std::string PathParams() const;
  size_t ComputePathParamsQuerySize() const;
  // Path (with a leading '/'), params and query, into the url buffer.
  const char* PathParamsQuery();
  absl::string_view PathParamsQueryStringPiece();
  std::string PathParamsQueryString() const;
  // The path's segments after one leading '/', empty ones kept. Valid
  // until the next call or change of the URL.
  const std::vector<const char*>& PathComponents();

  uint64_t Fingerprint() const;
  static uint64_t Fingerprint(absl::string_view text);
  static uint64_t NormalizedUrlFingerprint(absl::string_view text);
  uint64_t HostFingerprint() const;
  // Of domain_piece().
  uint64_t DomainFingerprint() const;

  // ---- Classification and host questions.

  // No opaque protocol; empty or "/" path, no params, no query.
  bool IsHomePage() const;
  // Ends with '/' after exactly two '/' ("http://h/").
  static bool IsHomePage(absl::string_view text);
  // A host, no params or query, and a path such as "/" or "/index.php".
  bool IsLikelyHomePage() const;
  static bool IsLikelyHomePage(absl::string_view text);
  // Crawler traps: path segments or query keys that repeat (off with the
  // flag disable_infinitespace_check).
  bool IsLikelyInfiniteSpace() const;
  bool IsLikelyInfiniteParameterSpace() const;

  // The scheme before the first ':' when it is a letter followed by
  // letters, digits, '+', '-' or '.'; else empty.
  static absl::string_view ProtocolStrict(absl::string_view text);
  // "scheme://" at the start (text starting with '/' has none).
  static bool HasProtocol(absl::string_view text);
  // Neither empty nor starting (blanks and case ignored) with a known safe
  // prefix such as "http://", "/" or "mailto:".
  static bool HasInsecureProtocol(absl::string_view text);
  // "http://h/p" -> "//h/p" when HasProtocol.
  static void StripProtocol(std::string* text);
  // The text before the first `c` (all of it when there is none).
  static std::string StripFromCharToEnd(absl::string_view text, char c);
  static std::string StripQuery(absl::string_view text);
  static std::string StripFragment(absl::string_view text);
  // The host of URL text without a parse: a pointer into `text` and its
  // length, 0 when there is none (no "scheme://", a scheme without a
  // netloc, a leading '.' or "..").
  static const char* FastHostName(absl::string_view text, int* host_length);
  // The domain of FastHostName up to its first '.'; null and 0 without one.
  static const char* FastOrgName(absl::string_view text, int* org_length);
  static const char* FastDomainName(const char* host, int length,
                                    int* domain_length);
  // "scheme://host/" of the text; empty without "://" and a '/' after it.
  static absl::string_view HostLevelSite(absl::string_view text);
  // Label order of the host reversed ("a.b.c" -> "c.b.a").
  void ReverseHost();
  static void ReverseHost(std::string* text);
  static void ReverseHost(absl::string_view text, std::string* out);
  // The text after the path's last '.', empty when a '/' follows it.
  const char* extension() const;

  std::string DomainWithOptions(webutil_url::DomainOptions options) const;
  // NUL-terminated, cached until the host changes.
  const char* domain() const;
  absl::string_view domain_piece() const;
  // Two characters (the host's last label or "us"), cached until the host
  // changes. Fills its cache without the mutex: concurrent first calls on
  // one URL must be avoided.
  const char* country_code() const;
  bool HostnameIsPunycode() const;
  bool HostnameIsUnicode() const;
  // Converts the host between its ASCII ("xn--") and Unicode forms; false
  // when it does not convert.
  bool HostnameToPunycode();
  bool HostnameToUnicode();
  // The host becomes `text` + "." + the current domain.
  void set_host_keep_domain(absl::string_view text);

  static constexpr size_t kMaxLenWithoutFrag = 2083;
  static constexpr size_t kMaxLenWithFrag = 4096;

  // Drops the query-component caches.
  void ResetQueryComponents();

  // ---- Query components: (key, value) pairs of NUL-terminated text; a
  // value is empty or, in the raw list of a URL that keeps empty
  // components, null for a key without '='. Pointers stay valid until the
  // URL changes.
  using QueryComponentList = std::vector<std::pair<const char*, const char*>>;

  // Keys and values with '+' as a space and escapes decoded ("%00" stays);
  // empty components dropped.
  const QueryComponentList& QueryComponents() const;
  // Split only; empty components kept when keep_empty_query_components.
  const QueryComponentList& RawQueryComponents() const;
  // The value of the first, n-th (0-based) or last component with `key`,
  // or null.
  const char* GetQueryComponent(absl::string_view key) const;
  const char* GetNthQueryComponent(absl::string_view key, int n) const;
  const char* GetNthRawQueryComponent(absl::string_view key, int n) const;
  const char* GetLastQueryComponent(absl::string_view key) const;
  const char* GetQueryComponentDefault(absl::string_view key,
                                       const char* default_value) const;
  int GetOccurrencesOfQueryComponent(absl::string_view key) const;
  int GetOccurrencesOfRawQueryComponent(absl::string_view key) const;
  // Typed reads of the first value: `default_value` when it is missing,
  // empty or (numbers) not wholly a number.
  int32_t GetIntQueryComponentDefault(absl::string_view key,
                                      int32_t default_value) const;
  int32_t GetIntRawQueryComponentDefault(absl::string_view key,
                                         int32_t default_value) const;
  int64_t GetInt64QueryComponentDefault(absl::string_view key,
                                        int64_t default_value) const;
  // Base 0: "0x10" is 16, "010" is 8.
  uint64_t GetUint64QueryComponentDefault(absl::string_view key,
                                          uint64_t default_value) const;
  float GetFloatQueryComponentDefault(absl::string_view key,
                                      float default_value) const;
  double GetDoubleQueryComponentDefault(absl::string_view key,
                                        double default_value) const;
  // "on", or a leading yes/no word ("true", "0", "N", ...).
  bool GetBoolQueryComponentDefault(absl::string_view key,
                                    bool default_value) const;

  // Edits work on the raw list and rebuild the query ('?' first, '&'
  // between; "key=value", or "key" for a null value when empty components
  // are kept). The text is stored through the query's escape table.
  void AddQueryComponent(absl::string_view key, absl::string_view value);
  // The value form-escaped (a space as '+').
  void AddQueryComponentEscaped(absl::string_view key,
                                absl::string_view value);
  void AddIntQueryComponent(absl::string_view key, int32_t value);
  // Replaces the n-th value of `key`; appends when there is none.
  void SetNthQueryComponent(absl::string_view key, int n,
                            absl::string_view value);
  void SetQueryComponent(absl::string_view key, absl::string_view value);
  void SetNthQueryComponentEscaped(absl::string_view key, int n,
                                   absl::string_view value);
  void SetQueryComponentEscaped(absl::string_view key,
                                absl::string_view value);
  void SetIntQueryComponent(absl::string_view key, int32_t value);
  void SetInt64QueryComponent(absl::string_view key, int64_t value);
  void SetUint64QueryComponent(absl::string_view key, uint64_t value);
  // True when one was removed; the query is rebuilt either way.
  bool DeleteNthQueryComponent(absl::string_view key, int n);
  bool DeleteQueryComponent(absl::string_view key);
  // How many were removed.
  int DeleteAllQueryComponents(absl::string_view key);
  // The query becomes `components` (null values allowed). They may be this
  // URL's own.
  void ReassembleFromRawQueryComponents(const QueryComponentList& components);
  // Replaces every "meta" component of the decoded list by the components
  // of its value, decoded once more, until no non-empty "meta" is left.
  void QueryComponentsHandleMeta();

  // Splits text[0, length) (its terminating NUL included) at `separator`
  // and `kv_separator` (none when NUL) into `out` (length bytes; may be
  // `text`), appending to `list`, which it returns. Empty components are
  // dropped.
  static QueryComponentList* QueryComponents(char* out, int length,
                                             const char* text,
                                             QueryComponentList* list,
                                             char separator, char kv_separator,
                                             bool plus_is_space,
                                             bool unescape);

  // ---- Static escape family. Fixed-output forms take (text, length, out,
  // out_size), write a NUL-terminated result and answer whether it fitted
  // (cut to out_size - 1 bytes otherwise); a negative length or size
  // answers false. "%XY" is always upper case in the output.

  // Form-style (webutil_url::EscapeString). `out` may hold `text`.
  static std::string EscapeURL(absl::string_view text);
  static void EscapeURL(absl::string_view text, std::string* out);
  // Decodes every escape; '+' stays.
  static std::string UnescapeURL(absl::string_view text);
  static void UnescapeURL(const char* text, int len, std::string* out);
  static bool Escape(const char* text, int len, char* out, int out_size);
  static void EscapeString(absl::string_view text, std::string* out);
  static std::string EscapeString(absl::string_view text);
  static bool IsEscapedQuery(absl::string_view text);
  // webutil_url::UnescapeString: escapes and '+' decoded when the text
  // holds any.
  static void UnescapeString(absl::string_view text, std::string* out);
  static std::string UnescapeString(absl::string_view text);
  // Escapes what RFC 2396 does not leave unreserved; existing escapes
  // stay (digits upper-cased), a '%' without two hex digits becomes "%25".
  static bool EscapeRFC2396(const char* text, int len, char* out,
                            int out_size);
  static bool EscapeRFC2396(absl::string_view text, std::string* out);
  static std::string EscapeRFC2396(absl::string_view text);
  // The same for RFC 3986: all but letters, digits and - . _ ~.
  static bool EscapeRFC3986(absl::string_view text, std::string* out);
  static std::string EscapeRFC3986(absl::string_view text);
  static bool Unescape(const char* text, int len, char* out, int out_size);
  static std::string Unescape(absl::string_view text);
  static bool Unescape7BitASCII(const char* text, int len, char* out,
                                int out_size);
  static bool UnescapeNon7BitASCII(const char* text, int len, char* out,
                                   int out_size);
  static bool Unescape7BitPrintableASCII(const char* text, int len, char* out,
                                         int out_size);
  static std::string Unescape7BitPrintableASCII(absl::string_view text);
  static bool ContainsNon7BitASCII(const char* text, int len);
  static bool EscapeNon7BitASCII(const char* text, int len, char* out,
                                 int out_size);
  static std::string Escape8bit(absl::string_view text);
  static std::string Unescape8bit(absl::string_view text);
  static std::string EscapeAndUnescape(absl::string_view text,
                                       const ztl::Charmap& escape,
                                       const ztl::Charmap& unescape);
  // `out` may hold `text`.
  static void StringMungeEscapes(absl::string_view text, std::string* out,
                                 const ztl::Charmap& escape,
                                 const ztl::Charmap& unescape);
  // The form-style escape when it has at most `max_length` bytes, else
  // `default_value`; "" for max_length below 1.
  static std::string EscapeOrDefault(absl::string_view text,
                                     absl::string_view default_value,
                                     int max_length);
  // Decodes decimal character references ("&#233;", surrogate pairs
  // joined) in buffer[0, len) in place; answers the new length. Reads
  // nothing past `len`. `index_map` (one int per output byte, may be
  // null) receives the input index each output byte came from.
  static int UnescapeHtmlFormValue(char* buffer, int len);
  static int UnescapeHtmlFormValueWithIndexMap(char* buffer, int len,
                                               int* index_map);
  static void UnescapeHtmlFormValueString(std::string* text);

  // A buffer that receives escaped text holds 3 x input + 1 bytes.
  static constexpr int kEscapeFactor = 3;

  // The record of `name`, compared byte for byte (callers lower-case
  // first): built-in records, then custom ones in registration order, else
  // the unregistered-scheme record. Never null.
  static const webutil_url::ProtocolFlags* FindProtocolInfo(
      absl::string_view name);

  // Appends a copy of `record` to the process-wide custom list. The name
  // text stays the caller's and must live as long as the process. A name
  // equal to a built-in one is never found.
  static void RegisterCustomProtocol(const webutil_url::ProtocolFlags& record);

  // Writes `text` to `out`: a valid escape "%XY" is decoded when its byte is
  // in `unescape`, else kept with upper-case digits; any other byte in
  // `escape` is written as "%XY". `out` holds 3 x text.size() bytes (just
  // text.size() when `escape` is empty). Returns the bytes written.
  static size_t MungeEscapes(absl::string_view text, char* out,
                             const ztl::Charmap& escape,
                             const ztl::Charmap& unescape);

  // The same into `buffer`, cut to its capacity; `text` may be the buffer's
  // own. Always NUL-terminates and sets the size; false when the result was
  // cut.
  static bool MungeEscapesIntoBuffer(absl::string_view text,
                                     webutil_url::Buffer* buffer,
                                     const ztl::Charmap& escape,
                                     const ztl::Charmap& unescape);

 private:
  // How the splitter treats empty components.
  enum KeepEmpty {
    kKeepEmptyComponents = 0,  // kept; a key without '=' has a null value
    kDropEmptyComponents = 1,  // dropped; a key without '=' has ""
  };
  // A split copy of the query; heap memory, kept across edits.
  struct QueryScratch {
    std::unique_ptr<char[]> data;
    size_t capacity = 0;
  };
  using QueryViews =
      std::vector<std::pair<absl::string_view, absl::string_view>>;

  static void QueryComponentsOpt(char* out, int length, const char* text,
                                 QueryComponentList* list,
                                 const uint8_t* selector, KeepEmpty mode);
  // Under mutex_.
  void ResetQueryComponentsLocked();
  const QueryComponentList& DecodedComponentsLocked() const;
  const QueryComponentList& RawComponentsLocked() const;
  // The query text after its '?', copied NUL-terminated into `scratch`.
  char* CopyQueryToScratch(QueryScratch* scratch) const;
  // Runs `edit` on views of the raw list, then rebuilds the query.
  template <typename Edit>
  void EditQuery(Edit edit);
  static const char* NthValue(const QueryComponentList& list,
                              absl::string_view key, int n);

  static absl::string_view Piece(const webutil_url::Buffer& buffer) {
    return absl::string_view(buffer.data, buffer.size);
  }

  void ParseInternal(absl::string_view text,
                     absl::string_view default_protocol,
                     const UrlOptions& options);
  void RelativizeWithBase(const URL& base);
  void CopyFrom(const URL& other);
  void MoveFrom(URL* other);
  void ChooseMaps(const UrlOptions& options);
  void SetProtocolRecord(const webutil_url::ProtocolFlags* record);
  void MarkParsedIfStored(bool stored);
  void ClearCachedDomain();
  // Stores an ASCII or Unicode form of the host, escaped and lower-cased.
  void StoreConvertedHost(absl::string_view host);

  // Parse steps; each returns where the parse continues.
  const char* ExtractNetLoc(const char* begin, const char* end);
  const char* SlowExtractNetLoc(const char* begin, const char* end);
  const char* ExtractAuthority(const char* begin, const char* end);
  const char* InvalidNetLoc(const char* end);
  void CanonicalizeHostInternal(absl::string_view text);
  void FinalizeHost(absl::string_view text);
  void ProcessDotsAndCanonicalizeIpAddress();
  bool SetIPv6Host(absl::string_view text);
  void ReadPathEtc(const char* begin, const char* end);
  void ReadQueryEtc(const char* begin, const char* end);
  void ReadPathEtcPreservingEscapedness(const char* begin, const char* end);

  // Writes [*p, end) through `table` into *out, stopping before a byte
  // whose code is in `stop_codes` (bit per code); advances *p.
  void WriteComponentBytes(const char** p, const char* end,
                           const uint8_t* table, uint32_t stop_codes,
                           char** out);
  void SetComponent(absl::string_view text, char prefix, const uint8_t* table,
                    webutil_url::Buffer* buffer);
  // Sizes `buffer` for `n` bytes plus the NUL; returns its data.
  char* Reserve(size_t n, webutil_url::Buffer* buffer);
  // NUL-terminates at `end`, sets the size and gives back the rest.
  void Finish(char* end, webutil_url::Buffer* buffer);
  void CopyRaw(absl::string_view text, webutil_url::Buffer* buffer);
  size_t AssembleInternal(char* out) const;
  bool UsesNetlocForm() const;
  bool HostIsIPv6Literal() const;

  std::unique_ptr<webutil_url::Arena> arena_;
  webutil_url::Buffer url_;
  webutil_url::Buffer protocol_;
  webutil_url::Buffer login_;
  webutil_url::Buffer host_;
  webutil_url::Buffer path_;
  webutil_url::Buffer params_;
  webutil_url::Buffer query_;
  webutil_url::Buffer fragment_;
  webutil_url::Buffer authority_;
  webutil_url::Buffer scheme_specific_;
  const webutil_url::ProtocolFlags* protocol_info_;
  // Guards the caches only: the cached domain and its buffer, the query
  // scratch spans and the query components. A plain mutex: a URL is made and dropped far more often than
  // its caches are used.
  mutable std::mutex mutex_;
  mutable const char* cached_domain_ = nullptr;
  mutable std::string domain_buffer_;
  mutable const char* cached_country_code_ = nullptr;
  uint16_t port_ = 0;
  uint16_t default_port_ = 0;
  bool valid_ = true;
  bool keep_invalid_host_ = false;
  bool parsed_ = false;
  bool new_is_parsed_ = true;
  bool keep_empty_query_components_ = false;
  bool scheme_relative_ = false;
  webutil_url::Buffer path_components_buf_;
  std::unique_ptr<std::vector<const char*>> path_components_;
  mutable QueryScratch decoded_query_scratch_;
  mutable QueryScratch raw_query_scratch_;
  mutable std::unique_ptr<QueryComponentList> decoded_query_components_;
  mutable std::unique_ptr<QueryComponentList> raw_query_components_;
  const uint8_t* host_map_;
  const uint8_t* path_map_;
  const uint8_t* query_map_;
  const uint8_t* fragment_map_;
};

#endif  // WEBUTIL_URL_URL_H_
