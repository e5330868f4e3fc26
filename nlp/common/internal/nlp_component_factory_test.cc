#include "nlp/common/internal/nlp_component_factory.h"

#include <memory>
#include <string>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace factory_test {

class Part : public RegistrableNLPComponent {
 public:
  ~Part() override { ++destroyed; }
  virtual void Initialize(const std::string& options) {
    options_ = options;
    ++initialized_;
  }

  static int destroyed;
  std::string options_;
  int initialized_ = 0;
};
int Part::destroyed = 0;

}  // namespace factory_test

DEFINE_NLP_COMPONENT_REGISTRAR_GROUP(factory_test::Part, "factory_test::Part");

namespace factory_test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

class Plain : public Part {};
REGISTER_NLP_COMPONENT(Part, Plain);
class WheelBar : public Part {};
REGISTER_NLP_COMPONENT(Part, WheelBar);

// Groups for type matching with the suffix "Bar", one spelling each.
RegistrableNLPComponent* NewPlain() { return new Plain; }
const bool kSpellings = [] {
  NLPComponentRegistrarImpl::RegisterComponent("spelling::Exact", "Foo",
                                               &NewPlain);
  NLPComponentRegistrarImpl::RegisterComponent("spelling::Suffixed", "fooBar",
                                               &NewPlain);
  NLPComponentRegistrarImpl::RegisterComponent("spelling::Title", "FooBar",
                                               &NewPlain);
  NLPComponentRegistrarImpl::RegisterComponent("spelling::Upper", "FOOBar",
                                               &NewPlain);
  return true;
}();

TEST(NLPComponentFactoryImplTest, ParseSpec) {
  struct Case {
    std::string spec;
    bool ok;
    std::string type;
    std::string options;
  };
  const Case cases[] = {
      {"Plain", true, "Plain", ""},
      {"Plain:a=1:b=2", true, "Plain", "a=1:b=2"},
      {"Plain:", true, "Plain", ""},
      {":a=1", false, "", "a=1"},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string type = "old";
    std::string options = "old";
    EXPECT_EQ(nlp::NLPComponentFactoryImpl::ParseSpec(c.spec, &type, &options),
              c.ok)
        << c.spec;
    EXPECT_EQ(type, c.type) << c.spec;
    EXPECT_EQ(options, c.options) << c.spec;
  }
}

TEST(NLPComponentFactoryImplTest, FindValidTypeTriesFourSpellings) {
  struct Case {
    const char* group;
    const char* type;
    const char* expected;
  };
  const Case cases[] = {
      {"spelling::Exact", "Foo", "Foo"},         // as written
      {"spelling::Suffixed", "foo", "fooBar"},   // with the suffix
      {"spelling::Title", "foo", "FooBar"},      // title-cased
      {"spelling::Upper", "foo", "FOOBar"},      // upper-cased
      {"spelling::Upper", "fOo", "FOOBar"},
  };
  for (const Case& c : cases) {
    std::string valid;
    EXPECT_TRUE(nlp::NLPComponentFactoryImpl::FindValidTypeImpl(
        c.group, c.type, "Bar", &valid))
        << c.group << " " << c.type;
    EXPECT_EQ(valid, c.expected);
  }
  EXPECT_TRUE(nlp::NLPComponentFactoryImpl::FindValidTypeImpl(
      "spelling::Title", "foo", "Bar", nullptr));
}

TEST(NLPComponentFactoryImplTest, FindValidTypeMissWarns) {
  absl::CaptureLogSink capture;
  std::string valid = "unchanged";
  // Every candidate after the first carries the suffix.
  EXPECT_FALSE(nlp::NLPComponentFactoryImpl::FindValidTypeImpl(
      "spelling::Exact", "foo", "Bar", &valid));
  EXPECT_EQ(valid, "unchanged");
  EXPECT_THAT(capture.Messages(),
              Contains("Couldn't match type foo in group spelling::Exact "
                       "(should compile components with 'alwayslink = 1'). "
                       "Available types: spelling::Exact::Foo"));
}

TEST(NLPComponentFactoryTest, CreateMatchesAndInitializes) {
  nlp::NLPComponentFactory<Part> factory("Bar");
  std::string valid;
  std::unique_ptr<Part> wheel(factory.Create("wheel:size=2:x", &valid));
  ASSERT_NE(wheel, nullptr);
  EXPECT_NE(dynamic_cast<WheelBar*>(wheel.get()), nullptr);
  EXPECT_EQ(valid, "WheelBar");
  EXPECT_EQ(wheel->options_, "size=2:x");
  EXPECT_EQ(wheel->initialized_, 1);

  std::unique_ptr<Part> plain(factory.Create("Plain", "k=v"));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->options_, "k=v");

  std::unique_ptr<Part> raw(factory.CreateNoInitialize("Plain"));
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw->initialized_, 0);

  EXPECT_EQ(factory.Create(":size=2"), nullptr);
  absl::CaptureLogSink capture;
  valid = "unchanged";
  EXPECT_EQ(factory.Create("Nothing", &valid), nullptr);
  EXPECT_EQ(valid, "unchanged");
  EXPECT_THAT(capture.Messages(),
              Contains(HasSubstr("Available types: factory_test::Part::Plain,"
                                 "factory_test::Part::WheelBar")));
}

TEST(NLPComponentFactoryTest, SharedComponentsAreCounted) {
  nlp::NLPComponentFactory<Part> factory("Bar");
  Part* first = factory.CreateShared("Plain:a=1");
  Part* second = factory.CreateShared("Plain", "a=1");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->initialized_, 1);
  // Options that differ in any character make another component.
  Part* other = factory.CreateShared("Plain:a=1 ");
  EXPECT_NE(other, first);
  EXPECT_EQ(factory.CreateShared("Nothing"), nullptr);

  const int destroyed = Part::destroyed;
  EXPECT_TRUE(nlp::NLPComponentFactoryImpl::ReleaseSharedImpl(first));
  EXPECT_EQ(Part::destroyed, destroyed);
  EXPECT_TRUE(nlp::NLPComponentFactoryImpl::ReleaseSharedImpl(first));
  EXPECT_EQ(Part::destroyed, destroyed + 1);
  {
    absl::CaptureLogSink capture;
    EXPECT_FALSE(nlp::NLPComponentFactoryImpl::ReleaseSharedImpl(first));
    EXPECT_THAT(capture.Messages(),
                Contains("Trying to delete non-shared component"));
  }
  // After the last release the next request creates a new component.
  Part* again = factory.CreateShared("Plain:a=1");
  EXPECT_EQ(again->initialized_, 1);
  EXPECT_TRUE(nlp::NLPComponentFactoryImpl::ReleaseSharedImpl(again));
  EXPECT_TRUE(nlp::NLPComponentFactoryImpl::ReleaseSharedImpl(other));

  Plain unshared;
  EXPECT_FALSE(nlp::NLPComponentFactoryImpl::ReleaseSharedImpl(&unshared));
}

TEST(NLPComponentFactoryImplTest, FullName) {
  EXPECT_EQ(nlp::NLPComponentFactoryImpl::FullName("g", "T", "a=1"),
            "g::T:a=1");
  EXPECT_EQ(nlp::NLPComponentFactoryImpl::FullName("g", "T", ""), "g::T:");
}

}  // namespace
}  // namespace factory_test
