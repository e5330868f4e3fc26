// The URL object: construction, life cycle and the parse.
#include "webutil/url/url.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#include <memory>
#include <string>

#include "absl/flags/flag.h"
#include "absl/log/log.h"
#include "absl/strings/ascii.h"
#include "absl/strings/string_view.h"
#include "net/base/ipaddress.h"
#include "strings/charmap.h"
#include "webutil/url/buffer.h"
#include "webutil/url/idn.h"
#include "webutil/url/url_flags.h"
#include "webutil/url/url_internal.h"
#include "webutil/url/url_tables.h"

ABSL_FLAG(bool, brovel_compat_path_query_escape, false,
          "Escape URL paths and queries the way the brovel crawler did.");
ABSL_FLAG(bool, url_use_new_host_char_map, true,
          "Use the strict host character map when parsing URLs.");
ABSL_FLAG(bool, url_new_path_query_escape, true,
          "Use the current path and query escaping of URLs.");
ABSL_FLAG(int32_t, url_fragment_char_map_version, 1,
          "Version (0 or 1) of the URL fragment escaping table.");
ABSL_FLAG(bool, url_new_is_parsed, true,
          "URL setters decide the parsed flag from the protocol.");

using webutil_url::Buffer;
using webutil_url::ProtocolFlags;
using webutil_url::internal::HexValue;
using webutil_url::internal::kUpperHex;

namespace {

constexpr const ProtocolFlags* kEmptyProtocol = &webutil_url::protocol_flags[2];

bool IsSchemeChar(unsigned char c) {
  return absl::ascii_isalnum(c) || c == '+' || c == '-';
}

}  // namespace

UrlOptions UrlOptions::FromFlags() {
  UrlOptions options;
  options.brovel_compat_path_query_escape =
      absl::GetFlag(FLAGS_brovel_compat_path_query_escape);
  options.use_new_host_char_map = absl::GetFlag(FLAGS_url_use_new_host_char_map);
  options.new_path_query_escape = absl::GetFlag(FLAGS_url_new_path_query_escape);
  options.fragment_char_map_version =
      absl::GetFlag(FLAGS_url_fragment_char_map_version);
  options.new_is_parsed = absl::GetFlag(FLAGS_url_new_is_parsed);
  return options;
}

// ---- Construction and life cycle.

URL::URL() { Init(UrlOptions::FromFlags()); }

URL::URL(absl::string_view text) { InitURL(text); }
URL::URL(absl::string_view text, absl::string_view default_protocol) {
  InitURL(text, default_protocol);
}
URL::URL(absl::string_view text, const UrlOptions& options) {
  InitURL(text, options);
}
URL::URL(absl::string_view text, absl::string_view default_protocol,
         const UrlOptions& options) {
  InitURL(text, default_protocol, options);
}
URL::URL(const URL& base, absl::string_view relative) {
  InitURL(base, relative);
}
URL::URL(const URL& base, absl::string_view relative,
         const UrlOptions& options) {
  InitURL(base, relative, options);
}
URL::URL(absl::string_view protocol, absl::string_view host, uint16_t port,
         absl::string_view path, absl::string_view params,
         absl::string_view query, absl::string_view fragment) {
  InitURL(protocol, host, port, path, params, query, fragment);
}
URL::URL(absl::string_view protocol, absl::string_view host_port,
         absl::string_view path) {
  InitURL(protocol, host_port, path);
}

void URL::InitURL(absl::string_view text) {
  InitURL(text, "", UrlOptions::FromFlags());
}
void URL::InitURL(absl::string_view text, absl::string_view default_protocol) {
  InitURL(text, default_protocol, UrlOptions::FromFlags());
}
void URL::InitURL(absl::string_view text, const UrlOptions& options) {
  InitURL(text, "", options);
}
void URL::InitURL(absl::string_view text, absl::string_view default_protocol,
                  const UrlOptions& options) {
  ResetQueryComponents();
  ParseInternal(text, default_protocol, options);
  HostifyIfNecessary();
}
void URL::InitURL(const URL& base, absl::string_view relative) {
  InitURL(base, relative, UrlOptions::FromFlags());
}
void URL::InitURL(const URL& base, absl::string_view relative,
                  const UrlOptions& options) {
  ParseRelativeWithOptions(base, relative, options);
}
void URL::InitURL(absl::string_view protocol, absl::string_view host,
                  uint16_t port, absl::string_view path,
                  absl::string_view params, absl::string_view query,
                  absl::string_view fragment) {
  // The arguments may be this URL's own text: keep it alive until done.
  std::unique_ptr<webutil_url::Arena> old = std::move(arena_);
  ResetQueryComponents();
  Init(UrlOptions::FromFlags());
  SetComponents(protocol, host, port, path, params, query, fragment);
}
void URL::InitURL(absl::string_view protocol, absl::string_view host_port,
                  absl::string_view path) {
  std::unique_ptr<webutil_url::Arena> old = std::move(arena_);
  ResetQueryComponents();
  Init(UrlOptions::FromFlags());
  set_protocol(protocol);
  if (host_port.find(':') == absl::string_view::npos) {
    set_host(host_port);
    port_ = default_port_;
  } else {
    SetHostPort(host_port);
  }
  set_path(path);
  if (!new_is_parsed_) parsed_ = true;
}

URL::URL(const URL& other) { CopyFrom(other); }

URL& URL::operator=(const URL& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

URL::URL(URL&& other) noexcept {
  InitMinimal();
  MoveFrom(&other);
}

URL& URL::operator=(URL&& other) noexcept {
  if (this != &other) MoveFrom(&other);
  return *this;
}

URL::~URL() { DeleteDeletables(); }

void URL::CopyFrom(const URL& other) {
  Clear();
  CopyRaw(other.protocol_piece(), &protocol_);
  protocol_info_ = other.protocol_info_;
  CopyRaw(other.login_piece(), &login_);
  CopyRaw(other.host_piece(), &host_);
  port_ = other.port_;
  default_port_ = other.default_port_;
  CopyRaw(other.path_piece(), &path_);
  CopyRaw(other.params_piece(), &params_);
  CopyRaw(other.query_piece(), &query_);
  CopyRaw(other.fragment_piece(), &fragment_);
  CopyRaw(other.authority_piece(), &authority_);
  valid_ = other.valid_;
  keep_invalid_host_ = other.keep_invalid_host_;
  parsed_ = other.parsed_;
  if (!other.parsed_) {
    CopyRaw(other.scheme_specific_part_piece(), &scheme_specific_);
  }
  new_is_parsed_ = other.new_is_parsed_;
  keep_empty_query_components_ = other.keep_empty_query_components_;
  scheme_relative_ = other.scheme_relative_;
  host_map_ = other.host_map_;
  path_map_ = other.path_map_;
  query_map_ = other.query_map_;
  fragment_map_ = other.fragment_map_;
}

void URL::MoveFrom(URL* other) {
  arena_ = std::move(other->arena_);
  url_ = other->url_;
  protocol_ = other->protocol_;
  login_ = other->login_;
  host_ = other->host_;
  path_ = other->path_;
  params_ = other->params_;
  query_ = other->query_;
  fragment_ = other->fragment_;
  authority_ = other->authority_;
  scheme_specific_ = other->scheme_specific_;
  path_components_buf_ = other->path_components_buf_;
  path_components_ = std::move(other->path_components_);
  protocol_info_ = other->protocol_info_;
  cached_country_code_ = other->cached_country_code_;
  port_ = other->port_;
  default_port_ = other->default_port_;
  valid_ = other->valid_;
  keep_invalid_host_ = other->keep_invalid_host_;
  parsed_ = other->parsed_;
  new_is_parsed_ = other->new_is_parsed_;
  keep_empty_query_components_ = other->keep_empty_query_components_;
  scheme_relative_ = other->scheme_relative_;
  std::string domain;
  const char* cached_domain;
  std::unique_ptr<QueryComponentList> decoded, raw;
  QueryScratch decoded_scratch, raw_scratch;
  {
    std::lock_guard<std::mutex> lock(other->mutex_);
    domain = std::move(other->domain_buffer_);
    cached_domain = other->cached_domain_;
    other->cached_domain_ = nullptr;
    decoded = std::move(other->decoded_query_components_);
    raw = std::move(other->raw_query_components_);
    decoded_scratch = std::move(other->decoded_query_scratch_);
    raw_scratch = std::move(other->raw_query_scratch_);
    other->decoded_query_scratch_.capacity = 0;
    other->raw_query_scratch_.capacity = 0;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A cached domain held in the domain buffer moves with it.
    const bool in_buffer =
        cached_domain != nullptr && !domain.empty() &&
        cached_domain >= domain.data() &&
        cached_domain <= domain.data() + domain.size();
    const size_t offset = in_buffer ? cached_domain - domain.data() : 0;
    domain_buffer_ = std::move(domain);
    cached_domain_ = in_buffer ? domain_buffer_.data() + offset : cached_domain;
    decoded_query_components_ = std::move(decoded);
    raw_query_components_ = std::move(raw);
    decoded_query_scratch_ = std::move(decoded_scratch);
    raw_query_scratch_ = std::move(raw_scratch);
  }
  host_map_ = other->host_map_;
  path_map_ = other->path_map_;
  query_map_ = other->query_map_;
  fragment_map_ = other->fragment_map_;
}

void URL::Init(const UrlOptions& options) { InitComponents(0, options); }

void URL::InitComponents(size_t size_hint, const UrlOptions& options) {
  arena_ = std::make_unique<webutil_url::Arena>(
      (size_hint == 0 ? 512 : size_hint) + 8);
  char* empty = arena_->empty_string();
  for (Buffer* buffer : {&url_, &protocol_, &login_, &host_, &path_, &params_,
                         &query_, &fragment_, &authority_, &scheme_specific_,
                         &path_components_buf_}) {
    *buffer = Buffer{empty, 0, 1};
  }
  if (path_components_ != nullptr) path_components_->clear();
  protocol_info_ = kEmptyProtocol;
  ClearCachedDomain();
  port_ = default_port_ = 0;
  valid_ = true;
  parsed_ = false;
  scheme_relative_ = false;
  keep_invalid_host_ = options.keep_invalid_host;
  keep_empty_query_components_ = options.keep_empty_query_components;
  new_is_parsed_ = options.new_is_parsed;
  ChooseMaps(options);
}

void URL::Clear() {
  ResetQueryComponents();
  Init(UrlOptions::FromFlags());
}

void URL::ClearComponents(size_t size_hint, const UrlOptions& options) {
  ResetQueryComponents();
  InitComponents(size_hint, options);
}

void URL::DeleteDeletables() {
  arena_.reset();
  path_components_.reset();
}

void URL::InitDeletables() {
  arena_.release();
  path_components_.release();
}

void URL::InitMinimal() { InitDeletables(); }

void URL::ChooseMaps(const UrlOptions& options) {
  using namespace webutil_url;  // NOLINT: the tables
  host_map_ = (options.use_new_host_char_map ? new_host_char_map
                                             : old_host_char_map)
                  .data();
  if (!options.new_path_query_escape) {
    path_map_ = old_path_params_map.data();
    query_map_ = old_query_map.data();
  } else if (options.brovel_compat_path_query_escape) {
    path_map_ = brovel_path_map.data();
    query_map_ = brovel_query_map.data();
  } else {
    path_map_ = new_path_params_map.data();
    query_map_ = new_query_map.data();
  }
  int version = options.fragment_char_map_version;
  if (version != 0 && version != 1) {
    LOG(ERROR) << "url_fragment_char_map_version is invalid";
    version = 0;
  }
  fragment_map_ = fragment_maps[version].data();
}

void URL::ClearCachedDomain() {
  std::lock_guard<std::mutex> lock(mutex_);
  cached_domain_ = nullptr;
  domain_buffer_.clear();
  cached_country_code_ = nullptr;
}

void URL::ResetQueryComponents() {
  std::lock_guard<std::mutex> lock(mutex_);
  ResetQueryComponentsLocked();
}

// The scratch copies stay for reuse: they are the URL's own heap memory.
void URL::ResetQueryComponentsLocked() {
  decoded_query_components_.reset();
  raw_query_components_.reset();
}

// ---- Buffers.

char* URL::Reserve(size_t n, Buffer* buffer) {
  return arena_->Alloc(n + 1, buffer);
}

void URL::Finish(char* end, Buffer* buffer) {
  *end = '\0';
  buffer->size = end - buffer->data;
  if (buffer->size == 0) {
    arena_->Clear(buffer);
  } else {
    arena_->Shrink(buffer->size + 1, buffer);
  }
}

void URL::CopyRaw(absl::string_view text, Buffer* buffer) {
  if (text.empty()) {
    if (buffer->size != 0) arena_->Clear(buffer);
    return;
  }
  if (text.data() == buffer->data) {
    // Cutting the buffer's own text to a prefix.
    buffer->data[text.size()] = '\0';
    buffer->size = text.size();
    return;
  }
  arena_->CopyString(text, buffer);
}

// ---- Re-parse.

void URL::Parse(absl::string_view text, absl::string_view default_protocol) {
  UrlOptions options = UrlOptions::FromFlags();
  options.keep_empty_query_components = keep_empty_query_components_;
  ParseWithOptions(text, default_protocol, options);
}

void URL::ParseWithOptions(absl::string_view text,
                           absl::string_view default_protocol,
                           const UrlOptions& options) {
  ResetQueryComponents();
  ParseInternal(text, default_protocol, options);
}

void URL::ParseRelative(const URL& base, absl::string_view text) {
  UrlOptions options = UrlOptions::FromFlags();
  options.keep_empty_query_components = keep_empty_query_components_;
  ParseRelativeWithOptions(base, text, options);
}

void URL::ParseRelativeWithOptions(const URL& base, absl::string_view text,
                                   const UrlOptions& options) {
  if (&base == this) {
    const URL copy(base);
    ParseRelativeWithOptions(copy, text, options);
    return;
  }
  ResetQueryComponents();
  ParseInternal(text, base.protocol_piece(), options);
  if (valid_) RelativizeWithBase(base);
}

// ---- The parse.

void URL::ParseInternal(absl::string_view text,
                        absl::string_view default_protocol,
                        const UrlOptions& options) {
  // 1. Trim bytes up to the blank; bytes from 0x80 stay.
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 0x20) --e;
  text = text.substr(b, e - b);

  // 2. Fresh arena. The old one stays alive to the end: `text` and
  // `default_protocol` may lie in it.
  std::unique_ptr<webutil_url::Arena> old_arena = std::move(arena_);
  path_components_.reset();
  InitComponents(4 * text.size() + 264 + default_protocol.size(), options);

  // 3. The cleaned text: TAB, LF and CR dropped wherever they stand.
  char* out = Reserve(text.size(), &url_);
  for (const char c : text) {
    if (!webutil_url::kIsTabCrLf.contains(static_cast<unsigned char>(c))) {
      *out++ = c;
    }
  }
  Finish(out, &url_);
  const char* begin = url_.data;
  const char* const end = url_.data + url_.size;

  // 4. The scheme.
  const char* colon =
      static_cast<const char*>(std::memchr(begin, ':', url_.size));
  bool has_scheme = colon != nullptr && colon != begin;
  for (const char* p = begin; has_scheme && p < colon; ++p) {
    has_scheme = IsSchemeChar(static_cast<unsigned char>(*p));
  }
  absl::string_view scheme =
      has_scheme ? absl::string_view(begin, colon - begin) : default_protocol;
  char* protocol = Reserve(scheme.size(), &protocol_);
  for (const char c : scheme) *protocol++ = absl::ascii_tolower(c);
  Finish(protocol, &protocol_);
  if (has_scheme) {
    if (!absl::ascii_isalpha(static_cast<unsigned char>(*begin))) {
      valid_ = false;
      arena_->Clear(&protocol_);
      return;
    }
    begin = colon + 1;
  }
  SetProtocolRecord(FindProtocolInfo(protocol_piece()));
  port_ = default_port_;
  const uint16_t flags = protocol_info_->flags;

  // 5. Opaque protocols.
  if (flags & webutil_url::kProtocolOpaque) {
    set_scheme_specific_part(absl::string_view(begin, end - begin));
    parsed_ = false;
    return;
  }

  // 6. The authority.
  if ((flags & webutil_url::kProtocolAuthority) && end - begin >= 2 &&
      (begin[0] == '/' || begin[0] == '\\') &&
      (begin[1] == '/' || begin[1] == '\\')) {
    begin += 2;
    if (protocol_.size == 0) scheme_relative_ = true;
    begin = (flags & webutil_url::kProtocolNetloc)
                ? ExtractNetLoc(begin, end)
                : ExtractAuthority(begin, end);
  }

  // 7. Path, params, query, fragment.
  if (options.preserve_escapedness) {
    ReadPathEtcPreservingEscapedness(begin, end);
  } else {
    ReadPathEtc(begin, end);
  }
  parsed_ = true;
}

void URL::SetProtocolRecord(const ProtocolFlags* record) {
  protocol_info_ = record;
  default_port_ = record->default_port;
}

void URL::HostifyIfNecessary() {
  if (host_.size != 0 || path_.size == 0 || path_.data[0] == '/' ||
      !(protocol_info_->flags & webutil_url::kProtocolNetloc)) {
    return;
  }
  // The path's bytes stay where they are while the host is written into
  // fresh ones.
  const char* begin = path_.data;
  const char* end = path_.data + path_.size;
  const char* rest = ExtractNetLoc(begin, end);
  CopyRaw(absl::string_view(rest, end - rest), &path_);
}

const char* URL::InvalidNetLoc(const char* end) {
  valid_ = false;
  CopyRaw("", &protocol_);
  SetProtocolRecord(kEmptyProtocol);
  arena_->Clear(&login_);
  arena_->Clear(&host_);
  port_ = 0;
  return end;
}

const char* URL::ExtractAuthority(const char* begin, const char* end) {
  const char* p = begin;
  while (p < end && *p != '#' && *p != '/' && *p != '?') ++p;
  set_authority(absl::string_view(begin, p - begin));
  return p;
}

const char* URL::ExtractNetLoc(const char* begin, const char* end) {
  char* out = Reserve(end - begin, &host_);
  const char* p = begin;
  while (p < end && host_map_[static_cast<unsigned char>(*p)] < 0x80) {
    *out++ = static_cast<char>(host_map_[static_cast<unsigned char>(*p)]);
    ++p;
  }
  uint16_t port = default_port_;
  if (p < end && host_map_[static_cast<unsigned char>(*p)] <= 0xBF) {
    if (*p != ':') return SlowExtractNetLoc(begin, end);
    const char* q = p + 1;
    uint32_t value = 0;
    while (q < end && absl::ascii_isdigit(static_cast<unsigned char>(*q))) {
      value = value * 10 + (*q - '0');
      if (value >= 65536) return SlowExtractNetLoc(begin, end);
      ++q;
    }
    if (q < end && host_map_[static_cast<unsigned char>(*q)] < 0xC0) {
      return SlowExtractNetLoc(begin, end);
    }
    if (value != 0) port = static_cast<uint16_t>(value);
    Finish(out, &host_);
    p = q;
  } else {
    Finish(out, &host_);
  }
  port_ = port;
  ProcessDotsAndCanonicalizeIpAddress();
  if (host_.size >= 256) return InvalidNetLoc(end);
  return p;
}

const char* URL::SlowExtractNetLoc(const char* begin, const char* end) {
  arena_->Clear(&host_);
  const char* p = begin;
  bool bracket = false;
  if (p < end && *p == '[') {
    bracket = true;
    ++p;
  }
  const char* port_mark = nullptr;
  const char* login_end = nullptr;
  for (; p < end; ++p) {
    const char c = *p;
    if (host_map_[static_cast<unsigned char>(c)] > 0xBF) break;
    if (c == ':') {
      if (!bracket && port_mark == nullptr) port_mark = p;
    } else if (c == '@') {
      login_end = p;
      port_mark = nullptr;
      if (p + 1 < end && p[1] == '[') {
        bracket = true;
        ++p;
      }
    } else if (c == '[' || c == ']') {
      bracket = false;
    }
  }
  const char* const scan_end = p;

  const char* host_begin = begin;
  if (login_end != nullptr) {
    const char* login_stop = login_end;
    if (login_stop > begin && login_stop[-1] == ':') --login_stop;
    set_login(absl::string_view(begin, login_stop - begin));
    if (!valid_) return InvalidNetLoc(end);
    host_begin = login_end + 1;
  }

  const char* host_end = port_mark != nullptr ? port_mark : scan_end;
  const absl::string_view host(host_begin, host_end - host_begin);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    if (!SetIPv6Host(host.substr(1, host.size() - 2))) {
      return InvalidNetLoc(end);
    }
  } else {
    CanonicalizeHostInternal(host);
    if (!valid_ && !keep_invalid_host_) return InvalidNetLoc(end);
  }

  uint16_t port = default_port_;
  if (port_mark != nullptr) {
    uint32_t value = 0;
    for (const char* q = port_mark + 1; q < scan_end; ++q) {
      if (!absl::ascii_isdigit(static_cast<unsigned char>(*q))) {
        return InvalidNetLoc(end);
      }
      value = value * 10 + (*q - '0');
      if (value > 65535) return InvalidNetLoc(end);
    }
    if (value != 0) port = static_cast<uint16_t>(value);
  }
  port_ = port;
  return scan_end;
}

bool URL::SetIPv6Host(absl::string_view text) {
  char scratch[INET6_ADDRSTRLEN + 1];
  if (text.size() >= sizeof(scratch)) return false;
  std::memcpy(scratch, text.data(), text.size());
  scratch[text.size()] = '\0';
  in6_addr address;
  if (inet_pton(AF_INET6, scratch, &address) != 1) return false;
  CopyRaw(net_base::IPAddress(address, 0).ToString(), &host_);
  return true;
}

void URL::CanonicalizeHostInternal(absl::string_view text) {
  // Percent-decoded copy; small ones on the stack.
  webutil_url::internal::ScratchBuffer scratch(text.size());
  char* const decoded = scratch.data();
  size_t n = 0;
  bool ascii = true;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int hi, lo;
    if (c == '%' && i + 2 < text.size() &&
        (hi = HexValue(text[i + 1])) >= 0 && (lo = HexValue(text[i + 2])) >= 0) {
      c = static_cast<unsigned char>(hi * 16 + lo);
      i += 2;
    }
    if (c >= 0x80) ascii = false;
    decoded[n++] = static_cast<char>(c);
  }
  const absl::string_view decoded_text(decoded, n);
  if (ascii) {
    FinalizeHost(decoded_text);
    return;
  }
  std::string converted;
  if (!webutil_url::ToASCII(decoded_text, &converted) ||
      converted.find_first_of("#:?@[]") != std::string::npos) {
    valid_ = false;
    if (keep_invalid_host_) {
      FinalizeHost(decoded_text);
    } else {
      arena_->Clear(&host_);
    }
    return;
  }
  FinalizeHost(converted);
}

void URL::FinalizeHost(absl::string_view text) {
  if (text.data() >= host_.data && text.data() < host_.data + host_.capacity) {
    const std::string copy(text);
    FinalizeHost(copy);
    return;
  }
  char* out = Reserve(kEscapeFactor * text.size(), &host_);
  bool bad = false;
  for (const char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    const uint8_t m = host_map_[b];
    if (m < 0x80) {
      *out++ = static_cast<char>(m);
    } else if ((m & 0x90) == 0x90) {
      static constexpr char kLowerHex[] = "0123456789abcdef";
      *out++ = '%';
      *out++ = kLowerHex[b >> 4];
      *out++ = kLowerHex[b & 15];
    } else {
      *out++ = c;
    }
    if ((m & 0xA0) == 0xA0) bad = true;
  }
  Finish(out, &host_);
  if (bad) {
    valid_ = false;
    if (!keep_invalid_host_) {
      arena_->Clear(&host_);
      return;
    }
  }
  ProcessDotsAndCanonicalizeIpAddress();
}

void URL::ProcessDotsAndCanonicalizeIpAddress() {
  const absl::string_view host = host_piece();
  bool ok = true;
  if (!host.empty()) {
    ok = host.front() != '.' && host.find("..") == absl::string_view::npos;
    if (ok && host.back() == '.') {
      host_.data[--host_.size] = '\0';
    }
  }
  if (!ok) {
    valid_ = false;
    if (!keep_invalid_host_) arena_->Clear(&host_);
    return;
  }
  if (host_.size == 0) {
    if (!(protocol_info_->flags & webutil_url::kProtocolEmptyHost)) {
      valid_ = false;
    }
    return;
  }
  in_addr address;
  if (inet_aton(host_.data, &address) != 0) {
    char text[INET_ADDRSTRLEN];
    if (inet_ntop(AF_INET, &address, text, sizeof(text)) != nullptr) {
      CopyRaw(text, &host_);
    }
  }
}

// ---- Path, params, query and fragment.

void URL::WriteComponentBytes(const char** p_in, const char* end,
                              const uint8_t* table, uint32_t stop_codes,
                              char** out_in) {
  const char* p = *p_in;
  char* out = *out_in;
  while (p < end) {
    const unsigned char c = static_cast<unsigned char>(*p);
    const uint8_t code = table[c];
    if (stop_codes & (1u << code)) break;
    switch (code) {
      case webutil_url::kActionEscape:
      case webutil_url::kActionQuery:
      case webutil_url::kActionFragment:
        *out++ = '%';
        *out++ = kUpperHex[c >> 4];
        *out++ = kUpperHex[c & 15];
        ++p;
        break;
      case webutil_url::kActionEscapeInvalid:
        valid_ = false;
        *out++ = '%';
        *out++ = kUpperHex[c >> 4];
        *out++ = kUpperHex[c & 15];
        ++p;
        break;
      case webutil_url::kActionDrop:
        ++p;
        break;
      case webutil_url::kActionPercent:
        p = webutil_url::internal::HandlePercent(p, end, table, &out, &valid_);
        break;
      case webutil_url::kActionBackslash:
        *out++ = '/';
        ++p;
        break;
      default:
        *out++ = static_cast<char>(c);
        ++p;
        break;
    }
  }
  *p_in = p;
  *out_in = out;
}

void URL::ReadPathEtc(const char* begin, const char* end) {
  const uint16_t flags = protocol_info_->flags;
  Buffer* buffer = &path_;
  char* out = Reserve(kEscapeFactor * (end - begin), buffer);
  const char* p = begin;
  constexpr uint32_t kStops = (1u << webutil_url::kActionParams) |
                              (1u << webutil_url::kActionQuery) |
                              (1u << webutil_url::kActionFragment);
  while (true) {
    WriteComponentBytes(&p, end, path_map_, kStops, &out);
    if (p == end) break;
    switch (path_map_[static_cast<unsigned char>(*p)]) {
      case webutil_url::kActionParams:
        if ((flags & webutil_url::kProtocolParams) && buffer == &path_) {
          Finish(out, buffer);
          buffer = &params_;
          out = Reserve(kEscapeFactor * (end - p), buffer);
        }
        *out++ = ';';
        ++p;
        continue;
      case webutil_url::kActionQuery:
        if (flags & webutil_url::kProtocolQuery) {
          Finish(out, buffer);
          ReadQueryEtc(p, end);
          return;
        }
        break;
      case webutil_url::kActionFragment:
        if (flags & webutil_url::kProtocolFragment) {
          Finish(out, buffer);
          set_fragment_full(absl::string_view(p, end - p));
          return;
        }
        break;
    }
    // A delimiter this protocol does not split at.
    *out++ = '%';
    *out++ = kUpperHex[static_cast<unsigned char>(*p) >> 4];
    *out++ = kUpperHex[static_cast<unsigned char>(*p) & 15];
    ++p;
  }
  Finish(out, buffer);
}

void URL::ReadQueryEtc(const char* begin, const char* end) {
  char* out = Reserve(kEscapeFactor * (end - begin), &query_);
  const char* p = begin;
  constexpr uint32_t kStops = 1u << webutil_url::kActionFragment;
  while (true) {
    WriteComponentBytes(&p, end, query_map_, kStops, &out);
    if (p == end) break;
    if (protocol_info_->flags & webutil_url::kProtocolFragment) {
      Finish(out, &query_);
      set_fragment_full(absl::string_view(p, end - p));
      return;
    }
    *out++ = '%';
    *out++ = '2';
    *out++ = '3';
    ++p;
  }
  Finish(out, &query_);
}

void URL::ReadPathEtcPreservingEscapedness(const char* begin,
                                           const char* end) {
  const uint16_t flags = protocol_info_->flags;
  const char* p = begin;
  // The end of each piece: path at ';', '?' or '#'; params at '?' or '#';
  // query at '#'.
  auto find_first = [&](const char* from, const char* set,
                        uint16_t need) -> const char* {
    const char* q = from;
    for (; q < end; ++q) {
      const char c = *q;
      if ((c == ';' && (need & webutil_url::kProtocolParams) &&
           std::strchr(set, ';')) ||
          (c == '?' && (flags & webutil_url::kProtocolQuery) &&
           std::strchr(set, '?')) ||
          (c == '#' && (flags & webutil_url::kProtocolFragment))) {
        break;
      }
    }
    return q;
  };
  auto store = [&](const char* from, const char* to, Buffer* buffer,
                   bool path_like, bool drop_nul) {
    char* out = Reserve(to - from, buffer);
    for (const char* q = from; q < to; ++q) {
      char c = *q;
      if (path_like) {
        if (c == '\\') c = '/';
        if (c == '\0') valid_ = false;
        if (c == '%' && to - q >= 3 && q[1] == '0' && q[2] == '0') {
          valid_ = false;
        }
      }
      if (c == '\0' && drop_nul) continue;
      *out++ = c;
    }
    Finish(out, buffer);
  };
  const char* q = find_first(p, ";?", flags);
  store(p, q, &path_, true, false);
  p = q;
  if (p < end && *p == ';') {
    q = find_first(p, "?", 0);
    store(p, q, &params_, true, false);
    p = q;
  }
  if (p < end && *p == '?') {
    q = find_first(p, "", 0);
    store(p, q, &query_, false, false);
    p = q;
  }
  if (p < end && *p == '#') store(p, end, &fragment_, false, true);
}
