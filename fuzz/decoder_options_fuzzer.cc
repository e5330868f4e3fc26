// The phrase decoder's stored forms: options segments, phrase tablets,
// charts and translation graphs. A segment either fails to parse or gives
// options whose printed form survives a serialise–parse round trip of the
// message. Bytes that parse as a PhraseTabletPB, ChartPB or GraphPB are read
// into an empty object, which either gives INVALID_ARGUMENT and stays empty
// or saves to a message that reads back and saves to the same bytes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "absl/log/check.h"
#include "absl/status/status.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "nlp/corvin/base/graph.pb.h"
#include "nlp/corvin/mt/chart.h"
#include "nlp/corvin/mt/chart.pb.h"
#include "nlp/corvin/mt/mt_graph.h"
#include "nlp/corvin/mt/phrase_tablet.h"
#include "nlp/pagelight/decoder/decoder_options.h"
#include "nlp/pagelight/decoder/decoder_options.pb.h"

namespace {

std::string Printed(const DecoderOptions& options) {
  std::ostringstream out;
  out << options;
  return out.str();
}

void CheckOptions(absl::string_view input) {
  DecoderOptions options;
  if (!options.ParseFromString(input)) {
    CHECK(options.mode_options.empty());
    return;
  }
  // A segment without a colon parses as a length of zero and no message.
  const size_t colon = input.find(':');
  const absl::string_view message_bytes =
      colon == absl::string_view::npos ? absl::string_view()
                                       : input.substr(colon + 1);
  int32_t length = 0;
  CHECK(absl::SimpleAtoi(input.substr(0, colon), &length));
  CHECK_LE(static_cast<size_t>(length), message_bytes.size());
  pagelight::DecoderOptions message;
  CHECK(message.ParseFromArray(message_bytes.data(), length));
  const std::string bytes = message.SerializeAsString();
  DecoderOptions again;
  CHECK(again.ParseFromString(absl::StrCat(bytes.size(), ":", bytes)));
  CHECK_EQ(Printed(again), Printed(options));
}

void CheckTablet(const std::string& input) {
  corvin_mt::PhraseTabletPB pb;
  if (!pb.ParseFromString(input)) return;
  absl::StatusOr<corvin_mt::PhraseTablet> tablet =
      corvin_mt::PhraseTablet::Deserialize(pb);
  if (!tablet.ok()) {
    CHECK(tablet.status().code() == absl::StatusCode::kInvalidArgument);
    return;
  }
  corvin_mt::PhraseTabletPB saved;
  tablet->Serialize(&saved);
  absl::StatusOr<corvin_mt::PhraseTablet> back =
      corvin_mt::PhraseTablet::Deserialize(saved);
  CHECK(back.ok()) << back.status();
  corvin_mt::PhraseTabletPB again;
  back->Serialize(&again);
  CHECK(again.SerializeAsString() == saved.SerializeAsString());
  CHECK_EQ(back->ToString(), tablet->ToString());
}

void CheckChart(const std::string& input) {
  corvin_mt::ChartPB pb;
  if (!pb.ParseFromString(input)) return;
  corvin_mt::Chart chart{corvin_mt::ChartSpec()};
  const absl::Status read = chart.Deserialize(pb);
  if (!read.ok()) {
    CHECK(read.code() == absl::StatusCode::kInvalidArgument);
    CHECK(chart.Nodes().empty() && chart.Edges().empty() && chart.pt().empty());
    return;
  }
  CHECK_EQ(chart.Backbone().size(), chart.reach().size() + 1);
  CHECK_EQ(chart.rift().size(), chart.reach().size() + 2);
  corvin_mt::ChartPB saved;
  chart.Serialize(&saved);
  corvin_mt::Chart back{corvin_mt::ChartSpec()};
  const absl::Status read_back = back.Deserialize(saved);
  CHECK(read_back.ok()) << read_back;
  CHECK(back.rift() == chart.rift() && back.wall() == chart.wall() &&
        back.reach() == chart.reach());
  corvin_mt::ChartPB again;
  back.Serialize(&again);
  CHECK(again.SerializeAsString() == saved.SerializeAsString());
}

void CheckGraph(const std::string& input) {
  corvin_base::GraphPB pb;
  if (!pb.ParseFromString(input)) return;
  corvin_mt::MT_Graph graph;
  const absl::Status read = graph.Deserialize(pb);
  if (!read.ok()) {
    CHECK(read.code() == absl::StatusCode::kInvalidArgument);
    CHECK(graph.Nodes().empty() && graph.Edges().empty() &&
          graph.ff_map().empty());
    return;
  }
  corvin_base::GraphPB saved;
  graph.Serialize(&saved);
  corvin_mt::MT_Graph back;
  const absl::Status read_back = back.Deserialize(saved);
  CHECK(read_back.ok()) << read_back;
  corvin_base::GraphPB again;
  back.Serialize(&again);
  CHECK(again.SerializeAsString() == saved.SerializeAsString());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  CheckOptions(input);
  CheckTablet(input);
  CheckChart(input);
  CheckGraph(input);
  return 0;
}
