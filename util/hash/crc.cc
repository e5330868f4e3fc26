#include "util/hash/crc.h"

#include "absl/base/const_init.h"
#include "absl/base/internal/raw_logging.h"
#include "absl/synchronization/mutex.h"
#include "util/hash/crc_internal.h"

CRC::~CRC() = default;

void CRC::Concat(uint64_t* lo, uint64_t* hi, uint64_t b_lo, uint64_t b_hi,
                 size_t b_length) const {
  uint64_t empty_lo, empty_hi;
  Empty(&empty_lo, &empty_hi);
  uint64_t t_lo = *lo ^ empty_lo;
  uint64_t t_hi = *hi ^ empty_hi;
  ExtendByZeroes(&t_lo, &t_hi, b_length);
  *lo = b_lo ^ t_lo;
  *hi = b_hi ^ t_hi;
}

namespace crc_internal {
namespace {

// The listed degrees keep their fixed polynomials; the others take the low
// `degree` bits of a fixed constant with the constant term set, so every
// entry has exactly that degree.
constexpr Poly DefaultPoly(int degree) {
  switch (degree) {
    case 8:
      return {0xAF, 0, 8};
    case 16:
      return {0x9F18, 0, 16};
    case 32:
      return {0xB9E50C1D, 0, 32};
    case 64:
      return {0xAB0547580DAAC74EULL, 0, 64};
    case 128:
      return {0x21FE865C87BC0E61ULL, 0xECA61DCA77452C88ULL, 128};
    default:
      break;
  }
  uint64_t lo = 0x9E3779B97F4A7C15ULL;
  uint64_t hi = 0xF39CC0605CEDC834ULL;
  if (degree <= 64) {
    if (degree < 64) lo &= (uint64_t{1} << degree) - 1;
    lo |= uint64_t{1} << (degree - 1);
    hi = 0;
  } else {
    if (degree < 128) hi &= (uint64_t{1} << (degree - 64)) - 1;
    hi |= uint64_t{1} << (degree - 65);
  }
  return {lo, hi, degree};
}

constexpr std::array<Poly, 129> MakePolyList() {
  std::array<Poly, 129> list{};
  for (int degree = 8; degree <= 128; ++degree) list[degree] = DefaultPoly(degree);
  return list;
}

// Lists of the default cache: one per degree, then one per standard name.
constexpr int kStandardBase = 129;

ABSL_CONST_INIT absl::Mutex crc_mu(absl::kConstInit);
CRCImpl* crc_defaults[kStandardBase + 19] ABSL_GUARDED_BY(crc_mu) = {};

}  // namespace

const std::array<Poly, 129> poly_list = MakePolyList();

const std::array<StandardPoly, 19> standard_poly_list = {{
    {CRC::CRC8_ATM, {0xE0, 0, 8}},
    {CRC::CRC8_8D, {0xB1, 0, 8}},
    {CRC::CRC8_ONE_WIRE, {0x8C, 0, 8}},
    {CRC::CRC8_DVB_S2, {0xAB, 0, 8}},
    {CRC::CRC8_SAE_J1850, {0xB8, 0, 8}},
    {CRC::CRC10, {0x331, 0, 10}},
    {CRC::CRC11_FLEXRAY, {0x50E, 0, 11}},
    {CRC::CRC12, {0xF01, 0, 12}},
    {CRC::CRC15_CAN, {0x4CD1, 0, 15}},
    {CRC::CRC16_CCITT, {0x8408, 0, 16}},
    {CRC::CRC16_DNP, {0xA6BC, 0, 16}},
    {CRC::CRC16_ANSI, {0xA001, 0, 16}},
    {CRC::CRC24_OPENPGP, {0xDF3261, 0, 24}},
    {CRC::CRC30_CDMA, {0x38E74301, 0, 30}},
    {CRC::CRC32_IEEE, {0xEDB88320, 0, 32}},
    {CRC::CRC32C, {0x82F63B78, 0, 32}},
    {CRC::CRC32K, {0xEB31D82E, 0, 32}},
    {CRC::CRC64_ISO, {0xD800000000000000ULL, 0, 64}},
    {CRC::CRC64_ECMA, {0xC96C5795D7870F42ULL, 0, 64}},
}};

const Poly* LookupStandardPolyByName(CRC::CRCName name) {
  for (const StandardPoly& entry : standard_poly_list) {
    if (entry.name == name) return &entry.poly;
  }
  return nullptr;
}

CRC* MakeDefault(int index, const Poly& poly, size_t roll_length) {
  {
    absl::ReaderMutexLock lock(&crc_mu);
    for (CRCImpl* e = crc_defaults[index]; e != nullptr; e = e->next_) {
      if (e->roll_length_ == roll_length) return e;
    }
  }
  absl::MutexLock lock(&crc_mu);
  for (CRCImpl* e = crc_defaults[index]; e != nullptr; e = e->next_) {
    if (e->roll_length_ == roll_length) return e;
  }
  CRCImpl* engine =
      CRCImpl::NewInternal(poly.lo, poly.hi, poly.degree, roll_length);
  engine->is_default_ = true;
  engine->next_ = crc_defaults[index];
  crc_defaults[index] = engine;
  return engine;
}

}  // namespace crc_internal

CRC* CRC::Default(int degree, size_t roll_length) {
  if (!(8 <= degree && degree <= 128)) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s", "8 <= degree && degree <= 128",
                 "precondition");
  }
  return crc_internal::MakeDefault(degree, crc_internal::poly_list[degree],
                                   roll_length);
}

CRC* CRC::Standard(CRCName name, size_t roll_length) {
  size_t i = 0;
  while (i < crc_internal::standard_poly_list.size() &&
         crc_internal::standard_poly_list[i].name != name) {
    ++i;
  }
  if (!(i != crc_internal::standard_poly_list.size())) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s",
                 "i != ARRAYSIZE(crc_internal::standard_poly_list)",
                 "CRC implementation doesn't know CRC name");
  }
  return crc_internal::MakeDefault(
      crc_internal::kStandardBase + static_cast<int>(i),
      crc_internal::standard_poly_list[i].poly, roll_length);
}

CRC* CRC::New(uint64_t lo, uint64_t hi, int degree, size_t roll_length) {
  return crc_internal::CRCImpl::NewInternal(lo, hi, degree, roll_length);
}
