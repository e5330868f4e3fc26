#include "sdk_common/vnr_errors.h"

#include <utility>

namespace {

platform::ErrorPtr MakeError(const char* domain, int64_t code,
                             const std::string& description,
                             const platform::ErrorPtr& underlying) {
  platform::UserInfo info;
  info[platform::kLocalizedDescriptionKey] = description;
  if (underlying != nullptr) info[platform::kUnderlyingErrorKey] = underlying;
  return platform::Error::Make(domain, code, std::move(info));
}

void Store(platform::ErrorPtr made, platform::ErrorPtr* error) {
  if (error != nullptr) *error = std::move(made);
}

}  // namespace

int64_t VNRErrorCodeForHttpStatusCode(int64_t httpStatusCode) {
  switch (httpStatusCode) {
    case 400: return 3;
    case 401: return 16;
    case 403: return 7;
    case 404: return 5;
    case 409: return 10;
    case 429: return 8;
    case 499: return 1;
    case 501: return 12;
    case 503: return 14;
    case 504: return 4;
    default: return 2;
  }
}

platform::ErrorPtr vnr_mlErrorWithCode(int64_t code, const std::string& description) {
  return MakeError(VNRErrorDomain, code, description, nullptr);
}

platform::ErrorPtr vnr_mlErrorWithCode(int64_t code, const std::string& description,
                                       const platform::ErrorPtr& underlyingError) {
  return MakeError(VNRErrorDomain, code, description, underlyingError);
}

platform::ErrorPtr vnr_mlErrorWithHttpStatusCode(int64_t httpStatusCode,
                                                 const std::string& description) {
  platform::UserInfo info;
  info[platform::kLocalizedDescriptionKey] = description;
  info[VNRErrorUserInfoKeyHttpStatusCode] = httpStatusCode;
  return platform::Error::Make(VNRErrorDomain,
                               VNRErrorCodeForHttpStatusCode(httpStatusCode),
                               std::move(info));
}

platform::ErrorPtr vnr_invalidArgumentMLErrorWithDescription(
    const std::string& description) {
  return vnr_mlErrorWithCode(3, description);
}

platform::ErrorPtr vnr_unknownMLErrorWithDescription(const std::string& description) {
  return vnr_mlErrorWithCode(2, description);
}

platform::ErrorPtr vnr_internalMLErrorWithDescription(const std::string& description) {
  return vnr_mlErrorWithCode(13, description);
}

platform::ErrorPtr vnr_internalMLErrorWithDescription(
    const std::string& description, const platform::ErrorPtr& underlyingError) {
  return vnr_mlErrorWithCode(13, description, underlyingError);
}

void vnr_saveMLError(int64_t code, const std::string& description,
                     platform::ErrorPtr* error) {
  if (error != nullptr) Store(vnr_mlErrorWithCode(code, description), error);
}

void vnr_saveMLError(int64_t code, const std::string& description,
                     const platform::ErrorPtr& underlyingError,
                     platform::ErrorPtr* error) {
  if (error != nullptr) {
    Store(vnr_mlErrorWithCode(code, description, underlyingError), error);
  }
}

void vnr_saveDownloadErrorWithCode(int64_t code, const std::string& description,
                                   platform::ErrorPtr* error) {
  if (error != nullptr) {
    Store(MakeError(VNRDownloadErrorDomain, code, description, nullptr), error);
  }
}

void vnr_saveInvalidArgumentMLErrorWithDescription(const std::string& description,
                                                   platform::ErrorPtr* error) {
  vnr_saveMLError(3, description, error);
}

void vnr_saveUnknownMLErrorWithDescription(const std::string& description,
                                           platform::ErrorPtr* error) {
  vnr_saveMLError(2, description, error);
}

void vnr_saveInternalMLErrorWithDescription(const std::string& description,
                                            platform::ErrorPtr* error) {
  vnr_saveMLError(13, description, error);
}

void vnr_saveInternalMLErrorWithDescription(const std::string& description,
                                            const platform::ErrorPtr& underlyingError,
                                            platform::ErrorPtr* error) {
  vnr_saveMLError(13, description, underlyingError, error);
}
