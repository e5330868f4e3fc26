#include "nlp/corvin/base/hybrid_vector.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/corvin/base/vectors.pb.h"

namespace corvin_base {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

using Vector = HybridVectorT<unsigned long long, double>;
using Entries = std::vector<std::pair<unsigned long long, double>>;

// Entries are pushed in the order given.
Vector Make(const std::vector<double>& dense, const Entries& sparse) {
  Vector v(dense.size(), sparse.size());
  for (size_t i = 0; i < dense.size(); ++i) v.mutable_dense()[i] = dense[i];
  for (const auto& entry : sparse) v.PushBackSparse(entry);
  return v;
}

TEST(HybridVectorTest, ConstructorMakesZeroDenseAndEmptySparse) {
  Vector v(3, 10);
  EXPECT_THAT(v.dense(), ElementsAre(0.0, 0.0, 0.0));
  EXPECT_THAT(v.sparse(), IsEmpty());
  EXPECT_EQ(v.ToString(), " (0) : 0 (0) : 0 (0) : 0");
  EXPECT_EQ(Vector().ToString(), "");
}

struct ProductCase {
  std::vector<double> a_dense;
  Entries a_sparse;
  std::vector<double> b_dense;
  Entries b_sparse;
  double product;
};

TEST(HybridVectorTest, DotProductIsTheSameWhicheverVectorReceives) {
  const ProductCase kCases[] = {
      {{}, {}, {}, {}, 0.0},
      {{}, {{5, 2.0}}, {}, {{5, 3.0}, {7, 1.0}}, 6.0},
      // The second 5 finds no partner.
      {{}, {{5, 1.0}, {5, 1.0}}, {}, {{5, 2.0}}, 2.0},
      {{}, {{5, 1.0}, {5, 1.0}}, {}, {{5, 2.0}, {5, 3.0}}, 5.0},
      {{1, 2, 3}, {{70000, 2.0}}, {4, 5, 6}, {{70000, 0.5}}, 33.0},
      // Unsorted on both sides.
      {{},
       {{9, 1.0}, {3, 2.0}, {70000, 4.0}},
       {},
       {{70000, 0.5}, {3, 10.0}, {1, 7.0}, {9, 3.0}},
       25.0},
      // Ids above 2^63 compare as unsigned.
      {{},
       {{1ull << 63, 2.0}, {1, 1.0}},
       {},
       {{1, 3.0}, {1ull << 63, 4.0}},
       11.0},
      {{}, {{1, 1.0}}, {}, {{2, 1.0}}, 0.0},
  };
  for (const ProductCase& c : kCases) {
    const Vector a = Make(c.a_dense, c.a_sparse);
    const Vector b = Make(c.b_dense, c.b_sparse);
    EXPECT_EQ(a.DotProduct(b), c.product);
    EXPECT_EQ(b.DotProduct(a), c.product);
    EXPECT_EQ(Make(c.a_dense, c.a_sparse).DotProduct(a), a.DotProduct(a));
  }
}

TEST(HybridVectorTest, IntersectionOfSortedVectors) {
  const Vector a = Make({}, {{5, 2.0}});
  const Vector b = Make({}, {{5, 3.0}, {7, 1.0}});
  EXPECT_EQ(a.Intersection(b), 6.0);
  EXPECT_EQ(b.Intersection(a), 6.0);
}

// The searches run in batches; pairs and the order of the additions must
// be those of a walk that searches onward from each match, bit for bit,
// with duplicates on both sides, across batch boundaries and past the end.
TEST(HybridVectorTest, IntersectionMatchesAnOnwardSearch) {
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    const int id_range = 1 + static_cast<int>(random() % 80);
    Entries short_side(random() % 50), long_side(random() % 120);
    for (auto* entries : {&short_side, &long_side}) {
      for (auto& entry : *entries) {
        entry = {random() % id_range, 0.1 + (random() % 1000) / 7.0};
      }
      std::sort(entries->begin(), entries->end(),
                [](const auto& x, const auto& y) { return x.first < y.first; });
    }
    if (long_side.size() < short_side.size()) std::swap(long_side, short_side);
    double expected = 0.0;
    auto cursor = long_side.begin();
    for (const auto& entry : short_side) {
      cursor = std::lower_bound(
          cursor, long_side.end(), entry.first,
          [](const auto& e, unsigned long long id) { return e.first < id; });
      if (cursor == long_side.end()) break;
      if (cursor->first == entry.first) expected += entry.second * (cursor++)->second;
    }
    const Vector a = Make({}, short_side);
    const Vector b = Make({}, long_side);
    EXPECT_EQ(a.Intersection(b), expected) << "round " << round;
    EXPECT_EQ(b.Intersection(a), expected) << "round " << round;
  }
}

TEST(HybridVectorTest, PushBackSparseDropsZerosAndTracksOrder) {
  Vector v;
  v.PushBackSparse({4, 0.0});
  v.PushBackSparse({4, -0.0});
  EXPECT_THAT(v.sparse(), IsEmpty());

  v.PushBackSparse({9, 1.0});
  v.PushBackSparse({3, 2.0});
  EXPECT_FALSE(v.sorted());
  EXPECT_THAT(v.sparse(), ElementsAre(Pair(9, 1.0), Pair(3, 2.0)));
  const Vector other(0, 0);
  v.DotProduct(other);
  EXPECT_TRUE(v.sorted());
  HybridVectorPB pb;
  v.Serialize(&pb);
  ASSERT_EQ(pb.sparse_size(), 2);
  EXPECT_EQ(pb.sparse(0).id(), 3);
  EXPECT_EQ(pb.sparse(1).id(), 9);

  // Equal ids clear the flag; strictly ascending ones keep it.
  Vector twice;
  twice.PushBackSparse({5, 1.0});
  twice.PushBackSparse({6, 1.0});
  EXPECT_TRUE(twice.sorted());
  twice.PushBackSparse({6, 1.0});
  EXPECT_FALSE(twice.sorted());
  twice.PushBackSparse({7, 1.0});
  EXPECT_FALSE(twice.sorted());
}

double Minus(const double& a, const double& b) { return a - b; }

struct CombineCase {
  Entries a;
  Entries b;
  Vector::Op op;
  Entries result;
};

TEST(HybridVectorTest, AssignOpCombinesEntryByEntry) {
  const CombineCase kCases[] = {
      {{}, {}, Vector::Plus, {}},
      {{{5, 1.0}}, {{5, -1.0}, {8, 2.0}}, Vector::Plus, {{8, 2.0}}},
      {{{5, 1.0}, {5, 1.0}}, {{5, 2.0}}, Vector::Plus, {{5, 3.0}, {5, 1.0}}},
      {{{9, 1.0}, {3, 1.0}},
       {{7, 2.0}, {1, 1.0}},
       Vector::Plus,
       {{1, 1.0}, {3, 1.0}, {7, 2.0}, {9, 1.0}}},
      // The receiver's value is the first operand.
      {{{5, 1.0}}, {{7, 2.0}, {5, 4.0}}, Minus, {{5, -3.0}, {7, -2.0}}},
      {{{5, 1.0}}, {{5, 1.0}}, Minus, {}},
  };
  for (const CombineCase& c : kCases) {
    Vector a = Make({}, c.a);
    const Vector b = Make({}, c.b);
    a.AssignOpT(b, c.op);
    EXPECT_EQ(a.sparse(), c.result);
  }
}

TEST(HybridVectorTest, AssignOpCombinesDenseAndKeepsNotANumber) {
  Vector a = Make({1, 2}, {{70000, std::nan("")}});
  const Vector b = Make({10, 20}, {{70001, 1.0}});
  a.AssignOpT(b, Vector::Plus);
  EXPECT_THAT(a.dense(), ElementsAre(11.0, 22.0));
  ASSERT_EQ(a.sparse().size(), 2);
  EXPECT_TRUE(std::isnan(a.sparse()[0].second));
  EXPECT_EQ(a.sparse()[1], std::make_pair(70001ull, 1.0));
}

TEST(HybridVectorTest, AssignOpWithItself) {
  Vector a = Make({1}, {{7, 1.0}, {5, 1.0}, {5, 2.0}});
  a.AssignOpT(a, Vector::Plus);
  EXPECT_THAT(a.dense(), ElementsAre(2.0));
  ASSERT_EQ(a.sparse().size(), 3);
  EXPECT_EQ(a.sparse()[0].first, 5);
  EXPECT_EQ(a.sparse()[0].second + a.sparse()[1].second, 6.0);
  EXPECT_EQ(a.sparse()[2], std::make_pair(7ull, 2.0));
}

TEST(HybridVectorTest, ZeroResultsAreDroppedWhateverTheirSign) {
  HybridVectorPB pb;
  auto* entry = pb.add_sparse();
  entry->set_id(5);
  entry->set_value(-0.0);
  Vector a;
  a.Deserialize(pb);
  ASSERT_EQ(a.sparse().size(), 1);
  a.AssignOpT(Vector(), Vector::Plus);
  EXPECT_THAT(a.sparse(), IsEmpty());
}

TEST(HybridVectorDeathTest, DenseLengthsMustAgree) {
  const Vector two(2, 0);
  Vector three(3, 0);
  EXPECT_DEATH(three.DotProduct(two),
               "dense_.size\\(\\) == hybrid.dense_.size\\(\\) \\(3 vs. 2\\)");
  EXPECT_DEATH(three.AssignOpT(two, Vector::Plus),
               "dense_.size\\(\\) == hybrid.dense_.size\\(\\)");
}

TEST(HybridVectorTest, ToStringLabelsEveryDenseValueZero) {
  EXPECT_EQ(Make({0.5}, {{70000, 2.0}}).ToString(), " (0) : 0.5 (70000) : 2");
  EXPECT_EQ(Make({1, -2.5}, {{1ull << 40, 1e-7}, {70000, 3}}).ToString(),
            " (0) : 1 (0) : -2.5 (1099511627776) : 1e-07 (70000) : 3");
}

TEST(HybridVectorTest, SerializeKeepsStoredOrderAndDeserializeKeepsZeros) {
  const Vector v = Make({0.5, 0.0}, {{9, 1.0}, {3, 2.0}});
  HybridVectorPB pb;
  pb.add_dense(7.0);  // cleared first
  v.Serialize(&pb);
  ASSERT_EQ(pb.sparse_size(), 2);
  EXPECT_EQ(pb.sparse(0).id(), 9);
  EXPECT_TRUE(pb.sparse(1).has_value());
  EXPECT_THAT(pb.dense(), ElementsAre(0.5, 0.0));

  Vector back = Make({1, 2, 3}, {{1, 1.0}});
  back.Deserialize(pb);
  EXPECT_THAT(back.dense(), ElementsAre(0.5, 0.0));
  EXPECT_THAT(back.sparse(), ElementsAre(Pair(9, 1.0), Pair(3, 2.0)));
  EXPECT_EQ(back.DotProduct(v), v.DotProduct(v));
}

TEST(HybridVectorTest, DeserializeSetsTheSortedFlagFromTheIds) {
  struct Case {
    std::vector<unsigned long long> ids;
    bool sorted;
  };
  for (const Case& c : {Case{{4, 4}, false}, Case{{1, 2, 3}, true},
                        Case{{3, 1}, false}, Case{{}, true}}) {
    HybridVectorPB pb;
    for (unsigned long long id : c.ids) {
      auto* entry = pb.add_sparse();
      entry->set_id(id);
      entry->set_value(0.0);
    }
    Vector v = Make({}, {{9, 1.0}, {1, 1.0}});
    v.Deserialize(pb);
    EXPECT_EQ(v.sorted(), c.sorted) << c.ids.size();
    EXPECT_EQ(v.sparse().size(), c.ids.size());
  }
  // Absent fields read as 0.
  HybridVectorPB pb;
  pb.add_sparse();
  Vector v;
  v.Deserialize(pb);
  EXPECT_THAT(v.sparse(), ElementsAre(Pair(0, 0.0)));
}

TEST(HybridVectorTest, ConvertsSparseFeatureVectors) {
  SparseFeatureVectorT<unsigned long long, double> sparse;
  sparse.PushBack({9, 1.0});
  sparse.PushBack({3, 0.0});
  EXPECT_FALSE(sparse.sorted());
  const Vector v(sparse);
  EXPECT_THAT(v.dense(), IsEmpty());
  EXPECT_THAT(v.sparse(), ElementsAre(Pair(9, 1.0), Pair(3, 0.0)));
  EXPECT_EQ(v.DotProduct(Make({}, {{3, 1.0}, {9, 2.0}})), 2.0);
}

// Many threads score against one sorted weight vector; run in the thread
// sanitizer build, this shows that a sorted vector is only read.
TEST(HybridVectorTest, ThreadsShareASortedWeightVector) {
  Vector weights(2, 0);
  for (unsigned long long id = 70002; id <= 80000; id += 2) {
    weights.PushBackSparse({id, 1.0});
  }
  weights.mutable_dense()[0] = 1.0;
  weights.Sort();
  const Vector& shared = weights;

  std::vector<double> results(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&shared, &results, t] {
      double total = 0;
      for (int round = 0; round < 20; ++round) {
        Vector features =
            Make({1.0, 0.0},
                 {{80000, 1.0}, {70002, 5.0}, {70003, 1.0}, {70004, 2.0}});
        total += round % 2 ? shared.DotProduct(features)
                           : features.DotProduct(shared);
        features.AssignOpT(shared, Vector::Plus);
      }
      results[t] = total;
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (double r : results) EXPECT_EQ(r, 20 * (1.0 + 1.0 + 5.0 + 2.0));
}

}  // namespace
}  // namespace corvin_base
