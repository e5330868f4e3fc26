// Address text: parsing and printing of IPAddress, socket addresses and
// ranges against the C library's inet_pton and inet_ntop on the same
// addresses (for ranges, inet_pton with the length read beside it).
#include <arpa/inet.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "net/base/ipaddress.h"

namespace {

// Half IPv4, half IPv6 (with zero runs, as real addresses have).
std::vector<std::string> AddressTexts() {
  std::mt19937 random(1);
  std::vector<std::string> texts;
  for (int i = 0; i < 1024; ++i) {
    char buffer[INET6_ADDRSTRLEN];
    if (i % 2 == 0) {
      in_addr addr;
      addr.s_addr = random();
      inet_ntop(AF_INET, &addr, buffer, sizeof(buffer));
    } else {
      in6_addr addr{};
      addr.s6_addr[0] = 0x20;
      addr.s6_addr[1] = 0x01;
      for (int b = 8; b < 16; b += random() % 3 + 1) addr.s6_addr[b] = random();
      inet_ntop(AF_INET6, &addr, buffer, sizeof(buffer));
    }
    texts.push_back(buffer);
  }
  return texts;
}

void BM_StringToIPAddress(benchmark::State& state) {
  const std::vector<std::string> texts = AddressTexts();
  net_base::IPAddress address;
  for (auto _ : state) {
    for (const std::string& text : texts) {
      benchmark::DoNotOptimize(
          net_base::StringToIPAddress(absl::string_view(text), &address));
    }
  }
  state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_StringToIPAddress);

// The C-string form: without the view's NUL check and copy.
void BM_StringToIPAddressCString(benchmark::State& state) {
  const std::vector<std::string> texts = AddressTexts();
  net_base::IPAddress address;
  for (auto _ : state) {
    for (const std::string& text : texts) {
      benchmark::DoNotOptimize(
          net_base::StringToIPAddress(text.c_str(), &address));
    }
  }
  state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_StringToIPAddressCString);

// The reference: inet_pton on NUL-terminated texts, IPv4 then IPv6.
void BM_InetPton(benchmark::State& state) {
  const std::vector<std::string> texts = AddressTexts();
  in6_addr addr;
  for (auto _ : state) {
    for (const std::string& text : texts) {
      benchmark::DoNotOptimize(inet_pton(AF_INET, text.c_str(), &addr) == 1 ||
                               inet_pton(AF_INET6, text.c_str(), &addr) == 1);
    }
  }
  state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_InetPton);

std::vector<net_base::IPAddress> Addresses() {
  std::vector<net_base::IPAddress> addresses;
  for (const std::string& text : AddressTexts()) {
    net_base::IPAddress address;
    net_base::StringToIPAddress(text, &address);
    addresses.push_back(address);
  }
  return addresses;
}

void BM_IPAddressToCharBuf(benchmark::State& state) {
  const std::vector<net_base::IPAddress> addresses = Addresses();
  char buffer[INET6_ADDRSTRLEN];
  for (auto _ : state) {
    for (const net_base::IPAddress& address : addresses) {
      benchmark::DoNotOptimize(address.ToCharBuf(buffer));
    }
  }
  state.SetItemsProcessed(state.iterations() * addresses.size());
}
BENCHMARK(BM_IPAddressToCharBuf);

// The reference: inet_ntop of the same addresses.
void BM_InetNtop(benchmark::State& state) {
  const std::vector<net_base::IPAddress> addresses = Addresses();
  std::vector<in6_addr> raw(addresses.size());
  std::vector<int> families(addresses.size());
  for (size_t i = 0; i < addresses.size(); ++i) {
    families[i] = addresses[i].address_family();
    if (families[i] == AF_INET) {
      const in_addr v4 = addresses[i].ipv4_address();
      std::memcpy(&raw[i], &v4, sizeof(v4));
    } else {
      raw[i] = addresses[i].ipv6_address();
    }
  }
  char buffer[INET6_ADDRSTRLEN];
  for (auto _ : state) {
    for (size_t i = 0; i < raw.size(); ++i) {
      benchmark::DoNotOptimize(
          inet_ntop(families[i], &raw[i], buffer, sizeof(buffer)));
    }
  }
  state.SetItemsProcessed(state.iterations() * raw.size());
}
BENCHMARK(BM_InetNtop);

void BM_SocketAddressRoundTrip(benchmark::State& state) {
  std::vector<std::string> texts;
  for (const net_base::IPAddress& address : Addresses()) {
    texts.push_back(net_base::SocketAddress(address, 8080).ToString());
  }
  net_base::SocketAddress parsed;
  for (auto _ : state) {
    for (const std::string& text : texts) {
      net_base::StringToSocketAddress(text, &parsed);
      benchmark::DoNotOptimize(parsed.ToString());
    }
  }
  state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_SocketAddressRoundTrip);

void BM_StringToIPRange(benchmark::State& state) {
  std::vector<std::string> texts;
  for (const net_base::IPAddress& address : Addresses()) {
    texts.push_back(net_base::IPRange(address, 24).ToString());
  }
  net_base::IPRange range;
  for (auto _ : state) {
    for (const std::string& text : texts) {
      benchmark::DoNotOptimize(net_base::StringToIPRange(text, &range));
    }
  }
  state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_StringToIPRange);

// The reference for ranges, as a caller of the C library writes it: split
// at the slash, inet_pton the address, read the length and clear the host
// bits.
bool InetPtonRange(const std::string& text, unsigned char (&bytes)[16],
                   int* length) {
  const size_t slash = text.find('/');
  char address[INET6_ADDRSTRLEN];
  if (slash == std::string::npos || slash >= sizeof(address)) return false;
  std::memcpy(address, text.data(), slash);
  address[slash] = '\0';
  int bits = 32;
  if (inet_pton(AF_INET, address, bytes) != 1) {
    bits = 128;
    if (inet_pton(AF_INET6, address, bytes) != 1) return false;
  }
  const char* const end = text.data() + text.size();
  const auto [rest, error] = std::from_chars(text.data() + slash + 1, end, *length);
  if (error != std::errc() || rest != end || *length < 0 || *length > bits) {
    return false;
  }
  for (int bit = *length; bit < bits; ++bit) {
    bytes[bit / 8] &= static_cast<unsigned char>(~(0x80 >> (bit % 8)));
  }
  return true;
}

void BM_InetPtonRange(benchmark::State& state) {
  std::vector<std::string> texts;
  for (const net_base::IPAddress& address : Addresses()) {
    texts.push_back(net_base::IPRange(address, 24).ToString());
  }
  unsigned char bytes[16];
  int length;
  for (auto _ : state) {
    for (const std::string& text : texts) {
      benchmark::DoNotOptimize(InetPtonRange(text, bytes, &length));
      benchmark::DoNotOptimize(bytes);
    }
  }
  state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_InetPtonRange);

}  // namespace
