// Record reads on the innermost lookup path and the checksum pass over a
// whole package file, each beside a plain reference loop.
#include <cstdint>
#include <cstring>
#include <vector>

#include "benchmark/benchmark.h"
#include "translating/native_app/dictionary/bitstring.h"
#include "translating/native_app/dictionary/mergeddictsanity.h"

namespace {

BitString MakeBlock(uint32_t width, uint32_t count) {
  BitString bits;
  uint32_t x = 12345;
  const uint32_t mask = width == 32 ? ~0u : (1u << width) - 1;
  for (uint32_t i = 0; i < count; ++i) {
    x = x * 1103515245u + 12345u;
    bits.append(x & mask, width);
  }
  return bits;
}

void BM_GetField(benchmark::State& state) {
  const uint32_t width = state.range(0);
  const BitString bits = MakeBlock(width, 1 << 16);
  for (auto _ : state) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < (1u << 16); ++i) sum += GetField(bits.data(), i * width, width);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() << 16);
}
BENCHMARK(BM_GetField)->Arg(12)->Arg(20)->Arg(32);

// Reference: an unchecked 64-bit window read.
void BM_GetFieldReference(benchmark::State& state) {
  const uint32_t width = state.range(0);
  BitString bits = MakeBlock(width, 1 << 16);
  std::vector<uint32_t> words(bits.words().begin() + 1, bits.words().end());
  words.push_back(0);
  const uint64_t mask = (uint64_t{1} << width) - 1;
  for (auto _ : state) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < (1u << 16); ++i) {
      const uint32_t p = i * width;
      uint64_t window;
      std::memcpy(&window, &words[p / 32], sizeof(window));
      sum += static_cast<uint32_t>((window >> (p % 32)) & mask);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() << 16);
}
BENCHMARK(BM_GetFieldReference)->Arg(12)->Arg(20)->Arg(32);

void BM_CalcChecksum(benchmark::State& state) {
  const std::vector<uint32_t> words(1 << 20, 0x9E3779B9u);
  for (auto _ : state) {
    benchmark::DoNotOptimize(translating::native_app::mergeddict::CalcChecksum(
        words.data(), words.size() * 4));
  }
  state.SetBytesProcessed(state.iterations() * words.size() * 4);
}
BENCHMARK(BM_CalcChecksum);

void BM_CalcChecksumReference(benchmark::State& state) {
  const std::vector<uint32_t> words(1 << 20, 0x9E3779B9u);
  for (auto _ : state) {
    uint32_t sum = 0;
    for (uint32_t w : words) sum += w;
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * words.size() * 4);
}
BENCHMARK(BM_CalcChecksumReference);

}  // namespace
