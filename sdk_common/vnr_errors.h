// The SDK's error objects: its two domains and the factory functions every
// completion handler's error comes from.
#ifndef SDK_COMMON_VNR_ERRORS_H_
#define SDK_COMMON_VNR_ERRORS_H_

#include <cstdint>
#include <string>

#include "platform/errors/error.h"

inline constexpr char VNRErrorDomain[] = "com.quillon.vantor";
inline constexpr char VNRDownloadErrorDomain[] = "com.quillon.vantor.download";
inline constexpr char VNRErrorUserInfoKeyHttpStatusCode[] =
    "VNRErrorUserInfoKeyHttpStatusCode";

// The general code of an HTTP status (gRPC canonical numbering).
int64_t VNRErrorCodeForHttpStatusCode(int64_t httpStatusCode);

platform::ErrorPtr vnr_mlErrorWithCode(int64_t code, const std::string& description);
// Without an underlying error the user information has no underlying-error key.
platform::ErrorPtr vnr_mlErrorWithCode(int64_t code, const std::string& description,
                                       const platform::ErrorPtr& underlyingError);
// Carries the status under VNRErrorUserInfoKeyHttpStatusCode.
platform::ErrorPtr vnr_mlErrorWithHttpStatusCode(int64_t httpStatusCode,
                                                 const std::string& description);
platform::ErrorPtr vnr_invalidArgumentMLErrorWithDescription(
    const std::string& description);
platform::ErrorPtr vnr_unknownMLErrorWithDescription(const std::string& description);
platform::ErrorPtr vnr_internalMLErrorWithDescription(const std::string& description);
platform::ErrorPtr vnr_internalMLErrorWithDescription(
    const std::string& description, const platform::ErrorPtr& underlyingError);

// Each stores the new error in *error when `error` is not null, else does
// nothing.
void vnr_saveMLError(int64_t code, const std::string& description,
                     platform::ErrorPtr* error);
void vnr_saveMLError(int64_t code, const std::string& description,
                     const platform::ErrorPtr& underlyingError,
                     platform::ErrorPtr* error);
void vnr_saveDownloadErrorWithCode(int64_t code, const std::string& description,
                                   platform::ErrorPtr* error);
void vnr_saveInvalidArgumentMLErrorWithDescription(const std::string& description,
                                                   platform::ErrorPtr* error);
void vnr_saveUnknownMLErrorWithDescription(const std::string& description,
                                           platform::ErrorPtr* error);
void vnr_saveInternalMLErrorWithDescription(const std::string& description,
                                            platform::ErrorPtr* error);
void vnr_saveInternalMLErrorWithDescription(const std::string& description,
                                            const platform::ErrorPtr& underlyingError,
                                            platform::ErrorPtr* error);

#endif  // SDK_COMMON_VNR_ERRORS_H_
