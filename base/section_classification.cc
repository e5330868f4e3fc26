#include "base/section_classification.h"

#include <algorithm>
#include <utility>

#include "absl/flags/flag.h"

ABSL_FLAG(bool, lock_buildid, true, "");

namespace base {
namespace classification {
namespace {

using Registry = std::vector<std::pair<Section, MemoryImportance>>;

Registry& Sections() {
  static Registry* const registry = new Registry;
  return *registry;
}

}  // namespace

MemoryImportance ClassifySection(absl::string_view name) {
  static constexpr absl::string_view kUnimportantNames[] = {
      ".dynstr",
      ".dynsym",
      ".eh_frame",
      ".eh_frame_hdr",
      ".fini",
      ".fini_array",
      ".gcc_except_table",
      ".gnu.hash",
      ".gnu.version",
      ".gnu.version_r",
      ".init",
      ".interp",
      ".iplt",
      ".note.ABI-tag",
      ".rela.dyn",
      ".rela.plt",
      ".text.startup",
      ".text.unlikely",
      ".text.unknown",
      "__libc_atexit",
      "__libc_IO_vtables",
      "__libc_thread_subfreeres",
      "__libc_thread_freeres_fn",
      "malloc_hook"};
  static constexpr absl::string_view kHotNames[] = {".text.hot", ".text",
                                                    "quillon_malloc"};
  constexpr absl::string_view kCold = "_cold";
  if (name.size() >= kCold.size() &&
      name.substr(name.size() - kCold.size()) == kCold) {
    return kUnimportant;
  }
  for (absl::string_view unimportant : kUnimportantNames) {
    if (name == unimportant) return kUnimportant;
  }
  for (absl::string_view hot : kHotNames) {
    if (name == hot) return kHot;
  }
  if (name != ".note.gnu.build-id") return kNormal;
  return absl::GetFlag(FLAGS_lock_buildid) ? kBuildId : kUnimportant;
}

std::vector<Section> GetSections(MemoryImportance importance) {
  std::vector<Section> result;
  for (const auto& entry : Sections()) {
    if (entry.second == importance) result.push_back(entry.first);
  }
  return result;
}

std::vector<Section> SortAndCoalesce(std::vector<Section> sections) {
  std::vector<Section> result;
  if (sections.empty()) return result;
  std::sort(sections.begin(), sections.end(),
            [](const Section& a, const Section& b) {
              return a.start != b.start ? a.start < b.start : a.end < b.end;
            });
  result.push_back({sections[0].start, sections[0].end, 0});
  for (size_t i = 1; i < sections.size(); ++i) {
    const Section& section = sections[i];
    Section& last = result.back();
    const bool merge = section.alignment != 0
                           ? section.start - last.end < section.alignment
                           : section.start == last.end;
    if (merge) {
      last.end = section.end;
    } else {
      result.push_back({section.start, section.end, 0});
    }
  }
  return result;
}

void SwapElementsForTesting(std::vector<Section>& sections,
                            MemoryImportance importance) {
  Registry& registry = Sections();
  const auto first_of_kind = std::stable_partition(
      registry.begin(), registry.end(),
      [importance](const auto& entry) { return entry.second != importance; });
  std::vector<Section> old_sections;
  for (auto it = first_of_kind; it != registry.end(); ++it) {
    old_sections.push_back(it->first);
  }
  registry.erase(first_of_kind, registry.end());
  old_sections.swap(sections);
  for (const Section& section : old_sections) {
    registry.emplace_back(section, importance);
  }
}

void LockBuildIdForTesting(bool lock) {
  absl::SetFlag(&FLAGS_lock_buildid, lock);
}

}  // namespace classification
}  // namespace base
