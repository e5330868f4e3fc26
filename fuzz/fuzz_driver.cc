// Runs a libFuzzer-form target without libFuzzer: every input file named on
// the command line (directories are read whole, in name order), then
// `--runs` deterministic mutations of them. The same seed gives the same
// cases on every machine.
//
//   uri_fuzzer [--runs N] [--seed S] [--max_len L] [--save DIR] PATH...
//
// A failing case stops the process (CHECK, sanitizer report); its input is
// written first to DIR (default: the working directory) as
// "fuzz-crash-<case>" so that it can be replayed by naming the file.
#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc,
                                                           char*** argv);
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(
    void (*callback)());

namespace {

// The case being run, for the crash handlers.
std::string* current_input = nullptr;
long current_case = -1;
char crash_path[4096];

void SaveCurrentInput() {
  if (current_input == nullptr) return;
  std::snprintf(crash_path + strlen(crash_path), 32, "%ld", current_case);
  FILE* file = std::fopen(crash_path, "wb");
  if (file != nullptr) {
    std::fwrite(current_input->data(), 1, current_input->size(), file);
    std::fclose(file);
    std::fprintf(stderr, "fuzz driver: input of case %ld written to %s\n",
                 current_case, crash_path);
  }
  current_input = nullptr;
}

void OnSignal(int signal_number) {
  SaveCurrentInput();
  std::signal(signal_number, SIG_DFL);
  raise(signal_number);
}

bool ReadFile(const std::filesystem::path& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream bytes;
  bytes << in.rdbuf();
  *out = bytes.str();
  return true;
}

// Texts that make lengths and counts large or negative.
const char* const kHugeLengths[] = {
    "\xff\xff\xff\xff\x0f", "\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01",
    "\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80", "4294967295",
    "2147483648",           "-1",
    "99999999999999999999", "2147483647"};
// Bytes that end or start UTF-8 sequences and delimit the parsed syntaxes.
const char kInterestingBytes[] = {
    '\x00', '\x80', '\xc0', '\xff', '\xed', '\xf4', '"', ':', '=', '/', '%',
    '#',    '&',    ';',    ',',    '?',    '\t',   ' ', '\n', '=', '.'};

class Mutator {
 public:
  Mutator(uint64_t seed, size_t max_len) : random_(seed), max_len_(max_len) {}

  std::string Mutate(const std::string& base,
                     const std::vector<std::string>& seeds) {
    std::string out = base;
    const int steps = 1 + Below(4);
    for (int i = 0; i < steps; ++i) Step(&out, seeds);
    if (out.size() > max_len_) out.resize(max_len_);
    return out;
  }

 private:
  size_t Below(size_t n) { return n == 0 ? 0 : random_() % n; }

  void Step(std::string* s, const std::vector<std::string>& seeds) {
    const size_t at = Below(s->size() + 1);
    switch (Below(9)) {
      case 0:  // flip a bit
        if (!s->empty()) (*s)[Below(s->size())] ^= 1 << Below(8);
        break;
      case 1:  // overwrite a byte
        if (!s->empty()) {
          (*s)[Below(s->size())] =
              Below(3) == 0 ? static_cast<char>(random_())
                            : kInterestingBytes[Below(sizeof(kInterestingBytes))];
        }
        break;
      case 2:  // insert a byte
        s->insert(at, 1, kInterestingBytes[Below(sizeof(kInterestingBytes))]);
        break;
      case 3:  // delete a range
        if (!s->empty()) s->erase(Below(s->size()), 1 + Below(8));
        break;
      case 4:  // truncate
        s->resize(Below(s->size() + 1));
        break;
      case 5: {  // repeat a piece
        if (s->empty()) break;
        const size_t from = Below(s->size());
        const std::string piece = s->substr(from, 1 + Below(16));
        s->insert(at, piece);
        break;
      }
      case 6:  // a huge length
        s->insert(at, kHugeLengths[Below(std::size(kHugeLengths))]);
        break;
      case 7: {  // splice in a piece of another input
        if (seeds.empty()) break;
        const std::string& other = seeds[Below(seeds.size())];
        if (other.empty()) break;
        const size_t from = Below(other.size());
        s->insert(at, other.substr(from, 1 + Below(32)));
        break;
      }
      case 8:  // a random byte anywhere
        s->insert(at, 1, static_cast<char>(random_()));
        break;
    }
  }

  std::mt19937_64 random_;
  size_t max_len_;
};

int Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s [--runs N] [--seed S] [--max_len L] [--save DIR] "
               "PATH...\n",
               program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  long runs = 0;
  uint64_t seed = 1;
  size_t max_len = 4096;
  std::string save_dir = ".";
  std::vector<std::filesystem::path> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* {
      return i + 1 < argc ? argv[++i] : nullptr;
    };
    const char* v = nullptr;
    if (arg == "--runs" && (v = value())) {
      runs = std::strtol(v, nullptr, 10);
    } else if (arg == "--seed" && (v = value())) {
      seed = std::strtoull(v, nullptr, 10);
    } else if (arg == "--max_len" && (v = value())) {
      max_len = std::strtoul(v, nullptr, 10);
    } else if (arg == "--save" && (v = value())) {
      save_dir = v;
    } else if (!arg.empty() && arg[0] != '-') {
      paths.emplace_back(arg);
    } else {
      return Usage(argv[0]);
    }
  }

  std::vector<std::string> inputs;
  for (const auto& path : paths) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(path)) {
      for (const auto& entry : std::filesystem::directory_iterator(path)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
      std::sort(files.begin(), files.end());
    } else {
      files.push_back(path);
    }
    for (const auto& file : files) {
      std::string bytes;
      if (!ReadFile(file, &bytes)) {
        std::fprintf(stderr, "fuzz driver: cannot read %s\n", file.c_str());
        return 2;
      }
      inputs.push_back(std::move(bytes));
    }
  }

  std::snprintf(crash_path, sizeof(crash_path) - 32, "%s/fuzz-crash-",
                save_dir.c_str());
  for (const int signal_number : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
    std::signal(signal_number, OnSignal);
  }
  if (__sanitizer_set_death_callback != nullptr) {
    __sanitizer_set_death_callback(SaveCurrentInput);
  }

  auto run = [](std::string input, long index) {
    current_input = &input;
    current_case = index;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()),
                           input.size());
    current_input = nullptr;
  };
  long index = 0;
  run(std::string(), index++);
  for (const std::string& input : inputs) run(input, index++);
  Mutator mutator(seed, max_len);
  // Every other case mutates the previous one further, so that mutations
  // pile up; the rest start again from the inputs in turn.
  std::string previous;
  for (long i = 0; i < runs; ++i) {
    const std::string& base =
        i % 2 == 1 ? previous
                   : (inputs.empty() ? std::string() : inputs[(i / 2) % inputs.size()]);
    std::string mutant = mutator.Mutate(base, inputs);
    previous = mutant;
    run(std::move(mutant), index++);
  }
  std::printf("fuzz driver: %zu inputs and %ld mutations (seed %llu) passed\n",
              inputs.size(), runs, static_cast<unsigned long long>(seed));
  return 0;
}
