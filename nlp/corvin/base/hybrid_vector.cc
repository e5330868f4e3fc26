#include "nlp/corvin/base/hybrid_vector.h"

#include "absl/strings/str_format.h"
#include "nlp/corvin/base/vectors.pb.h"

namespace corvin_base {

template <typename IdT, typename ValueT>
std::string HybridVectorT<IdT, ValueT>::ToString() const {
  std::string text;
  for (const ValueT& value : dense_)
    absl::StrAppendFormat(&text, " (0) : %g", value);
  for (const Entry& entry : sparse_) {
    absl::StrAppendFormat(&text, " (%u) : %g", entry.first, entry.second);
  }
  return text;
}

template <typename IdT, typename ValueT>
void HybridVectorT<IdT, ValueT>::Serialize(HybridVectorPB* pb) const {
  pb->Clear();
  pb->mutable_sparse()->Reserve(static_cast<int>(sparse_.size()));
  for (const Entry& entry : sparse_) {
    HybridVectorPB::SparsePB* sparse = pb->add_sparse();
    sparse->set_id(entry.first);
    sparse->set_value(entry.second);
  }
  pb->mutable_dense()->Add(dense_.begin(), dense_.end());
}

template <typename IdT, typename ValueT>
void HybridVectorT<IdT, ValueT>::Deserialize(const HybridVectorPB& pb) {
  sparse_.clear();
  sorted_ = true;
  sparse_.reserve(pb.sparse_size());
  for (const HybridVectorPB::SparsePB& sparse : pb.sparse()) {
    if (!sparse_.empty())
      sorted_ = sorted_ && sparse_.back().first < sparse.id();
    sparse_.emplace_back(sparse.id(), sparse.value());
  }
  dense_.assign(pb.dense().begin(), pb.dense().end());
}

template std::string HybridVectorT<unsigned long long, double>::ToString()
    const;
template void HybridVectorT<unsigned long long, double>::Serialize(
    HybridVectorPB* pb) const;
template void HybridVectorT<unsigned long long, double>::Deserialize(
    const HybridVectorPB& pb);

}  // namespace corvin_base
