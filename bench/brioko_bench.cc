// The block compressor on 4 MiB of text-like data against zlib's deflate
// at level 1 and inflate, and the running file checksum against zlib's
// crc32 over the same bytes. Compression ratios are reported as counters.
#include <zlib.h>

#include <cstdint>
#include <string>

#include "benchmark/benchmark.h"
#include "file/base/checksummer.h"
#include "util/compression/brioko/internal/brioko.h"

namespace {

constexpr size_t kSize = 4 << 20;

// Words of a small vocabulary with some capitals and digits.
const std::string& TextData() {
  static const std::string* const data = [] {
    static const char* const kWords[] = {
        "the",    "inline", "file",   "system",  "keeps",  "compressed",
        "data",   "in",     "names",  "of",      "a",      "block",
        "and",    "copies", "bytes",  "through", "buffer", "writer",
        "sink",   "source", "length", "header",  "table",  "literal",
        "stream", "error",  "status", "options", "to",     "from"};
    auto* s = new std::string;
    uint32_t x = 12345;
    while (s->size() < kSize) {
      x = x * 1103515245u + 12345u;
      const uint32_t r = x >> 8;
      if (r % 11 == 0) s->push_back(static_cast<char>('A' + r % 26));
      if (r % 17 == 0) s->append(std::to_string(r % 1000));
      s->append(kWords[r % 30]);
      s->push_back(r % 13 == 0 ? '\n' : ' ');
    }
    s->resize(kSize);
    return s;
  }();
  return *data;
}

std::string Deflated(int level) {
  const std::string& data = TextData();
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(&out[0]), &size,
            reinterpret_cast<const Bytef*>(data.data()), data.size(), level);
  out.resize(size);
  return out;
}

void BM_BriokoCompress(benchmark::State& state) {
  const std::string& data = TextData();
  util::compression::brioko::Brioko brioko;
  std::string out;
  for (auto _ : state) {
    brioko.Compress(data, &out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * data.size());
  state.counters["ratio"] = static_cast<double>(out.size()) / data.size();
}
BENCHMARK(BM_BriokoCompress);

void BM_ZlibDeflateLevel1(benchmark::State& state) {
  const std::string& data = TextData();
  std::string out;
  for (auto _ : state) {
    out = Deflated(1);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * data.size());
  state.counters["ratio"] = static_cast<double>(out.size()) / data.size();
}
BENCHMARK(BM_ZlibDeflateLevel1);

void BM_BriokoUncompress(benchmark::State& state) {
  const std::string& data = TextData();
  util::compression::brioko::Brioko brioko;
  std::string compressed;
  brioko.Compress(data, &compressed);
  std::string out;
  for (auto _ : state) {
    if (!brioko.Uncompress(compressed, &out)) state.SkipWithError("corrupt");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_BriokoUncompress);

void BM_ZlibInflate(benchmark::State& state) {
  const std::string& data = TextData();
  const std::string compressed = Deflated(1);
  std::string out(data.size(), '\0');
  for (auto _ : state) {
    uLongf size = out.size();
    if (uncompress(reinterpret_cast<Bytef*>(&out[0]), &size,
                   reinterpret_cast<const Bytef*>(compressed.data()),
                   compressed.size()) != Z_OK) {
      state.SkipWithError("corrupt");
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_ZlibInflate);

void BM_ChecksumStateAdd(benchmark::State& state) {
  const std::string& data = TextData();
  for (auto _ : state) {
    ChecksumState checksum;
    checksum.Add(data.data(), data.size());
    benchmark::DoNotOptimize(checksum.Checksum());
  }
  state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_ChecksumStateAdd);

void BM_ZlibCrc32(benchmark::State& state) {
  const std::string& data = TextData();
  for (auto _ : state) {
    benchmark::DoNotOptimize(crc32(0, reinterpret_cast<const Bytef*>(data.data()),
                                   static_cast<uInt>(data.size())));
  }
  state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_ZlibCrc32);

}  // namespace
