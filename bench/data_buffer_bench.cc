// DataBuffer against absl::Cord and std::string: appending 1 MiB in small
// and large pieces and moving it onto a second buffer that already holds a
// few bytes; and reading 1 MiB of varints through a position against
// Varint over the same bytes in one flat string.
#include <malloc.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>

#include "absl/strings/cord.h"
#include "benchmark/benchmark.h"
#include "iobuffer/data_buffer.h"
#include "util/coding/varint.h"

namespace {

constexpr int64_t kTotal = 1 << 20;

// Every side allocates and frees megabytes in each iteration. glibc moves
// its mmap and trim thresholds with the largest block freed so far, so a
// figure would depend on what ran before it (a string or cord of 1 MiB
// mapped and unmapped in every iteration, or kept on the heap); fixed
// thresholds keep every block on the heap.
const bool kFixedMallocThresholds =
    mallopt(M_MMAP_THRESHOLD, 64 << 20) == 1 &&
    mallopt(M_TRIM_THRESHOLD, 256 << 20) == 1;
constexpr char kHeader[] = "0123456789abcdef";

// The block sizes every I/O buffer of the system uses.
constexpr int kMaxBlockSize = 1024;
constexpr int kHeadroom = 16;

std::string Piece(int64_t size) { return std::string(size, 'p'); }

void BM_DataBufferAppendAndMove(benchmark::State& state) {
  const std::string piece = Piece(state.range(0));
  for (auto _ : state) {
    DataBuffer src(kMaxBlockSize, kHeadroom, 0);
    for (int64_t done = 0; done < kTotal; done += piece.size()) {
      src.Append(piece.data(), piece.size());
    }
    DataBuffer dst(kMaxBlockSize, kHeadroom, 0);
    dst.Append(kHeader, sizeof(kHeader) - 1);
    dst.AppendBuffer(&src);
    benchmark::DoNotOptimize(dst.length());
  }
  state.SetBytesProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_DataBufferAppendAndMove)->Arg(16)->Arg(64 << 10);

void BM_CordAppendAndMove(benchmark::State& state) {
  const std::string piece = Piece(state.range(0));
  for (auto _ : state) {
    absl::Cord src;
    for (int64_t done = 0; done < kTotal; done += piece.size()) {
      src.Append(piece);
    }
    absl::Cord dst(kHeader);
    dst.Append(std::move(src));
    benchmark::DoNotOptimize(dst.size());
  }
  state.SetBytesProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_CordAppendAndMove)->Arg(16)->Arg(64 << 10);

void BM_StringAppendAndMove(benchmark::State& state) {
  const std::string piece = Piece(state.range(0));
  for (auto _ : state) {
    std::string src;
    for (int64_t done = 0; done < kTotal; done += piece.size()) {
      src.append(piece);
    }
    std::string dst(kHeader);
    dst.append(src);
    benchmark::DoNotOptimize(dst.size());
  }
  state.SetBytesProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_StringAppendAndMove)->Arg(16)->Arg(64 << 10);

// 1 MiB of varints of mixed lengths (1 to 10 bytes).
const std::string& EncodedVarints() {
  static const std::string* encoded = [] {
    auto* out = new std::string;
    std::mt19937_64 random(1);
    while (out->size() < kTotal) {
      const int bits = random() % 64 + 1;
      Varint::Append64(out, random() >> (64 - bits));
    }
    return out;
  }();
  return *encoded;
}

void BM_DataPositionReadVarints(benchmark::State& state) {
  const std::string& encoded = EncodedVarints();
  DataBuffer buffer(kMaxBlockSize, kHeadroom, 0);
  buffer.Append(encoded.data(), encoded.size());
  for (auto _ : state) {
    DataPosition pos(&buffer);
    uint64_t sum = 0, value;
    while (pos.ReadVarint64Helper(&value) != 0) sum += value;
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * encoded.size());
}
BENCHMARK(BM_DataPositionReadVarints);

void BM_FlatStringReadVarints(benchmark::State& state) {
  const std::string& encoded = EncodedVarints();
  for (auto _ : state) {
    const char* p = encoded.data();
    const char* const limit = p + encoded.size();
    uint64_t sum = 0, value;
    while (p != limit && (p = Varint::Parse64WithLimit(p, limit, &value))) {
      sum += value;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * encoded.size());
}
BENCHMARK(BM_FlatStringReadVarints);

}  // namespace
