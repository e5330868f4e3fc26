#include "sdk_common/remote_config/vnr_config_content.h"

#include <utility>

#include "nlohmann/json.hpp"
#include "sdk_common/remote_config/vnr_remote_config_files.h"
#include "sdk_common/remote_config/vnr_remote_config_logger.h"
#include "sdk_common/vnr_errors.h"

namespace ml_sdk = ::logs::proto::emberly::ml_sdk;

VNRConfigContent::VNRConfigContent(Content content, absl::Time fetchedAt)
    : content_(std::move(content)), fetch_timestamp_(fetchedAt) {}

std::shared_ptr<VNRConfigContent> VNRConfigContent::initWithJSONData(
    const std::string& data, VNRRemoteConfigLogEventContext* logEventContext,
    platform::ErrorPtr* error) {
  nlohmann::json json = nlohmann::json::parse(data, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) {
    if (logEventContext != nullptr) {
      logEventContext->addErrorOfType(ml_sdk::RemoteConfigLogEvent::FILE_READ_RETURNED_MALFORMED_DATA);
    }
    vnr_saveInternalMLErrorWithDescription(
        "Config info is malformed.",
        VNRJSONParserError(!json.is_discarded()),
        error);
    return nullptr;
  }
  auto invalid = [&]() -> std::shared_ptr<VNRConfigContent> {
    if (logEventContext != nullptr) {
      logEventContext->addErrorOfType(ml_sdk::RemoteConfigLogEvent::FILE_READ_RETURNED_INVALID_DATA);
    }
    vnr_saveInternalMLErrorWithDescription("Config info is invalid.", error);
    return nullptr;
  };
  const auto content = json.find("content");
  const auto timestamp = json.find("fetch_timestamp");
  if (content == json.end() || !content->is_object() || timestamp == json.end() ||
      !timestamp->is_string()) {
    return invalid();
  }
  // Values are kept as strings; a member of another kind makes the file
  // invalid rather than being dropped unseen.
  Content values;
  for (const auto& [key, value] : content->items()) {
    if (!value.is_string()) return invalid();
    values[key] = value.get<std::string>();
  }
  const absl::optional<absl::Time> fetched =
      VNRTimeFromReferenceDateString(timestamp->get<std::string>());
  if (!fetched.has_value()) return invalid();
  return std::make_shared<VNRConfigContent>(std::move(values), *fetched);
}

std::string VNRConfigContent::JSONData() const {
  nlohmann::json json = nlohmann::json::object();
  json["content"] = nlohmann::json::object();
  for (const auto& [key, value] : content_) json["content"][key] = value;
  json["fetch_timestamp"] = VNRReferenceDateString(fetch_timestamp_);
  return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}
