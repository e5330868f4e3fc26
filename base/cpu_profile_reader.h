// Reads a CPU profile file back, for tests.
#ifndef BASE_CPU_PROFILE_READER_H_
#define BASE_CPU_PROFILE_READER_H_

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace base {
namespace testing_internal {

struct CpuProfileRecord {
  intptr_t count;
  std::vector<uintptr_t> stack;
};

struct CpuProfileFile {
  bool valid = false;
  std::vector<intptr_t> header;
  std::vector<CpuProfileRecord> records;
  std::string map;  // the text after the trailer
};

inline CpuProfileFile ReadCpuProfile(const std::string& path) {
  CpuProfileFile result;
  std::ifstream in(path, std::ios::binary);
  if (!in) return result;
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string bytes = buffer.str();
  size_t at = 0;
  auto word = [&](intptr_t* value) {
    if (at + sizeof(intptr_t) > bytes.size()) return false;
    memcpy(value, bytes.data() + at, sizeof(intptr_t));
    at += sizeof(intptr_t);
    return true;
  };
  for (int i = 0; i < 5; ++i) {
    intptr_t value;
    if (!word(&value)) return result;
    result.header.push_back(value);
  }
  while (true) {
    intptr_t count, depth;
    if (!word(&count) || !word(&depth) || depth < 0) return result;
    CpuProfileRecord record{count, {}};
    for (intptr_t i = 0; i < depth; ++i) {
      intptr_t frame;
      if (!word(&frame)) return result;
      record.stack.push_back(static_cast<uintptr_t>(frame));
    }
    if (count == 0 && depth == 1 && record.stack[0] == 0) break;  // trailer
    result.records.push_back(record);
  }
  result.map = bytes.substr(at);
  result.valid = true;
  return result;
}

}  // namespace testing_internal
}  // namespace base

#endif  // BASE_CPU_PROFILE_READER_H_
