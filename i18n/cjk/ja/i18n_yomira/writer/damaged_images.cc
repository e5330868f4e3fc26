#include "i18n/cjk/ja/i18n_yomira/writer/damaged_images.h"

#include <cstring>
#include <memory>
#include <string>
#include <random>

namespace i18n_yomira {
namespace writer {
namespace {

void UseExactCopy(absl::string_view bytes,
                  const std::function<void(const char*, size_t)>& use) {
  // new[] gives at least 4-byte alignment and no slack past the end.
  std::unique_ptr<char[]> copy(new char[bytes.size()]);
  if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
  use(copy.get(), bytes.size());
}

}  // namespace

void ForEachDamagedImage(absl::string_view image, int flips, unsigned seed,
                         const std::function<void(const char*, size_t)>& use) {
  for (size_t size = 0; size < image.size(); ++size) {
    UseExactCopy(image.substr(0, size), use);
  }
  if (image.empty()) return;
  std::mt19937 random(seed);
  std::string flipped(image);
  for (int i = 0; i < flips; ++i) {
    const size_t at = random() % image.size();
    const char mask = static_cast<char>(1 + random() % 255);
    flipped[at] ^= mask;
    UseExactCopy(flipped, use);
    flipped[at] ^= mask;
  }
}

}  // namespace writer
}  // namespace i18n_yomira
