// Custom-model manifests: reading fails only by an invalid-argument error,
// and a manifest that reads is written back and reads the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "absl/log/globals.h"
#include "sdk_common/vnr_model_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    absl::SetMinLogLevel(absl::LogSeverityAtLeast::kFatal);
    return true;
  }();
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  platform::ErrorPtr error;
  auto manifest = VNRModelManifest::manifestFromText(0, "/models/m", text, "m.json", &error);
  if (manifest == nullptr) {
    CHECK(error != nullptr);
    CHECK_EQ(error->code(), 3);
    return 0;
  }
  CHECK(error == nullptr);
  CHECK(!manifest->modelFilename().empty());
  CHECK(!manifest->labelsFilename().empty());
  CHECK_EQ(manifest->modelPath().rfind("/models/m/", 0), 0u) << manifest->modelPath();

  // Names taken from JSON strings are UTF-8, so they encode.
  auto written = VNRModelManifest::dataWithJSONObject(
      {{"modelType", VNRModelManifest::stringNameForModelType(manifest->modelType())},
       {"modelFile", manifest->modelFilename()},
       {"labelsFile", manifest->labelsFilename()}},
      &error);
  CHECK(written.has_value());
  auto again = VNRModelManifest::manifestFromText(0, "/models/m", *written, "m.json", &error);
  CHECK(again != nullptr) << *written;
  CHECK_EQ(again->modelFilename(), manifest->modelFilename());
  CHECK_EQ(again->labelsFilename(), manifest->labelsFilename());
  return 0;
}
