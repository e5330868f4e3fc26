#include "inputmethod/keyboard/lm/translit/vector_fst_reader.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <vector>

#include "absl/strings/str_cat.h"

namespace nlp_fst_grammar {
namespace {

constexpr int32_t kFstMagicNumber = 2125659606;
constexpr int32_t kSymbolTableMagicNumber = 2125658996;
// What every vector FST has; the other properties are computed on demand.
constexpr uint64_t kVectorProperties = fst::kExpanded | fst::kMutable;

// Little reader over the bytes; every read fails past the end.
class ByteCursor {
 public:
  explicit ByteCursor(absl::string_view bytes) : bytes_(bytes) {}

  size_t remaining() const { return bytes_.size() - pos_; }
  size_t pos() const { return pos_; }

  template <typename T>
  bool Read(T* value) {
    if (remaining() < sizeof(T)) return false;
    std::memcpy(value, bytes_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return true;
  }
  bool ReadString(std::string* value) {
    int32_t size = 0;
    if (!Read(&size) || size < 0 || static_cast<size_t>(size) > remaining()) {
      return false;
    }
    value->assign(bytes_.data() + pos_, size);
    pos_ += size;
    return true;
  }
  bool Skip(size_t count) {
    if (count > remaining()) return false;
    pos_ += count;
    return true;
  }

 private:
  absl::string_view bytes_;
  size_t pos_ = 0;
};

bool IsMemberWeight(float weight) {
  return !std::isnan(weight) &&
         weight != -std::numeric_limits<float>::infinity();
}

absl::Status Damaged(absl::string_view what) {
  return absl::InvalidArgumentError(absl::StrCat("damaged FST: ", what));
}

absl::Status CheckSymbolTable(ByteCursor* cursor) {
  int32_t magic = 0;
  std::string name;
  int64_t available_key = 0, size = 0;
  if (!cursor->Read(&magic) || magic != kSymbolTableMagicNumber ||
      !cursor->ReadString(&name) || !cursor->Read(&available_key) ||
      !cursor->Read(&size) || size < 0) {
    return Damaged("bad symbol table header");
  }
  // Each entry holds at least a string length and a key.
  if (static_cast<uint64_t>(size) > cursor->remaining() / 12) {
    return Damaged("symbol count beyond the bytes");
  }
  for (int64_t i = 0; i < size; ++i) {
    std::string symbol;
    int64_t key = 0;
    if (!cursor->ReadString(&symbol) || !cursor->Read(&key)) {
      return Damaged("truncated symbol table");
    }
  }
  return absl::OkStatus();
}

// Checks the bytes and, when `properties_at` is given, reports where the
// stored properties are.
absl::Status Check(absl::string_view bytes, size_t* properties_at) {
  ByteCursor cursor(bytes);
  int32_t magic = 0, version = 0, flags = 0;
  std::string fst_type, arc_type;
  uint64_t properties = 0;
  int64_t start = 0, num_states = 0, num_arcs = 0;
  if (!cursor.Read(&magic) || magic != kFstMagicNumber ||
      !cursor.ReadString(&fst_type) || !cursor.ReadString(&arc_type) ||
      !cursor.Read(&version) || !cursor.Read(&flags)) {
    return Damaged("bad header");
  }
  if (properties_at != nullptr) *properties_at = cursor.pos();
  if (!cursor.Read(&properties) || !cursor.Read(&start) ||
      !cursor.Read(&num_states) || !cursor.Read(&num_arcs)) {
    return Damaged("bad header");
  }
  if (fst_type != "vector" || arc_type != "standard") {
    return Damaged(absl::StrCat("not a standard vector FST: ", fst_type, " ",
                                arc_type));
  }
  if (flags & fst::FstHeader::HAS_ISYMBOLS) {
    if (absl::Status status = CheckSymbolTable(&cursor); !status.ok()) {
      return status;
    }
  }
  if (flags & fst::FstHeader::HAS_OSYMBOLS) {
    if (absl::Status status = CheckSymbolTable(&cursor); !status.ok()) {
      return status;
    }
  }
  // A state holds at least its final weight and its arc count.
  constexpr size_t kStateBytes = sizeof(float) + sizeof(int64_t);
  constexpr size_t kArcBytes = 3 * sizeof(int32_t) + sizeof(float);
  if (num_states < -1 ||
      (num_states > 0 &&
       static_cast<uint64_t>(num_states) > cursor.remaining() / kStateBytes)) {
    return Damaged("state count beyond the bytes");
  }
  int64_t states = 0;
  int64_t highest_target = -1;
  while (num_states == -1 ? cursor.remaining() >= sizeof(float)
                          : states < num_states) {
    float final_weight = 0;
    int64_t arcs = 0;
    if (!cursor.Read(&final_weight) || !cursor.Read(&arcs)) {
      return Damaged("truncated state");
    }
    if (!IsMemberWeight(final_weight)) return Damaged("bad final weight");
    if (arcs < 0 ||
        static_cast<uint64_t>(arcs) > cursor.remaining() / kArcBytes) {
      return Damaged("arc count beyond the bytes");
    }
    for (int64_t i = 0; i < arcs; ++i) {
      int32_t ilabel = 0, olabel = 0, target = 0;
      float weight = 0;
      cursor.Read(&ilabel);
      cursor.Read(&olabel);
      cursor.Read(&weight);
      cursor.Read(&target);
      if (ilabel < 0 || olabel < 0) return Damaged("negative label");
      if (!IsMemberWeight(weight)) return Damaged("bad arc weight");
      if (target < 0) return Damaged("bad arc target");
      highest_target = std::max<int64_t>(highest_target, target);
    }
    ++states;
  }
  if (start < -1 || start >= states || highest_target >= states) {
    return Damaged("start or arc target outside the states");
  }
  return absl::OkStatus();
}

}  // namespace

bool HasNegativeOutputEpsilonCycle(const fst::StdVectorFst& fst) {
  // An arc lies on a cycle of output-epsilon arcs when both its ends are in
  // one strongly connected component of those arcs.
  std::vector<fst::StdArc::StateId> scc;
  uint64_t properties = 0;
  fst::SccVisitor<fst::StdArc> visitor(&scc, nullptr, nullptr, &properties);
  fst::DfsVisit(fst, &visitor, fst::OutputEpsilonArcFilter<fst::StdArc>(),
                /*access_only=*/false);
  for (fst::StateIterator<fst::StdVectorFst> states(fst); !states.Done();
       states.Next()) {
    const auto state = states.Value();
    for (fst::ArcIterator<fst::StdVectorFst> arcs(fst, state); !arcs.Done();
         arcs.Next()) {
      const fst::StdArc& arc = arcs.Value();
      if (arc.olabel == 0 && arc.weight.Value() < 0 &&
          scc[state] == scc[arc.nextstate]) {
        return true;
      }
    }
  }
  return false;
}

absl::Status CheckStdVectorFstBytes(absl::string_view bytes) {
  return Check(bytes, nullptr);
}

std::unique_ptr<fst::StdVectorFst> ReadStdVectorFst(
    absl::string_view bytes, const std::string& source) {
  size_t properties_at = 0;
  if (absl::Status status = Check(bytes, &properties_at); !status.ok()) {
    LOG(ERROR) << "Cannot read " << source << ": " << status.message();
    return nullptr;
  }
  // Stored properties that do not hold would mislead the algorithms: keep
  // only what every vector FST has and let the rest be computed.
  std::string checked(bytes);
  std::memcpy(&checked[properties_at], &kVectorProperties,
              sizeof(kVectorProperties));
  try {
    std::istringstream stream(std::move(checked));
    return std::unique_ptr<fst::StdVectorFst>(
        fst::StdVectorFst::Read(stream, fst::FstReadOptions(source)));
  } catch (const std::exception& e) {
    LOG(ERROR) << "Cannot read " << source << ": " << e.what();
  } catch (...) {
    LOG(ERROR) << "Cannot read " << source;
  }
  return nullptr;
}

}  // namespace nlp_fst_grammar
