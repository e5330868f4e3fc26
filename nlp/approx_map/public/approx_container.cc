#include "nlp/approx_map/public/approx_container.h"

#include <string>

#include "absl/flags/flag.h"
#include "absl/log/log.h"
#include "absl/strings/str_split.h"
#include "google/protobuf/message_lite.h"
#include "nlp/approx_map/public/approx_map_flags.h"
#include "nlp/approx_map/public/approx_params.pb.h"
#include "nlp/approx_map/public/input_reader.h"
#include "strings/strtoint.h"

ABSL_FLAG(bool, approx_map_mlock_varwidtharray, true,
          "Lock the data of loaded approximate-map arrays in memory.");
ABSL_FLAG(std::string, increase_false_pos_rate, "",
          "Comma-separated shifts, one per key length, by which a structured "
          "map raises its tables' false-positive rates after loading.");
ABSL_FLAG(std::string, approx_map_temp_file_dir, "",
          "Directory for the temporary files of approximate-map builds.");
ABSL_FLAG(int32_t, approx_map_working_mem_mb, 512,
          "Working memory of approximate-map builds, in MiB.");
ABSL_FLAG(int32_t, approx_map_max_build_attempts, 3,
          "Attempts of an approximate-map build.");
ABSL_FLAG(int32_t, approx_map_padding_factor, 1,
          "Padding factor of the approximate-map containers a build writes.");
ABSL_FLAG(int32_t, approx_map_random_seed, 0,
          "Seed of the random numbers of approximate-map builds.");
ABSL_FLAG(bool, approx_map_sorted_input, false,
          "Whether the input of an approximate-map build is sorted.");

namespace nlp {
namespace {

using approx_map::InputReader;

bool LoadParams(InputReader* reader, int padding_factor,
                google::protobuf::MessageLite* out) {
  uint32_t size = 0;
  if (!approx_map::ReadLittleEndian(reader, &size)) {
    LOG(WARNING) << "Unable to read string size";
    return false;
  }
  std::string bytes;
  if (!approx_map::CountFits(*reader, size, 1) ||
      !reader->ReadToString(&bytes, size)) {
    LOG(WARNING) << "Unable to read the parameter string";
    return false;
  }
  if (!approx_map::SkipPadding(reader, uint64_t{4} + size, padding_factor)) {
    return false;
  }
  // Parsed partially and checked, so that a missing required field is
  // reported here rather than by the protobuf library's own log.
  if (!out->ParsePartialFromString(bytes) || !out->IsInitialized()) {
    LOG(WARNING) << "Unable to parse proto from string";
    return false;
  }
  return true;
}

}  // namespace

bool ApproxContainer::IsApproxContainerFile(InputReader* reader,
                                            int padding_factor) {
  uint64_t code = 0;
  if (!approx_map::ReadLittleEndian(reader, &code)) {
    LOG(ERROR) << "Can't read file code.";
    return false;
  }
  if (!approx_map::SkipPadding(reader, sizeof(code), padding_factor)) {
    return false;
  }
  return code == kApproxFileCode;
}

bool ApproxContainer::LoadApproxParams(InputReader* reader,
                                       int padding_factor, ApproxParams* out) {
  return LoadParams(reader, padding_factor, out);
}

bool ApproxContainer::LoadStructuredParams(InputReader* reader,
                                           int padding_factor,
                                           StructuredParams* out) {
  return LoadParams(reader, padding_factor, out);
}

bool ApproxContainer::ValidateApproxParams(const ApproxParams& params) {
  if (params.false_positive_rate() < 0 || params.false_negative_rate() < 0 ||
      params.misassignment_rate() < 0) {
    LOG(WARNING) << "Invalid error rate (must be non-negative).";
    return false;
  }
  if (params.max_approximation_factor() < 1.0) {
    LOG(WARNING) << "Invalid maximum approximation factor (must be >= 1.0).";
    return false;
  }
  return true;
}

bool ApproxContainer::ValidateStructuredParams(
    const StructuredParams& params) {
  bool valid = true;
  if (params.max_key_len() < 1 || params.max_key_len() > kMaxKeyLen) {
    LOG(WARNING) << "Invalid max key length: " << params.max_key_len();
    valid = false;
  }
  const int n = params.approx_params_size();
  if (n < 1 || n > params.max_key_len()) {
    LOG(WARNING) << "Invalid number of ApproxParams specified.";
    if (n < 1) return false;
    valid = false;
  }
  for (int i = 0; i < n; ++i) {
    if (!ValidateApproxParams(params.approx_params(i))) {
      LOG(WARNING) << "Invalid ApproxParams for length: " << i + 1;
      valid = false;
    }
  }
  return valid;
}

bool ApproxContainer::ParseToInts(absl::string_view text,
                                  std::vector<int>* out) {
  for (absl::string_view piece : absl::StrSplit(text, ',', absl::SkipEmpty())) {
    const std::string terminated(piece);
    out->push_back(strto32_adapter(terminated.c_str(), nullptr, 10));
  }
  return true;
}

}  // namespace nlp
