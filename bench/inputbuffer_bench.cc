// Reading every line of a 1 MB in-memory file: InputBuffer::ReadLine over a
// file opened by path under "/memfile", against std::getline over an
// std::istringstream of the same bytes.
#include <cstddef>
#include <random>
#include <sstream>
#include <string>

#include "base/init_quillon.h"
#include "benchmark/benchmark.h"
#include "file/base/filefactory.h"
#include "file/base/inputbuffer.h"
#include "file/base/operation.h"
#include "file/memfile/memfile.h"

namespace {

constexpr char kPath[] = "/memfile/bench/lines.txt";

// About 1 MB of text lines of 0 to 120 characters.
const std::string& Text() {
  static const std::string* const text = [] {
    auto* bytes = new std::string;
    std::mt19937 random(1);
    while (bytes->size() < (1 << 20)) {
      const size_t length = random() % 121;
      for (size_t i = 0; i < length; ++i) {
        bytes->push_back(static_cast<char>('a' + random() % 26));
      }
      bytes->push_back('\n');
    }
    return bytes;
  }();
  return *text;
}

void RegisterOnce() {
  static const bool registered = [] {
    static char program[] = "inputbuffer_bench";
    char* args[] = {program, nullptr};
    char** argv = args;
    int argc = 1;
    InitQuillon(program, &argc, &argv, true);
    MemFileRegister(kPath, Text(), kDisallowMMap);
    return true;
  }();
  (void)registered;
}

void BM_InputBufferReadLine(benchmark::State& state) {
  RegisterOnce();
  for (auto _ : state) {
    InputBuffer reader(file::OpenOrDie(kPath, "r", file::Defaults()));
    std::string line;
    size_t bytes = 0;
    while (reader.ReadLine(&line)) bytes += line.size() + 1;
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * Text().size());
}
BENCHMARK(BM_InputBufferReadLine);

void BM_GetlineIstringstream(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::istringstream in(Text());
    state.ResumeTiming();
    std::string line;
    size_t bytes = 0;
    while (std::getline(in, line)) bytes += line.size() + 1;
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * Text().size());
}
BENCHMARK(BM_GetlineIstringstream);

}  // namespace
