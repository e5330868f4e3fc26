#include "nlp/components/component_factory.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace cache_test {

class Widget : public RegistrableNLPComponent {
 public:
  Widget() { ++created; }
  ~Widget() override { ++destroyed; }

  virtual void Initialize(const std::string& options) {
    // The specification is set before Initialize.
    short_name_at_init = spec_->GetShortName();
    options_ = options;
  }
  void Touch(int amount) const { touched += amount; }

  static std::atomic<int> created;
  static std::atomic<int> destroyed;
  std::string short_name_at_init;
  std::string options_;
  mutable int touched = 0;

 private:
  template <typename>
  friend class nlp::ComponentFactory;
  std::unique_ptr<nlp::ComponentWorkerSpec> spec_;
};
std::atomic<int> Widget::created{0};
std::atomic<int> Widget::destroyed{0};

}  // namespace cache_test

DEFINE_NLP_COMPONENT_REGISTRAR_GROUP(cache_test::Widget, "cache_test::Widget");

namespace cache_test {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

class Knob : public Widget {};
REGISTER_NLP_COMPONENT(Widget, Knob);
class Dial : public Widget {};
REGISTER_NLP_COMPONENT(Widget, Dial);

using Factory = nlp::ComponentFactory<Widget>;

TEST(ComponentFactoryTest, CreatesEachSpecificationOnce) {
  Factory factory;
  const int created = Widget::created;
  Widget* knob = factory.CreateComponent("Knob/k:size=2");
  ASSERT_NE(knob, nullptr);
  EXPECT_EQ(factory.CreateComponent("Knob/k:size=2"), knob);
  // A short name equal to the requested text finds the component too.
  EXPECT_EQ(factory.CreateComponent("k"), knob);
  EXPECT_EQ(Widget::created, created + 1);
  EXPECT_EQ(knob->short_name_at_init, "k");
  EXPECT_EQ(knob->options_, "size=2");

  Widget* dial = factory.CreateComponent("Dial");
  EXPECT_NE(dial, knob);
  EXPECT_EQ(factory.GetComponent("k"), knob);
  EXPECT_EQ(factory.GetComponent("Knob/k:size=2"), knob);
  EXPECT_EQ(factory.GetComponent("Dial"), dial);
  EXPECT_EQ(factory.GetComponent("Knob"), nullptr);
  EXPECT_EQ(factory.GetComponentOrDie("k"), knob);
  EXPECT_THAT(factory.GetShortNames(), ElementsAre("Dial", "k"));
  EXPECT_THAT(factory.GetAllComponents(), UnorderedElementsAre(knob, dial));
}

TEST(ComponentFactoryTest, CallbackRunsBeforeInitialize) {
  Factory factory;
  std::string seen;
  Widget* widget = factory.CreateComponent(
      "Dial/d:x=1", [&seen](const nlp::ComponentWorkerSpec& spec, Widget* w) {
        ASSERT_NE(w, nullptr);
        seen = spec.GetName() + "/" + spec.GetShortName();
        EXPECT_EQ(w->options_, "");
      });
  EXPECT_EQ(seen, "Dial/d");
  EXPECT_EQ(widget->options_, "x=1");
}

TEST(ComponentFactoryTest, ApplyAndClear) {
  Factory factory;
  Widget* knob = factory.CreateComponent("Knob/k");
  Widget* dial = factory.CreateComponent("Dial/d");
  factory.Apply(&Widget::Touch, 3);
  EXPECT_EQ(knob->touched, 3);
  EXPECT_EQ(dial->touched, 3);

  const int destroyed = Widget::destroyed;
  bool then_called = false;
  factory.Clear([&then_called] { then_called = true; });
  EXPECT_TRUE(then_called);
  EXPECT_EQ(Widget::destroyed, destroyed + 2);
  EXPECT_EQ(factory.GetComponent("k"), nullptr);
  EXPECT_TRUE(factory.GetShortNames().empty());
  // The short name is free again.
  EXPECT_NE(factory.CreateComponent("Dial/k"), nullptr);
}

TEST(ComponentFactoryTest, ConcurrentRequestsCreateOnce) {
  Factory factory;
  const int created = Widget::created;
  std::vector<Widget*> results(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&factory, &results, i] {
      results[i] = factory.CreateComponent(i % 2 ? "Knob/a" : "Dial/b");
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(Widget::created, created + 2);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(results[i], results[i % 2]);
}

TEST(ComponentFactoryTest, SharedFactoryLivesWithItsHolders) {
  std::shared_ptr<Factory> first = Factory::GetSharedFactory();
  std::shared_ptr<Factory> second = Factory::GetSharedFactory();
  EXPECT_EQ(first, second);
  Widget* knob = first->CreateComponent("Knob/shared");
  EXPECT_EQ(second->GetComponent("shared"), knob);

  const int destroyed = Widget::destroyed;
  first.reset();
  EXPECT_EQ(Widget::destroyed, destroyed);
  second.reset();
  EXPECT_EQ(Widget::destroyed, destroyed + 1);
  std::shared_ptr<Factory> fresh = Factory::GetSharedFactory();
  EXPECT_EQ(fresh->GetComponent("shared"), nullptr);

  EXPECT_EQ(Factory::GetSingletonFactory(), Factory::GetSingletonFactory());
}

TEST(ComponentFactoryDeathTest, ConfigurationErrorsAreFatal) {
  const std::string name = typeid(Widget).name();
  EXPECT_DEATH(
      {
        Factory factory;
        factory.CreateComponent("Knob/k:size=1");
        factory.CreateComponent("Dial/k");
      },
      "Double insertion of " + name +
          " 'Dial/k' and short name 'k'\\. Existing short names: "
          "GetShortNames\\(\\) = \\[\"k\"\\]");
  EXPECT_DEATH(
      {
        Factory factory;
        factory.CreateComponent("Lever/l");
      },
      "Failed to create " + name + " with spec 'Lever/l'");
  EXPECT_DEATH(
      {
        Factory factory;
        factory.CreateComponent("Knob/k:=v");
      },
      "Failed to create " + name + " with spec 'Knob/k:=v': ");
  EXPECT_DEATH(
      {
        Factory factory;
        factory.GetComponentOrDie("k");
      },
      "Unable to get " + name + " for spec: 'k'");
}

}  // namespace
}  // namespace cache_test
