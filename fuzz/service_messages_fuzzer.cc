// Service messages read from outside (DictSpec, TranslateRequest,
// TranslateResponse): what parses serialises, deterministically, to bytes
// that parse to the same serialisation; the DictSpec helpers agree with
// themselves on a spec and its copy.
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "google/protobuf/io/coded_stream.h"
#include "google/protobuf/io/zero_copy_stream_impl_lite.h"
#include "google/protobuf/message_lite.h"
#include "service_messages/dict_spec.pb.h"
#include "service_messages/dict_spec_util.h"
#include "service_messages/translate.pb.h"

namespace {

namespace service = ::translating::offline::service;

std::string Serialize(const google::protobuf::MessageLite& message) {
  std::string out;
  {
    google::protobuf::io::StringOutputStream stream(&out);
    google::protobuf::io::CodedOutputStream coded(&stream);
    coded.SetSerializationDeterministic(true);
    CHECK(message.SerializeToCodedStream(&coded));
  }
  CHECK_EQ(out.size(), message.ByteSizeLong());
  return out;
}

// Returns the parsed message's serialisation, or false when it does not
// parse.
template <typename Message>
bool RoundTrip(const std::string& bytes, Message* message) {
  if (!message->ParseFromString(bytes)) return false;
  const std::string first = Serialize(*message);
  Message again;
  CHECK(again.ParseFromString(first));
  CHECK(Serialize(again) == first);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  service::DictSpec spec;
  if (RoundTrip(bytes, &spec)) {
    service::DictSpec copy;
    CHECK(copy.ParseFromString(Serialize(spec)));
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
  RoundTrip(bytes, &request);
  service::TranslateResponse response;
  RoundTrip(bytes, &response);
  return 0;
}
