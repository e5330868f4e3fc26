#include "nlp/preproc/word_reordering/mobile_sort_reordering.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "nlp/components/component_utilities.h"
#include "nlp/kelp/components/reordering/sort/mobile/sort_reordering.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "security/util/sha256.h"

namespace nlp {

REGISTER_NLP_COMPONENT(WordReordering, MobileSortReordering);

MobileSortReordering::MobileSortReordering() = default;
MobileSortReordering::~MobileSortReordering() = default;

namespace {

// The sort reorderer's options from the component's; the error is the
// component's configuration error.
absl::StatusOr<nlp_kelp::mobile::SortReorderingOptions> SortReordererOptions(
    const std::string& options) {
  ComponentUtilities::OptionList option_list;
  if (const absl::Status parsed =
          ComponentUtilities::ParseOptionsString(options, &option_list);
      !parsed.ok()) {
    return absl::InvalidArgumentError(parsed.message());
  }
  std::string model_file;
  std::string address;
  std::string size;
  for (const auto& [key, value] : option_list) {
    if (key == "model_file") {
      model_file = value;
    } else if (key == "model_data_address") {
      address = value;
    } else if (key == "model_data_size") {
      size = value;
    } else {
      return absl::InvalidArgumentError(
          absl::StrCat("Unknown option '", key, "'"));
    }
  }
  if (!model_file.empty()) {
    return absl::InvalidArgumentError(
        "model_file option not supported on mobile");
  }
  nlp_kelp::mobile::SortReorderingOptions reorderer_options;
  if (!address.empty()) reorderer_options.emplace_back("model_data_address", address);
  if (!size.empty()) reorderer_options.emplace_back("model_data_size", size);
  return reorderer_options;
}

}  // namespace

void MobileSortReordering::Initialize(const std::string& options) {
  absl::StatusOr<nlp_kelp::mobile::SortReorderingOptions> reorderer_options =
      SortReordererOptions(options);
  if (!reorderer_options.ok()) {
    SetConfigurationError(reorderer_options.status().message());
    return;
  }
  reorderer_ =
      std::make_unique<nlp_kelp::mobile::SortReordering>(*reorderer_options);
  if (!reorderer_->options_status().ok()) {
    SetConfigurationError(reorderer_->options_status().message());
  } else if (!reorderer_->is_valid()) {
    LOG(ERROR) << "invalid SortReordering object: maybe corrupted model bytes";
  }
}

std::string MobileSortReordering::InPlaceModelIdentity(
    const std::string& options) const {
  const absl::StatusOr<nlp_kelp::mobile::SortReorderingOptions>
      reorderer_options = SortReordererOptions(options);
  const void* address = nullptr;
  uint64_t size = 0;
  if (!reorderer_options.ok() ||
      !nlp_kelp::mobile::ParseSortReorderingOptions(*reorderer_options,
                                                    &address, &size)
           .ok()) {
    return "";
  }
  security::SHA256 digest;
  const auto* bytes = static_cast<const char*>(address);
  for (uint64_t done = 0; done < size;) {
    const uint64_t chunk = std::min<uint64_t>(size - done, 1 << 30);
    digest.Update(bytes + done, static_cast<int>(chunk));
    done += chunk;
  }
  return digest.Digest();
}

std::string MobileSortReordering::Reorder(
    int32_t nbest, const AnnotatableSegment& segment,
    std::vector<std::vector<int32_t>>* orders,
    std::vector<double>* scores) const {
  const std::vector<absl::string_view> tokens =
      PreprocUtilities::GetTokenVector(segment);
  if (reorderer_ == nullptr) {
    // Not initialised: the source order.
    orders->assign(1, std::vector<int32_t>(tokens.size()));
    for (size_t i = 0; i < tokens.size(); ++i) (*orders)[0][i] = i;
    scores->assign(1, 0.0);
    return absl::StrJoin(tokens, " ");
  }
  return reorderer_->Reorder(nbest, tokens, orders, scores);
}

}  // namespace nlp
