// Exported-variable inputs from other programs: printed map texts (Decode)
// and listing messages. The first byte picks the reader: 0 a map text,
// 1 an expvar.ListProto, 2 an EV_KeyValuePair; the rest is the input.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "absl/log/check.h"
#include "fuzz/fuzz_input.h"
#include "iobuffer/iobuffer.h"
#include "stats/io/internal/exportedvariables.pb.h"
#include "stats/io/internal/expvar.pb.h"
#include "stats/io/internal/expvar_map.h"

namespace {

std::string PrintDecoded(const std::map<std::string, double>& entries,
                         const std::string& key_name) {
  ExportedMap map("expvar_fuzzer_map", key_name);
  for (const auto& [key, value] : entries) map.set(key, value);
  IOBuffer out(1024, 16, 0);
  map.PrintMe(&out);
  return out.ToString();
}

void CheckMapText(absl::string_view text) {
  std::string key_name;
  std::unique_ptr<std::map<std::string, double>> decoded =
      ExportedMap::Decode(text, &key_name);
  if (decoded == nullptr) return;
  // Printing turns white space in keys into "_" after sorting, so such keys
  // may come back merged or in another order.
  bool plain_keys = true;
  for (const auto& entry : *decoded) {
    plain_keys &= ExportedMap::Escape(entry.first) == entry.first;
  }
  const std::string printed = PrintDecoded(*decoded, key_name);
  std::string again_key_name;
  std::unique_ptr<std::map<std::string, double>> again =
      ExportedMap::Decode(printed, &again_key_name);
  CHECK(again != nullptr) << printed;
  if (!plain_keys) return;
  CHECK_EQ(PrintDecoded(*again, again_key_name), printed);
}

template <typename Message>
void CheckMessage(absl::string_view bytes) {
  Message message;
  // Parsed in part first: the runtime logs every failed required-field
  // check of a full parse.
  if (!message.ParsePartialFromArray(bytes.data(),
                                     static_cast<int>(bytes.size())) ||
      !message.IsInitialized()) {
    return;
  }
  const std::string serialised = message.SerializeAsString();
  Message again;
  CHECK(again.ParseFromString(serialised));
  CHECK_EQ(again.SerializeAsString(), serialised);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput input(data, size);
  const uint8_t kind = input.Byte() % 3;
  const absl::string_view rest = input.Rest();
  switch (kind) {
    case 0:
      CheckMapText(rest);
      break;
    case 1:
      CheckMessage<expvar::ListProto>(rest);
      break;
    default:
      CheckMessage<EV_KeyValuePair>(rest);
      break;
  }
  return 0;
}
