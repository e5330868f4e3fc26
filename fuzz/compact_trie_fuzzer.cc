// The prefix trie under any keys: a script of inserts, removals, lookups
// and longest matches (keys separated by newlines) agrees with a std::map
// after every step, and the traversal lists the map's contents in order.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "absl/log/check.h"
#include "fuzz/fuzz_input.h"
#include "util/ztl/compacttrie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput in(data, size);
  ztl::CompactTrie<int, false> trie;
  std::map<std::string, int> model;
  for (int step = 0; !in.empty() && step < 2000; ++step) {
    const uint8_t op = in.Byte() % 4;
    const std::string key(in.Until('\n'));
    switch (op) {
      case 0:
        trie.AddKeyValue(key, step);
        model[key] = step;
        break;
      case 1:
        CHECK_EQ(trie.Remove(key), model.erase(key) > 0) << key;
        break;
      case 2: {
        const int* value = trie.GetValue(key);
        auto it = model.find(key);
        CHECK_EQ(value != nullptr, it != model.end()) << key;
        if (value != nullptr) CHECK_EQ(*value, it->second);
        break;
      }
      default: {
        size_t length = 0;
        const int* value = trie.LongestMatch(key.data(), key.size(), &length);
        size_t want = key.size() + 1;
        while (want-- > 0 && model.count(key.substr(0, want)) == 0) {
        }
        if (want == static_cast<size_t>(-1)) {
          CHECK(value == nullptr) << key;
        } else {
          CHECK(value != nullptr) << key;
          CHECK_EQ(length, want);
          CHECK_EQ(*value, model[key.substr(0, want)]);
        }
      }
    }
    CHECK_EQ(trie.size(), model.size());
  }
  auto it = trie.Traverse();
  for (const auto& [key, value] : model) {
    CHECK(!it.Done());
    CHECK_EQ(it.key(), key);
    CHECK_EQ(it.value(), value);
    it.Next();
  }
  CHECK(it.Done());
  return 0;
}
