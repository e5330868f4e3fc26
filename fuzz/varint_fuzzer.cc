// Varints and two-values varints read from untrusted bytes: bounded parses
// stay inside their limit and read back what the encoder writes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "util/coding/varint.h"

namespace {

void CheckOne(const char* begin, const char* limit) {
  uint64_t v64 = 0;
  const char* end64 = Varint::Parse64WithLimit(begin, limit, &v64);
  if (end64 != nullptr) {
    CHECK(end64 > begin && end64 <= limit);
    std::string encoded;
    Varint::Append64(&encoded, v64);
    CHECK_EQ(encoded.size(), static_cast<size_t>(Varint::Length64(v64)));
    CHECK_LE(encoded.size(), static_cast<size_t>(end64 - begin));
    uint64_t again = 0;
    CHECK(Varint::Parse64WithLimit(encoded.data(),
                                   encoded.data() + encoded.size(),
                                   &again) == encoded.data() + encoded.size());
    CHECK_EQ(again, v64);
    // The backward parse of the canonical encoding finds its start.
    CHECK(Varint::Parse64BackwardSlow(encoded.data() + encoded.size(),
                                      encoded.data(), &again) ==
          encoded.data());
    CHECK_EQ(again, v64);
  }
  uint32_t v32 = 0;
  const char* end32 = Varint::Parse32WithLimit(begin, limit, &v32);
  if (end32 != nullptr) {
    CHECK(end32 > begin && end32 <= limit);
    std::string encoded;
    Varint::Append32(&encoded, v32);
    uint32_t again = 0;
    CHECK(Varint::Parse32WithLimit(encoded.data(),
                                   encoded.data() + encoded.size(),
                                   &again) == encoded.data() + encoded.size());
    CHECK_EQ(again, v32);
  }
  // Backward parses never read before `begin`.
  uint64_t back = 0;
  const char* start = Varint::Parse64BackwardSlow(limit, begin, &back);
  if (start != nullptr) CHECK(start >= begin && start < limit);
  const char* skipped = Varint::Skip64BackwardSlow(limit, begin);
  if (skipped != nullptr) CHECK(skipped >= begin && skipped < limit);
  uint32_t back32 = 0;
  start = Varint::Parse32BackwardSlow(limit, begin, &back32);
  if (start != nullptr) CHECK(start >= begin && start < limit);

  uint64_t x = 0, y = 0;
  const char* end_two =
      util::coding::TwoValuesVarint::Decode64WithLimit(begin, limit, &x, &y);
  if (end_two != nullptr) {
    CHECK(end_two > begin && end_two <= limit);
    std::string encoded;
    util::coding::TwoValuesVarint::Encode64(&encoded, x, y);
    uint64_t x2 = 0, y2 = 0;
    CHECK(util::coding::TwoValuesVarint::Decode64WithLimit(
              encoded.data(), encoded.data() + encoded.size(), &x2, &y2) ==
          encoded.data() + encoded.size());
    CHECK_EQ(x2, x);
    CHECK_EQ(y2, y);
  }
  uint32_t x32 = 0, y32 = 0;
  end_two = util::coding::TwoValuesVarint::Decode32WithLimit(begin, limit,
                                                             &x32, &y32);
  if (end_two != nullptr) {
    CHECK(end_two > begin && end_two <= limit);
    std::string encoded;
    util::coding::TwoValuesVarint::Encode32(&encoded, x32, y32);
    uint32_t x2 = 0, y2 = 0;
    CHECK(util::coding::TwoValuesVarint::Decode32WithLimit(
              encoded.data(), encoded.data() + encoded.size(), &x2, &y2) ==
          encoded.data() + encoded.size());
    CHECK_EQ(x2, x32);
    CHECK_EQ(y2, y32);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly `size` bytes, so that any read past the limit is
  // seen by the address sanitizer.
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const char* begin = bytes.data();
  const char* limit = begin + bytes.size();
  for (const char* p = begin; p < limit; ++p) CheckOne(p, limit);
  return 0;
}
