// Model profiles read from the resource bundle: the lookup never fails
// other than by its statuses, and a profile printed back by the JSON
// library gives the same entry.
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "fuzz/fuzz_input.h"
#include "nlohmann/json.hpp"
#include "translate/vnr_translate_model_info_retriever.h"

namespace {

bool SameEntry(const VNRTranslateModelProfileEntry& a, const VNRTranslateModelProfileEntry& b) {
  return a.revision == b.revision && a.hash == b.hash && a.size == b.size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput input(data, size);
  // The model name, then the profile's text.
  const std::string name(input.Until('\n'));
  const absl::string_view text = input.TakeRest();
  int32_t status = -1;
  auto entry = VNRParseTranslateModelProfile(text, name, &status);
  CHECK(status == VNRTranslateModelProfileFound ||
        status == VNRTranslateModelProfileMetadataEntryNotFound ||
        status == VNRTranslateModelProfileMetadataJsonInvalid)
      << status;
  CHECK_EQ(entry.has_value(), status == VNRTranslateModelProfileFound);
  if (status == VNRTranslateModelProfileMetadataJsonInvalid) return 0;
  if (entry.has_value() && entry->revision.has_value()) CHECK(!entry->revision->empty());

  const nlohmann::json parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  CHECK(!parsed.is_discarded());
  const std::string printed = parsed.dump();
  int32_t again_status = -1;
  auto again = VNRParseTranslateModelProfile(printed, name, &again_status);
  CHECK_EQ(again_status, status) << printed;
  CHECK_EQ(again.has_value(), entry.has_value());
  if (entry.has_value()) CHECK(SameEntry(*entry, *again)) << printed;
  return 0;
}
