// CRC throughput: the table-driven engines against the byte-at-a-time loop
// of their definition and against zlib's crc32.
#include <zlib.h>

#include <cstdint>
#include <string>

#include "benchmark/benchmark.h"
#include "util/hash/crc.h"

namespace {

std::string Data(size_t n) {
  std::string data(n, '\0');
  uint32_t x = 12345;
  for (char& c : data) {
    x = x * 1103515245 + 12345;
    c = static_cast<char>(x >> 24);
  }
  return data;
}

void BM_CrcExtend(benchmark::State& state) {
  const CRC* crc = CRC::Default(static_cast<int>(state.range(0)), 0);
  const std::string data = Data(state.range(1));
  for (auto _ : state) {
    uint64_t lo, hi;
    crc->Empty(&lo, &hi);
    crc->Extend(&lo, &hi, data.data(), data.size());
    benchmark::DoNotOptimize(lo);
  }
  state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_CrcExtend)->ArgsProduct({{32, 64}, {1 << 10, 1 << 20}});

// The definition, one byte at a time through a 256-entry table.
void BM_ByteAtATime(benchmark::State& state) {
  uint64_t table[256];
  const uint64_t poly = state.range(0) == 32 ? 0xB9E50C1Du : 0xAB0547580DAAC74EULL;
  for (int b = 0; b < 256; ++b) {
    uint64_t v = b;
    for (int i = 0; i < 8; ++i) v = (v & 1) ? (v >> 1) ^ poly : v >> 1;
    table[b] = v;
  }
  const std::string data = Data(state.range(1));
  for (auto _ : state) {
    uint64_t crc = poly;
    for (unsigned char c : data) crc = table[(crc ^ c) & 0xFF] ^ (crc >> 8);
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_ByteAtATime)->ArgsProduct({{32, 64}, {1 << 10, 1 << 20}});

void BM_ZlibCrc32(benchmark::State& state) {
  const std::string data = Data(state.range(0));
  for (auto _ : state) {
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()),
                      static_cast<uInt>(data.size()));
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_ZlibCrc32)->Arg(1 << 10)->Arg(1 << 20);

}  // namespace
