// Service messages read from outside (DictSpec, TranslateRequest,
// TranslateResponse): what parses serialises, deterministically, to bytes
// that parse to the same serialisation; the DictSpec helpers agree with
// themselves on a spec and its copy.
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "fuzz/message_round_trip.h"
#include "service_messages/dict_spec.pb.h"
#include "service_messages/dict_spec_util.h"
#include "service_messages/translate.pb.h"

namespace {

namespace service = ::translating::offline::service;

using ::lw_fuzz::ParseAndCheckRoundTrip;
using ::lw_fuzz::SerializeDeterministically;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  service::DictSpec spec;
  if (ParseAndCheckRoundTrip(bytes, &spec)) {
    service::DictSpec copy;
    CHECK(copy.ParseFromString(SerializeDeterministically(spec)));
    CHECK(service::DictSpecEquivalent(spec, spec));
    CHECK(service::DictSpecEquivalent(spec, copy));
    CHECK(service::DictSpecEquivalent(copy, spec));
    CHECK_EQ(service::GetPackageId(spec), service::GetPackageId(copy));
    CHECK_EQ(service::GetPackageId(spec.source_language(),
                                   spec.target_language()),
             service::GetPackageId(spec.target_language(),
                                   spec.source_language()));
    CHECK_EQ(service::IsFromCJK(spec), service::IsFromCJK(copy));
    // A changed identity string makes another package.
    copy.set_extra_identity_a(spec.extra_identity_a() + "x");
    CHECK(!service::DictSpecEquivalent(spec, copy));
  }
  service::TranslateRequest request;
  ParseAndCheckRoundTrip(bytes, &request);
  service::TranslateResponse response;
  ParseAndCheckRoundTrip(bytes, &response);
  return 0;
}
