// The user-defaults store reading its JSON file: any file gives a store
// (malformed ones an empty one); every key of a store reads the same
// through each typed getter after Synchronize() and a reload, and a second
// Synchronize() of the reloaded store writes the same bytes.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "nlohmann/json.hpp"
#include "platform/user_defaults/user_defaults.h"

namespace {

const std::string& Directory() {
  static const std::string* const dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
        "/user_defaults_fuzzer.XXXXXX";
    CHECK(mkdtemp(&pattern[0]) != nullptr);
    const std::string made = pattern;
    // Best effort: the directory goes when the run ends.
    static std::string to_remove;
    to_remove = made;
    std::atexit([] {
      for (const char* name : {"/in.json"}) {
        unlink((to_remove + name).c_str());
      }
      rmdir(to_remove.c_str());
    });
    return new std::string(made);
  }();
  return *dir;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  CHECK(out.good());
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  CHECK(in.good()) << path;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool SameDouble(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

bool SameScalar(const platform::UserDefaults::Scalar& a,
                const platform::UserDefaults::Scalar& b) {
  if (a.index() != b.index()) return false;
  if (const auto* d = absl::get_if<double>(&a)) {
    return SameDouble(*d, absl::get<double>(b));
  }
  return a == b;
}

void CheckSameKey(const platform::UserDefaults& a,
                  const platform::UserDefaults& b, const std::string& key) {
  CHECK_EQ(a.HasKey(key), b.HasKey(key)) << key;
  CHECK(a.StringForKey(key) == b.StringForKey(key)) << key;
  CHECK_EQ(a.BoolForKey(key), b.BoolForKey(key)) << key;
  CHECK_EQ(a.IntegerForKey(key), b.IntegerForKey(key)) << key;
  CHECK(SameDouble(a.DoubleForKey(key), b.DoubleForKey(key)))
      << key << ": " << a.DoubleForKey(key) << " vs " << b.DoubleForKey(key);
  const auto da = a.DictionaryForKey(key);
  const auto db = b.DictionaryForKey(key);
  CHECK_EQ(da.has_value(), db.has_value()) << key;
  if (!da.has_value()) return;
  CHECK_EQ(da->size(), db->size()) << key;
  for (auto ia = da->begin(), ib = db->begin(); ia != da->end(); ++ia, ++ib) {
    CHECK_EQ(ia->first, ib->first) << key;
    CHECK(SameScalar(ia->second, ib->second)) << key << "." << ia->first;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = Directory();
  const std::string in_path = dir + "/in.json";
  WriteFile(in_path, std::string(reinterpret_cast<const char*>(data), size));
  platform::UserDefaults store(in_path);
  std::vector<std::string> keys = {"", "missing"};
  const nlohmann::json parsed = nlohmann::json::parse(
      std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (!parsed.is_discarded() && parsed.is_object()) {
    for (const auto& item : parsed.items()) {
      keys.push_back(item.key());
      // A double reads as an integer truncated, or clamped outside the range.
      if (!item.value().is_number_float()) continue;
      const double d = item.value().get<double>();
      const int64_t i = store.IntegerForKey(item.key());
      if (std::fabs(d) < 9.2e18) {
        CHECK_EQ(i, static_cast<int64_t>(d)) << item.key();
      } else {
        CHECK_EQ(i, d > 0 ? INT64_MAX : INT64_MIN) << item.key() << ": " << d;
      }
    }
  }
  CHECK(store.Synchronize());
  platform::UserDefaults reloaded(in_path);
  for (const std::string& key : keys) CheckSameKey(store, reloaded, key);
  const std::string written = ReadFile(in_path);
  CHECK(reloaded.Synchronize());
  CHECK(ReadFile(in_path) == written);
  return 0;
}
