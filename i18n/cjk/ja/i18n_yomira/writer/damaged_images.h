// Damaged copies of an image, for tests of readers that must stay inside
// their bytes: every copy lives in a heap block of exactly its size
// (4-byte aligned), so an address-sanitizer build catches any read past
// its end.
#ifndef I18N_CJK_JA_I18N_YOMIRA_WRITER_DAMAGED_IMAGES_H_
#define I18N_CJK_JA_I18N_YOMIRA_WRITER_DAMAGED_IMAGES_H_

#include <cstddef>
#include <functional>

#include "absl/strings/string_view.h"

namespace i18n_yomira {
namespace writer {

// Calls `use` with every truncation of `image` (0 ... size - 1 bytes), then
// with `flips` copies in each of which one byte (chosen by `seed`) is
// changed.
void ForEachDamagedImage(absl::string_view image, int flips, unsigned seed,
                         const std::function<void(const char* data,
                                                  size_t size)>& use);

}  // namespace writer
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_WRITER_DAMAGED_IMAGES_H_
