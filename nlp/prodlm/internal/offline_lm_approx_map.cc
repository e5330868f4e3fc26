#include "nlp/prodlm/internal/offline_lm_approx_map.h"

#include <cmath>
#include <sstream>
#include <utility>

#include "absl/base/const_init.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/synchronization/mutex.h"
#include "nlp/approx_map/public/approx_params.pb.h"
#include "nlp/approx_map/public/input_reader.h"
#include "nlp/approx_map/public/structured_map.h"
#include "nlp/common/internal/fingerprint_vocab_info.pb.h"
#include "nlp/common/internal/quantizer.h"
#include "nlp/prodlm/internal/prodlm_metadata.pb.h"

namespace {

// A format fault of the block: one error line with the failed condition and
// the text streamed after it, logged when the load returns.
class LoadFault {
 public:
  explicit LoadFault(const char* condition) {
    text_ << "Check failed: " << condition;
  }
  LoadFault(const LoadFault&) = delete;
  LoadFault& operator=(const LoadFault&) = delete;
  ~LoadFault() { LOG(ERROR) << text_.str(); }

  template <typename T>
  LoadFault& operator<<(const T& value) {
    if (!detailed_) text_ << " ";
    detailed_ = true;
    text_ << value;
    return *this;
  }
  operator bool() const { return false; }

 private:
  std::ostringstream text_;
  bool detailed_ = false;
};

}  // namespace

#define LM_LOAD_CHECK_AS(condition, text) \
  if (condition) {                        \
  } else /* NOLINT */                     \
    return LoadFault(text)
#define LM_LOAD_CHECK(condition) LM_LOAD_CHECK_AS(condition, #condition)

OfflineLMApproxMap::OfflineLMApproxMap()
    : metadata_(std::make_unique<ProdLMMetaData>()) {}

OfflineLMApproxMap::OfflineLMApproxMap(void* data, uint64_t size,
                                       int padding_factor, bool* success,
                                       uint64_t* bytes_loaded)
    : OfflineLMApproxMap() {
  CHECK(padding_factor > 0);
  nlp::approx_map::MemReader reader(data, data == nullptr ? 0 : size);
  *success = Load(&reader, padding_factor);
  *bytes_loaded = reader.GetNumLoadedBytes();
  LOG(INFO) << *bytes_loaded << " bytes actually loaded.";
}

// Quantisers go first, then the map, then the metadata.
OfflineLMApproxMap::~OfflineLMApproxMap() {
  quantizers_.clear();
  map_.reset();
}

bool OfflineLMApproxMap::Load(nlp::approx_map::InputReader* reader,
                              int padding_factor) {
  CHECK(reader != nullptr);
  using nlp::approx_map::ReadLittleEndian;
  // The texts name the stored fields as the format describes them.
  uint64_t code = 0;
  LM_LOAD_CHECK_AS(ReadLittleEndian(reader, &code),
                   "reader->Read(&code, sizeof(code))");
  LM_LOAD_CHECK(code == kApproxMapLMFileCode)
      << "LM file does not contain correct implementation.";
  uint64_t subtype_code = 0;
  LM_LOAD_CHECK_AS(ReadLittleEndian(reader, &subtype_code),
                   "reader->Read(&subtype_code, sizeof(subtype_code))");
  LM_LOAD_CHECK(subtype_code == kDefaultSubTypeCode)
      << "subtype code error: " << subtype_code;
  uint64_t metadata_size = 0;
  LM_LOAD_CHECK_AS(ReadLittleEndian(reader, &metadata_size),
                   "reader->Read(&metadata_size, sizeof(metadata_size))");
  // Nothing is allocated for a size the block cannot hold.
  std::string metadata_string;
  LM_LOAD_CHECK_AS(nlp::approx_map::CountFits(*reader, metadata_size, 1) &&
                       reader->ReadToString(&metadata_string, metadata_size),
                   "reader->ReadToString(&metadata_string, metadata_size)");
  LM_LOAD_CHECK(metadata_string.size() == metadata_size);
  ProdLMMetaData& metadata = *metadata_;
  LM_LOAD_CHECK_AS(metadata.ParseFromString(metadata_string),
                   "metadata_.ParseFromString(metadata_string)");
  max_order_ = 0;
  LM_LOAD_CHECK_AS(ReadLittleEndian(reader, &max_order_),
                   "reader->Read(&max_order_, sizeof(max_order_))");
  const uint64_t modulo_bytes =
      (metadata_size + 28) % static_cast<uint64_t>(padding_factor);
  if (modulo_bytes != 0) {
    LM_LOAD_CHECK(reader->Advance(padding_factor - modulo_bytes));
  }
  LM_LOAD_CHECK_AS(max_order_ == metadata.maxorder(),
                   "max_order_ == metadata_.maxorder()");
  LM_LOAD_CHECK_AS(metadata.tagged_model_id_size() == 0,
                   "metadata_.tagged_model_id_size() == 0")
      << "Offline lm should not be tagged model.";
  map_ = NGramMap::GetStructuredMap(reader, padding_factor,
                                    nlp::StructuredParams::Affix, true);
  LM_LOAD_CHECK(map_);
  LM_LOAD_CHECK_AS(metadata.valuetype() == ProdLMMetaData::Quantized,
                   "metadata_.valuetype() == ProdLMMetaData::Quantized");
  LM_LOAD_CHECK_AS(metadata.nbits_size() == max_order_,
                   "metadata_.nbits_size() == max_order_");
  LM_LOAD_CHECK_AS(metadata.maxvalue_size() == max_order_,
                   "metadata_.maxvalue_size() == max_order_");
  quantizers_.clear();
  for (int k = 0; k < max_order_; ++k) {
    // The quantiser's own checks are fatal; the block's ranges are not.
    const float maxvalue = metadata.maxvalue(k);
    const int nbits = metadata.nbits(k);
    LM_LOAD_CHECK(std::isfinite(maxvalue) && maxvalue >= 0.0f)
        << "maxvalue " << k << ": " << maxvalue;
    LM_LOAD_CHECK(nbits > 0 && nbits <= 32) << "nbits " << k << ": " << nbits;
    quantizers_.push_back(
        std::make_unique<EqualSizeBinQuantizer>(maxvalue, nbits));
  }
  return true;
}

bool OfflineLMApproxMap::Loaded() const {
  return map_ != nullptr &&
         quantizers_.size() == static_cast<size_t>(max_order_);
}

bool OfflineLMApproxMap::CodeFits(int order, uint64_t code) const {
  const int nbits = quantizers_[order - 1]->nbits();
  return code <= (uint64_t{1} << nbits) - 1;
}

bool OfflineLMApproxMap::Lookup(const uint32_t* ids, int n,
                                uint64_t* code) const {
  if (n < 1 || n > max_order_ || !Loaded()) return false;
  uint64_t found_code = 0;
  if (!map_->GetExtension(ids, n, 0, &found_code) ||
      !CodeFits(n, found_code)) {
    return false;
  }
  *code = found_code;
  return true;
}

bool OfflineLMApproxMap::LookupWithBackoff(const uint32_t* ids, int n,
                                           int* nfound, uint64_t* code) const {
  if (n < 1 || n > max_order_ || !Loaded()) return false;
  uint64_t found_code = 0;
  int found = 0;
  if (!map_->GetLongestExtension(ids, n, 0, &found_code, &found)) {
    // The caller counts a miss as no word matched.
    *nfound = 0;
    return false;
  }
  if (!CodeFits(found, found_code)) return false;
  *nfound = found;
  *code = found_code;
  return true;
}

bool OfflineLMApproxMap::Lookup(const uint32_t* ids, int n,
                                float* value) const {
  uint64_t code = 0;
  if (!Lookup(ids, n, &code)) return false;
  *value = quantizers_[n - 1]->Decode(static_cast<uint32_t>(code));
  return true;
}

bool OfflineLMApproxMap::LookupWithBackoff(const uint32_t* ids, int n,
                                           int* nfound, float* value) const {
  uint64_t code = 0;
  if (!LookupWithBackoff(ids, n, nfound, &code)) return false;
  CHECK(*nfound > 0);
  *value = quantizers_[*nfound - 1]->Decode(static_cast<uint32_t>(code));
  return true;
}

std::string OfflineLMApproxMap::GetVocabFingerprintingName() const {
  const std::string& spec = metadata_->fingerprint_vocabinfo();
  if (spec.empty()) return "";
  nlp::FingerprintVocabInfoProtocol info;
  if (!info.ParseFromString(spec)) {
    LOG(ERROR) << "Failed to parse spec string: " << spec
               << " Only serialized string of FingerprintVocabInfoProtocol is "
               << "supported.";
    return "";
  }
  return info.fingerprinting_function();
}

// ---------------------------------------------------------------------------
// The opener seam.

namespace {

absl::Mutex seam_mutex(absl::kConstInit);
OfflineLMApproxMapOpener* lm_opener ABSL_GUARDED_BY(seam_mutex) = nullptr;

}  // namespace

void RegisterOfflineLMApproxMapOpener(OfflineLMApproxMapOpener opener) {
  absl::MutexLock lock(&seam_mutex);
  delete lm_opener;
  lm_opener = new OfflineLMApproxMapOpener(std::move(opener));
}

absl::StatusOr<std::unique_ptr<OfflineLMApproxMap>> OpenOfflineLMApproxMap(
    void* data, uint64_t size, int mode, uint64_t* used) {
  OfflineLMApproxMapOpener opener;
  {
    absl::MutexLock lock(&seam_mutex);
    if (lm_opener != nullptr) opener = *lm_opener;
  }
  if (!opener) {
    return absl::FailedPreconditionError("no language model is registered");
  }
  return opener(data, size, mode, used);
}

absl::StatusOr<std::unique_ptr<OfflineLMApproxMap>> OpenApproxMapLanguageModel(
    void* data, uint64_t size, int mode, uint64_t* used) {
  *used = 0;
  if (mode < 1) {
    return absl::InvalidArgumentError("invalid language model padding factor");
  }
  bool success = false;
  auto model =
      std::make_unique<OfflineLMApproxMap>(data, size, mode, &success, used);
  if (!success) {
    return absl::InvalidArgumentError("language model block does not load");
  }
  return model;
}

namespace {

const bool registered = [] {
  RegisterOfflineLMApproxMapOpener(OpenApproxMapLanguageModel);
  return true;
}();

}  // namespace
