#include "inputmethod/keyboard/lm/translit/vector_fst_reader.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "gtest/gtest.h"

namespace nlp_fst_grammar {
namespace {

using fst::StdArc;
using fst::StdVectorFst;

// Offsets in the bytes of a vector FST written without symbol tables.
constexpr size_t kNumStatesAt = 4 + (4 + 6) + (4 + 8) + 4 + 4 + 8 + 8;
constexpr size_t kFirstStateArcsAt = kNumStatesAt + 8 + 8 + 4;
constexpr size_t kFirstArcTargetAt = kFirstStateArcsAt + 8 + 12;

std::string TwoStateFstBytes(bool with_symbols) {
  StdVectorFst machine;
  machine.AddState();
  machine.AddState();
  machine.SetStart(0);
  machine.AddArc(0, StdArc('a', 'b', 0.5, 1));
  machine.SetFinal(1, 0.25);
  fst::SymbolTable symbols("letters");
  symbols.AddSymbol("<eps>");
  symbols.AddSymbol("a");
  if (with_symbols) {
    machine.SetInputSymbols(&symbols);
    machine.SetOutputSymbols(&symbols);
  }
  std::ostringstream out;
  machine.Write(out, fst::FstWriteOptions("test"));
  return out.str();
}

template <typename T>
std::string Patched(std::string bytes, size_t at, T value) {
  std::memcpy(&bytes[at], &value, sizeof(value));
  return bytes;
}

TEST(VectorFstReaderTest, ReadsWhatOpenFstWrites) {
  for (bool with_symbols : {false, true}) {
    const std::string bytes = TwoStateFstBytes(with_symbols);
    EXPECT_TRUE(CheckStdVectorFstBytes(bytes).ok());
    std::unique_ptr<StdVectorFst> machine = ReadStdVectorFst(bytes, "test");
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->NumStates(), 2);
    EXPECT_EQ(machine->Final(1), 0.25);
    EXPECT_EQ(machine->InputSymbols() != nullptr, with_symbols);
  }
}

TEST(VectorFstReaderTest, RefusesDamagedBytes) {
  const std::string bytes = TwoStateFstBytes(false);
  float nan = std::numeric_limits<float>::quiet_NaN();
  for (const std::string& damaged : {
           Patched<int64_t>(bytes, kNumStatesAt, int64_t{1} << 31),
           Patched<int64_t>(bytes, kFirstStateArcsAt, int64_t{1} << 31),
           Patched<int64_t>(bytes, kFirstStateArcsAt, -1),
           Patched<int32_t>(bytes, kFirstArcTargetAt, 2),
           Patched<int32_t>(bytes, kFirstArcTargetAt, -1),
           Patched<int32_t>(bytes, kFirstStateArcsAt + 8, -5),
           Patched<float>(bytes, kFirstArcTargetAt - 4, nan),
           Patched<int64_t>(bytes, kNumStatesAt - 8, 7),  // start
           Patched<int32_t>(bytes, 4, 1 << 30),
           bytes.substr(0, bytes.size() - 1),
           bytes.substr(0, 20),
           std::string("not an fst"),
           std::string(),
       }) {
    EXPECT_FALSE(CheckStdVectorFstBytes(damaged).ok());
    EXPECT_EQ(ReadStdVectorFst(damaged, "damaged"), nullptr);
  }
}

TEST(VectorFstReaderTest, StoredPropertiesAreNotTrusted) {
  // Claims of an acyclic, sorted acceptor over a cyclic transducer.
  StdVectorFst cyclic;
  cyclic.AddState();
  cyclic.SetStart(0);
  cyclic.SetFinal(0, 0);
  cyclic.AddArc(0, StdArc('b', 'x', 1, 0));
  cyclic.AddArc(0, StdArc('a', 'y', 1, 0));
  std::ostringstream out;
  cyclic.Write(out, fst::FstWriteOptions("test"));
  const uint64_t claims = fst::kExpanded | fst::kMutable | fst::kAcyclic |
                          fst::kAcceptor | fst::kILabelSorted;
  std::unique_ptr<StdVectorFst> read =
      ReadStdVectorFst(Patched(out.str(), kNumStatesAt - 16, claims), "test");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Properties(fst::kAcyclic | fst::kAcceptor, true), 0u);
}

TEST(VectorFstReaderTest, NegativeCyclesThatReadNothing) {
  // Two states; `arcs` are (from, input, output, weight, to).
  struct Case {
    std::vector<std::tuple<int, int, int, float, int>> arcs;
    bool expected;
  };
  const std::vector<Case> cases = {
      {{{0, 'a', 0, -1, 0}}, true},
      {{{0, 'a', 0, -1, 1}, {1, 0, 0, 0.5, 0}}, true},
      {{{0, 'a', 0, -1, 1}, {1, 'b', 'b', 5, 0}}, false},
      {{{0, 'a', 'x', -1, 0}}, false},
      {{{0, 'a', 0, -1, 1}}, false},
      {{{0, 'a', 0, 0, 0}, {1, 0, 0, -2, 1}}, true},
      {{{0, 'a', 0, 0, 0}}, false},
  };
  for (const Case& c : cases) {
    StdVectorFst machine;
    machine.AddState();
    machine.AddState();
    machine.SetStart(0);
    machine.SetFinal(1, 0);
    for (const auto& [from, input, output, weight, to] : c.arcs) {
      machine.AddArc(from, StdArc(input, output, weight, to));
    }
    EXPECT_EQ(HasNegativeOutputEpsilonCycle(machine), c.expected)
        << c.arcs.size() << " " << std::get<3>(c.arcs[0]);
  }
}

}  // namespace
}  // namespace nlp_fst_grammar
