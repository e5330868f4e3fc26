// URL component setters, relative references and assembly.
#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/string_view.h"
#include "net/base/ipaddress.h"
#include "strings/charmap.h"
#include "strings/hostport.h"
#include "util/hash/hash.h"
#include "webutil/url/buffer.h"
#include "webutil/url/url.h"
#include "webutil/url/url_flags.h"
#include "webutil/url/url_internal.h"
#include "webutil/url/url_tables.h"

using webutil_url::Buffer;
using webutil_url::internal::HexValue;
using webutil_url::internal::kUpperHex;

namespace webutil_url {
namespace internal {

const char* HandlePercent(const char* p, const char* end,
                          const uint8_t* table, char** out_in, bool* valid) {
  char* out = *out_in;
  int hi, lo;
  if (end - p >= 3 && (hi = HexValue(p[1])) >= 0 &&
      (lo = HexValue(p[2])) >= 0) {
    const int v = hi * 16 + lo;
    if (table[v] == kActionUnreserved) {
      *out++ = static_cast<char>(v);
    } else {
      if (table[v] == kActionEscapeInvalid) *valid = false;
      *out++ = '%';
      *out++ = kUpperHex[hi];
      *out++ = kUpperHex[lo];
    }
    *out_in = out;
    return p + 3;
  }
  // Would the two units after the '%' read as hex digits once decoded?
  const char* q = p + 1;
  int units = 0;
  for (; units < 2; ++units) {
    if (q < end && HexValue(*q) >= 0) {
      ++q;
      continue;
    }
    if (end - q >= 3 && *q == '%' && (hi = HexValue(q[1])) >= 0 &&
        (lo = HexValue(q[2])) >= 0) {
      const int v = hi * 16 + lo;
      if (HexValue(static_cast<char>(v)) >= 0 &&
          table[v] == kActionUnreserved) {
        q += 3;
        continue;
      }
    }
    break;
  }
  *out++ = '%';
  if (units == 2) {
    *out++ = '2';
    *out++ = '5';
  }
  *out_in = out;
  return p + 1;
}

}  // namespace internal
}  // namespace webutil_url

namespace {

bool IsOpaque(const webutil_url::ProtocolFlags* record) {
  return (record->flags & webutil_url::kProtocolOpaque) != 0;
}

// Digits of `port` at `out`; returns the end.
char* WritePort(uint16_t port, char* out) {
  char digits[5];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + port % 10);
    port /= 10;
  } while (port != 0);
  while (n > 0) *out++ = digits[--n];
  return out;
}

}  // namespace

// ---- Setters.

void URL::MarkParsedIfStored(bool stored) {
  if (new_is_parsed_ && stored && !IsOpaque(protocol_info_)) parsed_ = true;
}

void URL::SetComponent(absl::string_view text, char prefix,
                       const uint8_t* table, Buffer* buffer) {
  if (text.empty()) {
    if (buffer->size != 0) arena_->Clear(buffer);
    return;
  }
  if (text.data() >= buffer->data &&
      text.data() < buffer->data + buffer->capacity) {
    const std::string copy(text);
    SetComponent(copy, prefix, table, buffer);
    return;
  }
  char* out = Reserve(kEscapeFactor * text.size() + (prefix ? 1 : 0), buffer);
  if (prefix) *out++ = prefix;
  const char* p = text.data();
  WriteComponentBytes(&p, text.data() + text.size(), table, 0, &out);
  Finish(out, buffer);
}

void URL::set_protocol(absl::string_view text) {
  if (text.data() >= protocol_.data &&
      text.data() < protocol_.data + protocol_.capacity) {
    const std::string copy(text);
    set_protocol(copy);
    return;
  }
  if (text.empty()) {
    arena_->Clear(&protocol_);
  } else {
    char* out = Reserve(text.size(), &protocol_);
    for (const char c : text) *out++ = absl::ascii_tolower(c);
    Finish(out, &protocol_);
  }
  const uint16_t old_default = default_port_;
  SetProtocolRecord(FindProtocolInfo(protocol_piece()));
  if (port_ == old_default) port_ = default_port_;
  if (new_is_parsed_) parsed_ = !IsOpaque(protocol_info_);
}

void URL::set_host(absl::string_view text) {
  if (text.empty()) {
    arena_->Clear(&host_);
  } else if (text.find(':') != absl::string_view::npos && SetIPv6Host(text)) {
    // An IPv6 address, stored in its canonical text.
  } else {
    CanonicalizeHostInternal(text);
  }
  ClearCachedDomain();
  MarkParsedIfStored(host_.size != 0);
}

void URL::SetHostPort(absl::string_view text) {
  absl::string_view host;
  uint16_t port;
  if (VANTRx_strings::ParseHostOptionalPort(text, default_port_, &host,
                                            &port)) {
    const std::string copy(host);  // `text` may be this URL's own
    set_host(copy);
    port_ = port;
  } else {
    set_host(text);
    port_ = default_port_;
  }
}

void URL::set_login(absl::string_view text) {
  if (text == login_piece()) return;
  if (text.data() >= login_.data &&
      text.data() < login_.data + login_.capacity) {
    const std::string copy(text);
    set_login(copy);
    return;
  }
  if (text.empty()) {
    arena_->Clear(&login_);
    return;
  }
  const uint8_t* table = webutil_url::login_map.data();
  char* out = Reserve(kEscapeFactor * text.size(), &login_);
  const char* p = text.data();
  const char* const end = p + text.size();
  constexpr uint32_t kStops = (1u << webutil_url::kActionQuery) |
                              (1u << webutil_url::kActionFragment) |
                              (1u << webutil_url::kActionUserInfoColon);
  bool colon_seen = false;
  while (true) {
    WriteComponentBytes(&p, end, table, kStops, &out);
    if (p == end) break;
    if (*p == ':') {
      if (colon_seen) {
        *out++ = '%';
        *out++ = '3';
        *out++ = 'A';
      } else {
        *out++ = ':';
        colon_seen = true;
      }
    } else {
      *out++ = *p;  // '?' and '#' stay in user information
    }
    ++p;
  }
  Finish(out, &login_);
}

void URL::set_path(absl::string_view text) {
  SetComponent(text, 0, path_map_, &path_);
  MarkParsedIfStored(!text.empty());
}

void URL::set_params(absl::string_view text) {
  SetComponent(text, ';', path_map_, &params_);
  MarkParsedIfStored(!text.empty());
}

void URL::set_params_full(absl::string_view text) {
  SetComponent(text, 0, path_map_, &params_);
  MarkParsedIfStored(!text.empty());
}

void URL::SetPathParams(absl::string_view text) {
  const std::string copy(text);  // either part may be overwritten first
  const size_t semicolon = copy.find(';');
  if (semicolon == std::string::npos) {
    set_path(copy);
    arena_->Clear(&params_);
    return;
  }
  set_path(absl::string_view(copy).substr(0, semicolon));
  set_params_full(absl::string_view(copy).substr(semicolon));
}

void URL::set_query(absl::string_view text) {
  ResetQueryComponents();
  SetComponent(text, '?', query_map_, &query_);
  MarkParsedIfStored(!text.empty());
}

void URL::set_query_full(absl::string_view text) {
  ResetQueryComponents();
  SetComponent(text, 0, query_map_, &query_);
  MarkParsedIfStored(!text.empty());
}

void URL::set_fragment(absl::string_view text) {
  SetComponent(text, '#', fragment_map_, &fragment_);
  MarkParsedIfStored(!text.empty());
}

void URL::set_fragment_full(absl::string_view text) {
  SetComponent(text, 0, fragment_map_, &fragment_);
  MarkParsedIfStored(!text.empty());
}

void URL::set_authority(absl::string_view text) {
  if (!new_is_parsed_) parsed_ = true;
  if (text.empty()) {
    arena_->Clear(&authority_);
    return;
  }
  Reserve(kEscapeFactor * text.size(), &authority_);
  MungeEscapesIntoBuffer(text, &authority_, webutil_url::kAuthorityEscape,
                         webutil_url::kNothingCharmap);
  arena_->Shrink(authority_.size + 1, &authority_);
  MarkParsedIfStored(true);
}

void URL::set_scheme_specific_part(absl::string_view text) {
  if (text.empty()) {
    arena_->Clear(&scheme_specific_);
    return;
  }
  Reserve(kEscapeFactor * text.size(), &scheme_specific_);
  MungeEscapesIntoBuffer(text, &scheme_specific_,
                         webutil_url::kSchemeSpecificCanonicalEscape,
                         webutil_url::kSchemeSpecificCanonicalUnescape);
  arena_->Shrink(scheme_specific_.size + 1, &scheme_specific_);
}

void URL::SetComponents(absl::string_view protocol, absl::string_view host,
                        uint16_t port, absl::string_view path,
                        absl::string_view params, absl::string_view query,
                        absl::string_view fragment) {
  set_protocol(protocol);
  set_host(host);
  port_ = port != 0 ? port : default_port_;
  set_path(path);
  set_params(params);
  set_query(query);
  set_fragment(fragment);
  if (!new_is_parsed_) parsed_ = true;
}

// ---- Relative references.

void URL::RelativizeWithBase(const URL& base) {
  using webutil_url::kProtocolEmptyHost;
  using webutil_url::kProtocolNetloc;
  using webutil_url::kProtocolRelative;
  const uint16_t flags = protocol_info_->flags;
  if (protocol_info_ != base.protocol_info_) {
    const uint16_t base_flags = base.protocol_info_->flags;
    if (host_.size == 0 && (flags & kProtocolRelative) &&
        (flags & kProtocolNetloc) && !(flags & kProtocolEmptyHost) &&
        (base_flags & kProtocolRelative) && (base_flags & kProtocolNetloc)) {
      CopyRaw(base.host_piece(), &host_);
      ClearCachedDomain();
    }
    if (flags & kProtocolRelative) CanonicalizePath();
    return;
  }
  if (!(flags & kProtocolRelative)) return;
  if (flags & kProtocolNetloc) {
    if (host_.size != 0) {
      CanonicalizePath();
      return;
    }
    if (base.host_.size != 0) {
      CopyRaw(base.host_piece(), &host_);
      ClearCachedDomain();
      port_ = base.port_;
    }
  }
  const absl::string_view base_path = base.path_piece();
  const absl::string_view base_params = base.params_piece();
  const size_t params_slash = base_params.rfind('/');
  const size_t path_slash = base_path.rfind('/');
  if (path_.size != 0) {
    if (path_.data[0] == '/') {
      CanonicalizePath();
      return;
    }
    if (params_slash != absl::string_view::npos) {
      std::string params(base_params.substr(0, params_slash + 1));
      params.append(path_.data, path_.size);
      params.append(params_.data, params_.size);
      CopyRaw(params, &params_);
      CopyRaw(base_path, &path_);
    } else if (path_slash != absl::string_view::npos) {
      std::string path(base_path.substr(0, path_slash + 1));
      path.append(path_.data, path_.size);
      CopyRaw(path, &path_);
    }
    CanonicalizePath();
    return;
  }
  if (params_.size != 0) {
    if (params_slash != absl::string_view::npos) {
      std::string params(base_params.substr(0, params_slash + 1));
      params.append(params_.data, params_.size);
      CopyRaw(params, &params_);
      CopyRaw(base_path, &path_);
    } else if (path_slash != absl::string_view::npos) {
      CopyRaw(base_path.substr(0, path_slash + 1), &path_);
    }
    return;
  }
  CopyRaw(base_path, &path_);
  CopyRaw(base_params, &params_);
  if (query_.size == 0) CopyRaw(base.query_piece(), &query_);
}

// ---- Assembly.

bool URL::UsesNetlocForm() const {
  const uint16_t flags = protocol_info_->flags;
  return (flags & webutil_url::kProtocolNetloc) ||
         (!(flags & webutil_url::kProtocolAuthority) && !new_is_parsed_);
}

bool URL::HostIsIPv6Literal() const {
  int colons = 0;
  for (size_t i = 0; i < host_.size; ++i) {
    const unsigned char c = static_cast<unsigned char>(host_.data[i]);
    if (!webutil_url::kIPv6AddressCharacters.contains(c)) return false;
    if (c == ':') ++colons;
  }
  return colons >= 2;
}

size_t URL::ComputeAssembleSize() const {
  if (!parsed_) return protocol_.size + scheme_specific_.size + 2;
  const char* name = protocol_info_->name;
  return 3 + (name != nullptr ? std::strlen(name) : 0) +
         (UsesNetlocForm() ? login_.size + host_.size + 13
                           : authority_.size + 4) +
         path_.size + params_.size + query_.size + fragment_.size + 1;
}

size_t URL::AssembleInternal(char* const start) const {
  char* out = start;
  auto append = [&out](const Buffer& buffer) {
    std::memcpy(out, buffer.data, buffer.size);
    out += buffer.size;
  };
  if (!parsed_) {
    append(protocol_);
    if (protocol_.size != 0) *out++ = ':';
    append(scheme_specific_);
    *out = '\0';
    return out - start;
  }
  const uint16_t flags = protocol_info_->flags;
  const char* name = protocol_info_->name;
  const bool has_scheme = name != nullptr && *name != '\0';
  if (has_scheme) {
    const size_t n = std::strlen(name);
    std::memcpy(out, name, n);
    out += n;
    *out++ = ':';
  }
  const bool path_needs_slash = path_.size == 0 || path_.data[0] != '/';
  if (UsesNetlocForm()) {
    const bool host_part =
        host_.size != 0 || (flags & webutil_url::kProtocolEmptyHost);
    if (host_part && (has_scheme || scheme_relative_)) {
      *out++ = '/';
      *out++ = '/';
    }
    if (login_.size != 0) {
      append(login_);
      *out++ = '@';
    }
    if (HostIsIPv6Literal()) {
      *out++ = '[';
      append(host_);
      *out++ = ']';
    } else {
      append(host_);
    }
    if (port_ != 0 && port_ != default_port_) {
      *out++ = ':';
      out = WritePort(port_, out);
    }
    if (host_part && path_needs_slash) *out++ = '/';
  } else {
    *out++ = '/';
    *out++ = '/';
    append(authority_);
    if (path_needs_slash) *out++ = '/';
  }
  append(path_);
  append(params_);
  append(query_);
  append(fragment_);
  *out = '\0';
  return out - start;
}

void URL::AssembleIntoBuffer(Buffer* buffer) {
  char* out = arena_->Alloc(ComputeAssembleSize(), buffer);
  const size_t n = AssembleInternal(out);
  buffer->size = n;
  arena_->Shrink(n + 1, buffer);
}

void URL::AssembleURL() { AssembleIntoBuffer(&url_); }

const char* URL::Assemble() {
  AssembleURL();
  return url_.data;
}

absl::string_view URL::AssembleStringPiece() {
  AssembleURL();
  return url_piece();
}

std::string URL::AssembleString() const {
  std::string out(ComputeAssembleSize(), '\0');
  out.resize(AssembleInternal(&out[0]));
  return out;
}

bool URL::AssembleWithLimits(std::string* out) const {
  *out = AssembleString();
  if (!parsed_) return valid_;
  if (!valid_) return false;
  if (fragment_.size == 0) return out->size() <= kMaxLenWithoutFrag;
  return out->size() <= kMaxLenWithFrag &&
         out->size() - fragment_.size <= kMaxLenWithoutFrag;
}

std::string URL::HostPort() const {
  if (host_.size == 0) return std::string();
  std::string out;
  out.reserve(host_.size + 8);
  const bool ipv6 = HostIsIPv6Literal();
  if (ipv6) out.push_back('[');
  out.append(host_.data, host_.size);
  if (ipv6) out.push_back(']');
  if (port_ != 0 && port_ != default_port_) {
    char digits[8];
    out.push_back(':');
    out.append(digits, WritePort(port_, digits) - digits);
  }
  return out;
}

std::string URL::PathParams() const {
  std::string out(path_piece());
  out.append(params_.data, params_.size);
  return out;
}

size_t URL::ComputePathParamsQuerySize() const {
  return path_.size + params_.size + query_.size + 4;
}

const char* URL::PathParamsQuery() {
  return PathParamsQueryStringPiece().data();
}

absl::string_view URL::PathParamsQueryStringPiece() {
  char* const start = arena_->Alloc(ComputePathParamsQuerySize(), &url_);
  char* out = start;
  if (path_.size == 0 || path_.data[0] != '/') *out++ = '/';
  for (const Buffer* part : {&path_, &params_, &query_}) {
    std::memcpy(out, part->data, part->size);
    out += part->size;
  }
  *out = '\0';
  url_.size = out - start;
  return url_piece();
}

std::string URL::PathParamsQueryString() const {
  std::string out;
  out.reserve(ComputePathParamsQuerySize());
  if (path_.size == 0 || path_.data[0] != '/') out.push_back('/');
  out.append(path_.data, path_.size);
  out.append(params_.data, params_.size);
  out.append(query_.data, query_.size);
  return out;
}

const std::vector<const char*>& URL::PathComponents() {
  if (path_components_ == nullptr) {
    path_components_ = std::make_unique<std::vector<const char*>>();
  }
  path_components_->clear();
  absl::string_view path = path_piece();
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  char* copy = Reserve(path.size(), &path_components_buf_);
  std::memcpy(copy, path.data(), path.size());
  copy[path.size()] = '\0';
  path_components_buf_.size = path.size();
  path_components_->push_back(copy);
  for (size_t i = 0; i < path.size(); ++i) {
    if (copy[i] == '/') {
      copy[i] = '\0';
      path_components_->push_back(copy + i + 1);
    }
  }
  return *path_components_;
}

// ---- Fingerprints.

uint64_t URL::Fingerprint() const {
  const size_t size = ComputeAssembleSize();
  webutil_url::internal::ScratchBuffer scratch(size);
  return FingerprintInterleavedImplementation(
      scratch.data(), AssembleInternal(scratch.data()));
}

uint64_t URL::Fingerprint(absl::string_view text) {
  return FingerprintInterleavedImplementation(text.data(), text.size());
}

uint64_t URL::NormalizedUrlFingerprint(absl::string_view text) {
  URL url(text);
  url.NormalizePath();
  return url.Fingerprint();
}

uint64_t URL::HostFingerprint() const {
  return FingerprintInterleavedImplementation(host_.data, host_.size);
}
