// Builds "public_suffix_rules.dat" at build time:
//   gen_public_suffix_rules LIST CHANGES OUTPUT
// The changes are applied first, as when the trie is rebuilt from the
// embedded table (whose changes entry sorts first). Fails on a refused
// build or a failed save.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "webutil/url/public_suffix_builder.h"

namespace {

bool ReadWholeFile(const char* path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream contents;
  contents << in.rdbuf();
  *text = contents.str();
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s LIST CHANGES OUTPUT\n", argv[0]);
    return 2;
  }
  std::string list, changes;
  for (const auto& input : {std::make_pair(argv[1], &list),
                            std::make_pair(argv[2], &changes)}) {
    if (!ReadWholeFile(input.first, input.second)) {
      std::fprintf(stderr, "cannot read %s\n", input.first);
      return 1;
    }
  }
  webutil_url::PublicSuffixBuilder builder;
  builder.ProcessChanges(changes);
  builder.AddRules(list);
  const absl::Status status = builder.WriteFile(argv[3]);
  if (!status.ok()) {
    std::fprintf(stderr, "%s\n", status.ToString().c_str());
    return 1;
  }
  return 0;
}
