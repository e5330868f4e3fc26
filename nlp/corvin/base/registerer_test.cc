#include "nlp/corvin/base/registerer.h"

#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace corvin {
namespace base {
namespace {

using ::testing::ElementsAre;

struct Shape {
  virtual ~Shape() = default;
  virtual int Sides() const = 0;
};
struct Square : Shape {
  explicit Square(int scale) : scale(scale) {}
  int Sides() const override { return 4 * scale; }
  int scale;
};
struct Triangle : Shape {
  explicit Triangle(int scale) : scale(scale) {}
  int Sides() const override { return 3 * scale; }
  int scale;
};

using ShapeRegisterer = FactoryRegisterer<Shape, int>;

const RegistererWrapper<ShapeRegisterer> square_registration(
    "Square", "SQUARE", "test", 1, &ClassRegisterer<Shape, Square, int>::Create);

TEST(RegistererTest, CreatesByAliasAndUnregistersOnDestruction) {
  std::unique_ptr<Shape> square(ShapeRegisterer::CreateByAlias("SQUARE", 2));
  EXPECT_EQ(square->Sides(), 8);
  {
    const ShapeRegisterer triangle("Triangle", "TRIANGLE", "test", 0,
                                   &ClassRegisterer<Shape, Triangle, int>::Create);
    EXPECT_THAT(ShapeRegisterer::Aliases(), ElementsAre("SQUARE", "TRIANGLE"));
    EXPECT_EQ(std::unique_ptr<Shape>(ShapeRegisterer::CreateByAlias(
                                         "TRIANGLE", 1))
                  ->Sides(),
              3);
  }
  EXPECT_THAT(ShapeRegisterer::Aliases(), ElementsAre("SQUARE"));
  // The same class may register again once the first registration is gone.
  const ShapeRegisterer again("Triangle", "TRIANGLE", "test", 0,
                              &ClassRegisterer<Shape, Triangle, int>::Create);
  EXPECT_THAT(ShapeRegisterer::Aliases(), ElementsAre("SQUARE", "TRIANGLE"));
}

TEST(RegistererDeathTest, ProgrammingErrorsStop) {
  EXPECT_DEATH(ShapeRegisterer("Other", "SQUARE", "test", 0, nullptr),
               "Alias SQUARE registered twice.");
  EXPECT_DEATH(ShapeRegisterer("Square", "SQUARE2", "test", 0, nullptr),
               "r.second.*Object Square is defined in multiple files.");
  EXPECT_DEATH(ShapeRegisterer::GetByAlias("Square"),
               "al != aliases_->end\\(\\).*Undefined alias \"Square\"");
  EXPECT_DEATH(
      {
        const ShapeRegisterer empty("Empty", "EMPTY", "test", 0, nullptr);
        ShapeRegisterer::CreateByAlias("EMPTY", 1);
      },
      "No factory registered for alias \"EMPTY\"");
}

}  // namespace
}  // namespace base
}  // namespace corvin
