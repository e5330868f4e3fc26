// How important it is to keep each section of the program resident, and a
// registry of sections by importance (empty unless a test fills it).
#ifndef BASE_SECTION_CLASSIFICATION_H_
#define BASE_SECTION_CLASSIFICATION_H_

#include <cstdint>
#include <vector>

#include "absl/flags/declare.h"
#include "absl/strings/string_view.h"

ABSL_DECLARE_FLAG(bool, lock_buildid);

namespace base {
namespace classification {

// [start, end), merged with a neighbour closer than `alignment` (0: none).
struct Section {
  uintptr_t start;
  uintptr_t end;
  uintptr_t alignment;
};

enum MemoryImportance : int32_t {
  kUnimportant = 1,
  kNormal = 2,
  kHot = 3,
  kBuildId = 4,
};

MemoryImportance ClassifySection(absl::string_view name);

// The registered sections of that importance, in registration order.
std::vector<Section> GetSections(MemoryImportance importance);

// Sorted by start then end; touching sections (or, with an alignment, ones
// that start less than it past the previous end) are merged.
std::vector<Section> SortAndCoalesce(std::vector<Section> sections);

// Exchanges `sections` with the registered sections of `importance`.
void SwapElementsForTesting(std::vector<Section>& sections,
                            MemoryImportance importance);
void LockBuildIdForTesting(bool lock);

}  // namespace classification
}  // namespace base

#endif  // BASE_SECTION_CLASSIFICATION_H_
