#include "nlp/prodlm/writer/language_model_writer.h"

#include <algorithm>
#include <memory>

#include "absl/container/flat_hash_set.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "nlp/common/internal/fingerprint_vocab_info.pb.h"
#include "nlp/common/internal/quantizer.h"
#include "nlp/prodlm/internal/offline_lm_approx_map.h"

namespace nlp {

ProdLMMetaData LanguageModelMetadata(const LanguageModelOptions& options) {
  ProdLMMetaData metadata;
  metadata.set_maxorder(static_cast<int32_t>(options.nbits.size()));
  metadata.set_valuetype(ProdLMMetaData::Quantized);
  for (int32_t nbits : options.nbits) metadata.add_nbits(nbits);
  for (float maxvalue : options.maxvalue) metadata.add_maxvalue(maxvalue);
  metadata.set_opaque_fixed32_5(0);
  metadata.set_opaque_int64_6(0);
  if (!options.fingerprinting_function.empty()) {
    FingerprintVocabInfoProtocol info;
    info.set_fingerprinting_function(options.fingerprinting_function);
    if (options.fingerprint_bits != 0) {
      info.set_fingerprint_bits(options.fingerprint_bits);
    }
    metadata.set_fingerprint_vocabinfo(info.SerializeAsString());
  }
  return metadata;
}

void AppendLanguageModelHeader(const ProdLMMetaData& metadata,
                               int32_t max_order, ApproxImageWriter* writer) {
  // Partial, so that tests can write metadata missing a required field.
  const std::string bytes = metadata.SerializePartialAsString();
  writer->AppendUint64(OfflineLMApproxMap::kApproxMapLMFileCode);
  writer->AppendUint64(OfflineLMApproxMap::kDefaultSubTypeCode);
  writer->AppendUint64(bytes.size());
  writer->AppendBytes(bytes);
  writer->AppendInt32(max_order);
  writer->AppendFiller(bytes.size() + 28);
}

absl::StatusOr<std::string> WriteLanguageModel(
    absl::Span<const NGramScore> ngrams, const LanguageModelOptions& options,
    RandomBase* rnd) {
  const int max_order = static_cast<int>(options.nbits.size());
  if (max_order < 1 || options.maxvalue.size() != options.nbits.size()) {
    return absl::InvalidArgumentError("one nbits and maxvalue per order");
  }
  std::vector<std::unique_ptr<EqualSizeBinQuantizer>> quantizers;
  for (int k = 0; k < max_order; ++k) {
    const float maxvalue = options.maxvalue[k];
    if (!(maxvalue >= 0.0f) || options.nbits[k] < 1 || options.nbits[k] > 32) {
      return absl::InvalidArgumentError(
          absl::StrCat("bad quantiser range of order ", k + 1));
    }
    quantizers.push_back(
        std::make_unique<EqualSizeBinQuantizer>(maxvalue, options.nbits[k]));
  }
  const bool reverse = options.direction == StructuredParams::Reverse;
  // Views of the callers' ids: millions of n-grams, no copies.
  absl::flat_hash_set<absl::Span<const uint32_t>> stored;
  stored.reserve(ngrams.size());
  for (const NGramScore& ngram : ngrams) stored.insert(ngram.first);
  std::vector<SequenceValue> entries;
  for (const NGramScore& ngram : ngrams) {
    const std::vector<uint32_t>& ids = ngram.first;
    if (ids.empty() || ids.size() > static_cast<size_t>(max_order)) {
      return absl::InvalidArgumentError(
          absl::StrCat("an n-gram of ", ids.size(), " words"));
    }
    // The walk stops at the first absent length, so each shorter affix
    // must be stored.
    if (ids.size() > 1) {
      const absl::Span<const uint32_t> affix(ids.data() + (reverse ? 1 : 0),
                                             ids.size() - 1);
      if (!stored.contains(affix)) {
        return absl::InvalidArgumentError(
            "an n-gram whose shorter affix is not stored");
      }
    }
    entries.emplace_back(ids, quantizers[ids.size() - 1]->Encode(ngram.second));
  }
  StructuredMapOptions map_options;
  map_options.map = options.map;
  map_options.max_key_len = max_order;
  map_options.direction = options.direction;
  map_options.constraint = StructuredParams::Affix;
  map_options.shared_value_table = options.shared_value_table;
  if (options.implicit_value_table) {
    const int widest = *std::max_element(options.nbits.begin(),
                                         options.nbits.end());
    map_options.implicit_values = uint64_t{1} << widest;
  }
  absl::StatusOr<StructuredMapImage> map =
      BuildStructuredMap(entries, map_options, rnd);
  if (!map.ok()) return map.status();
  std::string block;
  ApproxImageWriter writer(&block, options.padding_factor);
  AppendLanguageModelHeader(LanguageModelMetadata(options), max_order,
                            &writer);
  AppendStructuredMap(&writer, *map);
  return block;
}

}  // namespace nlp
