// Phrase-decoder configuration labels, feature vectors and specifications
// as saved messages hold them. Any text parses as a label or gives
// INVALID_ARGUMENT, and a parsed label parses again to the same
// configuration; any bytes that parse as a HybridVectorPB give a vector that
// serialises back to a message of the same vector; decoder specifications
// and charts that parse serialise to bytes that parse to the same bytes,
// unknown fields and extensions included.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "absl/log/check.h"
#include "absl/status/statusor.h"
#include "nlp/corvin/base/hybrid_vector.h"
#include "nlp/corvin/base/vectors.pb.h"
#include "nlp/corvin/mt/chart.pb.h"
#include "nlp/corvin/mt/decoder_spec.pb.h"
#include "nlp/corvin/nlp/config.h"

namespace {

using Vector = corvin_base::HybridVectorT<unsigned long long, double>;

void CheckLabel(const std::string& text) {
  const absl::StatusOr<corvin_nlp::Config> config =
      corvin_nlp::Config::Parse(text);
  if (!config.ok()) {
    CHECK(absl::IsInvalidArgument(config.status())) << config.status();
    return;
  }
  CHECK_EQ(config->label(), text);
  CHECK_LT(config->config_id(), 65536u);
  const absl::StatusOr<corvin_nlp::Config> again =
      corvin_nlp::Config::Parse(config->label());
  CHECK(again.ok()) << again.status();
  CHECK_EQ(again->config_id(), config->config_id());
  CHECK_EQ(again->src_lang(), config->src_lang());
  CHECK_EQ(again->trg_lang(), config->trg_lang());
  CHECK_EQ(again->ShortName(), config->ShortName());
  // Every language's name reads back as a language, so building from the
  // languages never stops.
  corvin_nlp::Config(config->src_lang(), config->trg_lang());
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void CheckSameVector(const Vector& a, const Vector& b) {
  CHECK_EQ(a.dense().size(), b.dense().size());
  for (size_t i = 0; i < a.dense().size(); ++i) {
    CHECK(SameBits(a.dense()[i], b.dense()[i]));
  }
  CHECK_EQ(a.sparse().size(), b.sparse().size());
  for (size_t i = 0; i < a.sparse().size(); ++i) {
    CHECK_EQ(a.sparse()[i].first, b.sparse()[i].first);
    CHECK(SameBits(a.sparse()[i].second, b.sparse()[i].second));
  }
  CHECK_EQ(a.sorted(), b.sorted());
}

void CheckVector(const uint8_t* data, size_t size) {
  corvin_base::HybridVectorPB pb;
  if (!pb.ParseFromArray(data, static_cast<int>(size))) return;
  Vector vector;
  vector.Deserialize(pb);
  corvin_base::HybridVectorPB written;
  vector.Serialize(&written);
  corvin_base::HybridVectorPB reread;
  CHECK(reread.ParseFromString(written.SerializeAsString()));
  Vector back;
  back.Deserialize(reread);
  CheckSameVector(vector, back);

  // Scoring and combining never stop on a vector of any content.
  vector.ToString();
  vector.DotProduct(back);
  back.AssignOpT(vector, Vector::Plus);
  CHECK(back.sorted());
}

template <typename Message>
void CheckMessage(const uint8_t* data, size_t size) {
  Message message;
  if (!message.ParseFromArray(data, static_cast<int>(size))) return;
  const std::string bytes = message.SerializeAsString();
  Message again;
  CHECK(again.ParseFromString(bytes));
  CHECK_EQ(again.SerializeAsString(), bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckLabel(std::string(reinterpret_cast<const char*>(data), size));
  CheckVector(data, size);
  CheckMessage<corvin_mt::DecoderSpec>(data, size);
  CheckMessage<corvin_mt::ChartPB>(data, size);
  return 0;
}
