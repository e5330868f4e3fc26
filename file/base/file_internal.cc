#include "file/base/file_internal.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "credential_schemas/slimseal.pb.h"
#include "file/base/file.h"
#include "file/base/filefactory.h"
#include "file/base/operation.h"
#include "security/util/constant_time.h"
#include "util/task/status.h"

File* File::Open(absl::string_view path, const char* mode) {
  File* file = nullptr;
  const absl::Status status = file::Open(path, mode, &file, file::Defaults());
  if (!status.ok()) {
    LOG(WARNING) << "file::Open() on " << path << " with mode " << mode
                 << " failed with status: " << util::StatusToString(status);
    return nullptr;
  }
  return file;
}

namespace slimseal {

// Tickets are secrets: once the counts agree, every pair is compared in
// constant time and the answer waits for all of them, so the time taken
// does not tell where two tickets differ.
bool IsEqual(const SlimSeal& a, const SlimSeal& b) {
  const std::string& a_text = a.text_2();
  const std::string& b_text = b.text_2();
  bool equal = security::ConstantTime::AreEqualArrays(
      a_text.data(), a_text.size(), b_text.data(), b_text.size());
  if (a.bytes_1_size() != b.bytes_1_size()) return false;
  for (int i = 0; i < a.bytes_1_size(); ++i) {
    const std::string& a_bytes = a.bytes_1(i);
    const std::string& b_bytes = b.bytes_1(i);
    equal &= security::ConstantTime::AreEqualArrays(
        a_bytes.data(), a_bytes.size(), b_bytes.data(), b_bytes.size());
  }
  return equal;
}

}  // namespace slimseal

namespace stats_census {

CID::~CID() {
  if (we_own_data >= 0) delete[] data;
  we_own_data = -1;
}

void CID::CopyFrom(const CID& other) {
  if (&other == this) return;
  if (other.total_length <= 0) {
    if (we_own_data >= 0) delete[] data;
    data = nullptr;
    we_own_data = -1;
    isolation_offset = 0;
    service_offset = 0;
    total_length = 0;
    return;
  }
  // A borrowed buffer (negative) is never written into.
  if (we_own_data < other.total_length) {
    if (we_own_data >= 0) delete[] data;
    data = new char[other.total_length];
    we_own_data = other.total_length;
  }
  std::memcpy(data, other.data, other.total_length);
  total_length = other.total_length;
  isolation_offset = other.isolation_offset;
  service_offset = other.service_offset;
}

void CID::Build(absl::string_view a, absl::string_view b,
                absl::string_view c) {
  constexpr size_t kMax = 0x7FFF;
  const size_t isolation = std::min(a.size() + 1, kMax - 1);
  const size_t service = std::min(a.size() + b.size() + 2, kMax);
  const size_t total = std::min(a.size() + b.size() + c.size() + 2, kMax);
  std::string joined = absl::StrCat(a, "+", b, "+", c);
  joined.resize(total);
  if (we_own_data >= 0) delete[] data;
  data = new char[total];
  std::memcpy(data, joined.data(), total);
  we_own_data = static_cast<int16_t>(total);
  isolation_offset = static_cast<int16_t>(isolation);
  service_offset = static_cast<int16_t>(service);
  total_length = static_cast<int16_t>(total);
}

void CID::FindOffsets() {
  const absl::string_view buffer(data, total_length > 0 ? total_length : 0);
  const size_t first = buffer.find('+');
  if (first == absl::string_view::npos) {
    isolation_offset = service_offset = total_length;
    return;
  }
  isolation_offset = static_cast<int16_t>(first + 1);
  const size_t second = buffer.find('+', first + 1);
  service_offset = second == absl::string_view::npos
                       ? total_length
                       : static_cast<int16_t>(second + 1);
}

bool CID::Empty() const {
  return total_length <= 0 ||
         absl::string_view(data, total_length) == "++";
}

std::string CID::DebugString() const {
  return absl::StrCat(
      "CID: ", "\n isolation_offset = ", isolation_offset,
      "\n service_offset = ", service_offset,
      "\n total_length = ", total_length, "\n we_own_data = ", we_own_data,
      "\n data = ",
      absl::string_view(data, total_length > 0 ? total_length : 0));
}

}  // namespace stats_census
