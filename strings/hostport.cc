#include "strings/hostport.h"

#include <cstdlib>
#include <cstring>

#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"

namespace VANTRx_strings {
namespace {

bool NeedsBrackets(absl::string_view host) {
  return !host.empty() && host[0] != '[' &&
         host.find(':') != absl::string_view::npos;
}

bool ParsePortText(absl::string_view text, uint16_t* port) {
  if (text.empty() || text.size() > 5) return false;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > 65535) return false;
  *port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

bool ParseHostOptionalPort(absl::string_view text, int default_port,
                           absl::string_view* host, uint16_t* port) {
  absl::string_view host_text;
  absl::string_view port_text;
  bool has_port = false;
  if (!text.empty() && text[0] == '[') {
    const size_t close = text.rfind(']');
    if (close == absl::string_view::npos) return false;
    absl::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.size() < 2 || rest[0] != ':') return false;
      port_text = rest.substr(1);
      has_port = true;
    }
    host_text = text.substr(1, close - 1);
    if (host_text.find(':') == absl::string_view::npos) return false;
  } else {
    const size_t colon = text.find(':');
    if (colon == absl::string_view::npos ||
        text.find(':', colon + 1) != absl::string_view::npos) {
      host_text = text;
    } else {
      host_text = text.substr(0, colon);
      port_text = text.substr(colon + 1);
      if (port_text.empty()) return false;
      has_port = true;
    }
  }
  uint16_t value;
  if (has_port) {
    if (!ParsePortText(port_text, &value)) return false;
  } else {
    if (default_port < 0 || default_port > 65535) return false;
    value = static_cast<uint16_t>(default_port);
  }
  *host = host_text;
  *port = value;
  return true;
}

bool ParseHostOptionalPortString(absl::string_view text, int default_port,
                                 std::string* host, uint16_t* port) {
  absl::string_view view;
  if (!ParseHostOptionalPort(text, default_port, &view, port)) return false;
  host->assign(view.data(), view.size());
  return true;
}

int ParseHostPortList(const char* text, std::vector<HostPortPair>* pairs) {
  if (text == nullptr) return 0;
  const std::string copy(text);
  int count = 0;
  for (absl::string_view token :
       absl::StrSplit(copy, absl::ByAnyChar(" \t\n,"), absl::SkipEmpty())) {
    std::string host;
    uint16_t port;
    if (!ParseHostOptionalPortString(token, -1, &host, &port)) {
      HostPortPairVectorClear(pairs);
      return 0;
    }
    ++count;
    if (pairs != nullptr) pairs->push_back({strdup(host.c_str()), port});
  }
  return count;
}

void HostPortPairVectorClear(std::vector<HostPortPair>* pairs) {
  if (pairs == nullptr) return;
  for (HostPortPair& pair : *pairs) free(pair.host);
  pairs->clear();
}

std::string HostOnlyString(absl::string_view host) {
  if (host.data() == nullptr) return "(null)";
  if (NeedsBrackets(host)) return absl::StrCat("[", host, "]");
  return std::string(host);
}

std::string HostPortString(absl::string_view host, uint16_t port) {
  if (host.data() == nullptr) return absl::StrCat("(null):", port);
  if (NeedsBrackets(host)) return absl::StrCat("[", host, "]:", port);
  return absl::StrCat(host, ":", port);
}

bool ParseIpQuarduple(absl::string_view text, uint32_t wildcard_value,
                      uint32_t* address) {
  std::vector<absl::string_view> fields = absl::StrSplit(text, '.');
  // One '.' after the fourth field is tolerated.
  if (fields.size() == 5 && fields[4].empty()) fields.pop_back();
  if (fields.size() != 4) return false;
  uint32_t packed = 0;
  for (absl::string_view field : fields) {
    if (field.empty()) return false;
    uint32_t value;
    if (field == "*") {
      value = wildcard_value;
    } else {
      int32_t parsed;
      if (!absl::SimpleAtoi(field, &parsed) || parsed < 0) return false;
      value = parsed > 255 ? 255 : static_cast<uint32_t>(parsed);
    }
    packed = (packed << 8) | (value & 0xFF);
  }
  *address = packed;
  return true;
}

bool ParseIpRange(const std::string& text, uint32_t* low, uint32_t* high) {
  const size_t dash = text.find('-');
  if (dash != std::string::npos) {
    if (!ParseIpQuarduple(absl::string_view(text).substr(0, dash), 0, low) ||
        !ParseIpQuarduple(absl::string_view(text).substr(dash + 1), 255,
                          high)) {
      return false;
    }
    return *high >= *low;
  }
  const size_t slash = text.find('/');
  if (slash != std::string::npos) {
    uint32_t address;
    if (!ParseIpQuarduple(absl::string_view(text).substr(0, slash), 0,
                          &address)) {
      return false;
    }
    *low = address;
    int32_t bits;
    if (!absl::SimpleAtoi(absl::string_view(text).substr(slash + 1), &bits) ||
        bits < 0) {
      return false;
    }
    if (bits > 255) bits = 255;
    if (bits < 8 || bits > 32) return false;
    // 64-bit arithmetic: shifting a 32-bit value by 32 is undefined.
    const uint32_t mask =
        static_cast<uint32_t>(~((uint64_t{1} << (32 - bits)) - 1));
    *low = address & mask;
    *high = address | ~mask;
    return true;
  }
  return ParseIpQuarduple(text, 0, low) && ParseIpQuarduple(text, 255, high);
}

}  // namespace VANTRx_strings
