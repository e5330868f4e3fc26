// write_darts_units INPUT OUTPUT: reads lines "key<TAB>value" (keys without
// tab, line feed or NUL; decimal values from 0 to 2147483647) and writes the
// little-endian unit array of a darts-clone double array holding them.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "absl/strings/numbers.h"
#include "tools/darts_clone/unit_array_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: write_darts_units INPUT OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "write_darts_units: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::vector<darts_clone::KeyValue> entries;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const size_t tab = line.rfind('\t');
    darts_clone::KeyValue entry;
    if (tab == std::string::npos ||
        !absl::SimpleAtoi(line.substr(tab + 1), &entry.value)) {
      std::cerr << "write_darts_units: " << argv[1] << ":" << number
                << ": expected key<TAB>value\n";
      return 1;
    }
    entry.key = line.substr(0, tab);
    entries.push_back(std::move(entry));
  }
  const auto units = darts_clone::BuildUnitArray(std::move(entries));
  if (!units.ok()) {
    std::cerr << "write_darts_units: " << units.status() << "\n";
    return 1;
  }
  const std::string bytes = darts_clone::UnitsToBytes(*units);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) {
    std::cerr << "write_darts_units: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
