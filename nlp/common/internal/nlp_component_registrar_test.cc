#include "nlp/common/internal/nlp_component_registrar.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace registrar_test {

class Shape : public RegistrableNLPComponent {
 public:
  virtual void Initialize(const std::string& options) {}
  virtual std::string Kind() const = 0;
};

// A base class whose group nobody defined.
class Orphan : public RegistrableNLPComponent {
 public:
  virtual void Initialize(const std::string& options) {}
};

}  // namespace registrar_test

DEFINE_NLP_COMPONENT_REGISTRAR_GROUP(registrar_test::Shape,
                                     "registrar_test::Shape");

namespace registrar_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Circle : public Shape {
 public:
  std::string Kind() const override { return "circle"; }
};
REGISTER_NLP_COMPONENT(Shape, Circle);

class Square : public Shape {
 public:
  std::string Kind() const override { return "square"; }
};
REGISTER_NLP_COMPONENT(Shape, Square);

RegistrableNLPComponent* NewCircle() { return new Circle; }
RegistrableNLPComponent* NewSquare() { return new Square; }

TEST(NLPComponentRegistrarTest, ListsTheKeysOfAGroup) {
  std::vector<std::string> keys = {"stale"};
  NLPComponentRegistrarImpl::ListComponents("registrar_test::Shape", &keys);
  EXPECT_THAT(keys, ElementsAre("registrar_test::Shape::Circle",
                                "registrar_test::Shape::Square"));
  // A group is matched whole, never as a prefix of another group.
  NLPComponentRegistrarImpl::ListComponents("registrar_test::Sha", &keys);
  EXPECT_THAT(keys, IsEmpty());
}

TEST(NLPComponentRegistrarTest, CreatesRegisteredTypes) {
  EXPECT_TRUE(NLPComponentRegistrarImpl::IsValidName("registrar_test::Shape",
                                                     "Circle"));
  EXPECT_FALSE(NLPComponentRegistrarImpl::IsValidName("registrar_test::Shape",
                                                      "circle"));
  EXPECT_FALSE(NLPComponentRegistrarImpl::IsValidName(nullptr, "Circle"));

  std::unique_ptr<Shape> square(
      NLPComponentRegistrar<Shape>::TryCreateByName("Square"));
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(square->Kind(), "square");
  // Every call creates a new component.
  std::unique_ptr<Shape> other(
      NLPComponentRegistrar<Shape>::TryCreateByName("Square"));
  EXPECT_NE(other.get(), square.get());

  EXPECT_EQ(NLPComponentRegistrar<Shape>::TryCreateByName("Triangle"),
            nullptr);
  std::unique_ptr<RegistrableNLPComponent> circle(
      NLPComponentRegistrarImpl::CreateByName("registrar_test::Shape",
                                              "Circle"));
  EXPECT_EQ(static_cast<Shape*>(circle.get())->Kind(), "circle");
}

TEST(NLPComponentRegistrarDeathTest, UnknownTypeOrGroupIsFatal) {
  EXPECT_DEATH(
      NLPComponentRegistrarImpl::CreateByName("registrar_test::Shape",
                                              "Triangle"),
      "Failed to create registrar_test::Shape of type Triangle; registered "
      "registrar_test::Shape members are: registrar_test::Shape::Circle, "
      "registrar_test::Shape::Square, ");
  EXPECT_DEATH(NLPComponentRegistrar<Orphan>::TryCreateByName("Lost"),
               "Check failed: kGroupName Did you forget to include "
               "DEFINE_NLP_COMPONENT_REGISTRAR_GROUP\\(\\)\\? component:Lost");
  EXPECT_DEATH(NLPComponentRegistrarImpl::ListComponents("x", nullptr),
               "Check failed: components");
}

TEST(NLPComponentRegistrarDeathTest, DuplicateRegistrationLastOneWins) {
  // Both registrations in the statement: with checks on, this process keeps
  // neither, so the test can run again.
  EXPECT_DEBUG_DEATH(
      {
        NLPComponentRegistrarImpl::RegisterComponent("registrar_test::Dup",
                                                     "Shape", &NewCircle);
        NLPComponentRegistrarImpl::RegisterComponent("registrar_test::Dup",
                                                     "Shape", &NewSquare);
      },
      "Duplicate NLPComponent 'Shape' with group name 'registrar_test::Dup'\\.");
#ifdef NDEBUG
  std::unique_ptr<RegistrableNLPComponent> shape(
      NLPComponentRegistrarImpl::TryCreateByName("registrar_test::Dup",
                                                 "Shape"));
  EXPECT_EQ(static_cast<Shape*>(shape.get())->Kind(), "square");
#endif
}

}  // namespace
}  // namespace registrar_test
