// A registered variable's printed text, typed back by the variable-message
// listing ("map:" pairs, integers, doubles, quoted texts) and listed as a
// key-value pair and a text line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/string_view.h"
#include "iobuffer/iobuffer.h"
#include "stats/io/internal/exportedvariables.pb.h"
#include "stats/io/internal/expvar.h"
#include "stats/io/internal/expvar.pb.h"
#include "strings/split.h"

namespace {

constexpr char kName[] = "expvar_typing_fuzzer";

// Prints whatever the current input is.
class InputList : public ExportedVariableList {
 public:
  InputList() : ExportedVariableList(kName, nullptr, nullptr) { Initialize(); }
  void PrintMe(IOBuffer* out) override { out->Append(text); }
  std::string text;
};

bool SameDouble(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

// A scalar typed as the listing types it.
template <typename Typed>
void CheckScalar(absl::string_view text, const Typed& typed) {
  int64_t integer;
  double real;
  if (typed.has_value_int64()) {
    CHECK(absl::SimpleAtoi(text, &integer));
    CHECK_EQ(typed.value_int64(), integer);
  } else if (typed.has_value_double()) {
    CHECK(!absl::SimpleAtoi(text, &integer));
    CHECK(absl::SimpleAtod(text, &real));
    CHECK(SameDouble(typed.value_double(), real));
  } else {
    CHECK(typed.has_value_string());
    const std::string& value = typed.value_string();
    CHECK(value == text ||
          (text.size() >= 2 && text.front() == '"' && text.back() == '"' &&
           value == text.substr(1, text.size() - 2)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static InputList* const input = new InputList;
  input->text.assign(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> names = {kName};

  expvar::ListProto typed;
  CHECK(ExportedVariableList::ExtractSelected(names, &typed));
  const absl::string_view text = input->text;
  const bool map_text = text.size() > 3 && absl::StartsWith(text, "map:");
  if (typed.variable_size() == 0) {
    CHECK(map_text) << "only a map text that does not split is skipped";
  } else {
    CHECK_EQ(typed.variable_size(), 1);
    const expvar::VariableProto& variable = typed.variable(0);
    CHECK_EQ(variable.name(), kName);
    if (map_text) {
      CHECK(variable.has_value_map());
      std::vector<std::pair<std::string, std::string>> split;
      CHECK(VANTRx_strings::SplitStringIntoKeyValuePairs(input->text, ":", " ",
                                                         &split));
      const expvar::MapProto& map = variable.value_map();
      CHECK_EQ(map.key_name(), split[0].second);
      CHECK_EQ(static_cast<size_t>(map.pairs_size()) + 1, split.size());
      for (int i = 0; i < map.pairs_size(); ++i) {
        CHECK_EQ(map.pairs(i).key(), split[i + 1].first);
        CheckScalar(split[i + 1].second, map.pairs(i));
      }
    } else {
      CheckScalar(text, variable);
    }
  }

  // The other listings carry the text as it is.
  EV_KeyValueList pairs;
  CHECK(ExportedVariableList::ExtractSelected(names, &pairs));
  CHECK_EQ(pairs.pair_size(), 1);
  CHECK_EQ(pairs.pair(0).value(), text);
  IOBuffer out(1024, 16, 0);
  CHECK(ExportedVariableList::PrintSelected(names, &out,
                                            ExportedVariableList::kEmitValue));
  CHECK_EQ(out.ToString(), std::string(kName) + " " + input->text + "\n");
  return 0;
}
