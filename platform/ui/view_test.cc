#include "platform/ui/view.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/ui/observable.h"

namespace platform {
namespace ui {
namespace {

using ::testing::ElementsAre;

struct Seen {
  std::string keyPath;
  UIView* object;
  absl::optional<OptionalText> newValue;
  absl::optional<OptionalText> oldValue;
};

class RecordingObserver : public KeyValueObserver {
 public:
  void observeValue(const OptionalText& keyPath, const std::shared_ptr<UIView>& object,
                    const KeyValueChange& change, void*) override {
    seen.push_back({keyPath.value_or(""), object.get(), change.newValue, change.oldValue});
  }
  std::vector<Seen> seen;
};

constexpr unsigned kNewAndOld = kKeyValueObservingOptionNew | kKeyValueObservingOptionOld;

TEST(ViewTest, SubviewsKeepOrderAndMoveBetweenSuperviews) {
  auto a = std::make_shared<UIView>();
  auto b = std::make_shared<UIView>();
  auto child = std::make_shared<UILabel>();
  auto other = std::make_shared<UILabel>();
  a->addSubview(child);
  a->addSubview(other);
  EXPECT_THAT(a->subviews(), ElementsAre(child, other));
  b->addSubview(child);
  EXPECT_THAT(a->subviews(), ElementsAre(other));
  EXPECT_EQ(child->superview(), b);
  // No cycles: a view into itself or into its own subview is ignored.
  b->addSubview(b);
  child->addSubview(b);
  EXPECT_THAT(b->subviews(), ElementsAre(child));
  EXPECT_EQ(b->superview(), nullptr);
  child->removeFromSuperview();
  EXPECT_TRUE(b->subviews().empty());
}

TEST(ViewTest, InteractionDefaultsAndSizeToFitCount) {
  EXPECT_TRUE(UIView().isUserInteractionEnabled());
  EXPECT_FALSE(UILabel().isUserInteractionEnabled());
  EXPECT_TRUE(UITextField().isUserInteractionEnabled());
  UILabel label;
  label.sizeToFit();
  label.sizeToFit();
  EXPECT_EQ(label.sizeToFitCount(), 2);
}

TEST(ViewTest, LabelAndTextFieldReportTextWithTheValuesAsked) {
  auto observer = std::make_shared<RecordingObserver>();
  auto label = std::make_shared<UILabel>("a");
  auto field = std::make_shared<UITextField>();
  label->addObserver(observer, "text", kNewAndOld, nullptr);
  field->addObserver(observer, "text", kKeyValueObservingOptionNew, nullptr);
  label->setText(std::string("b"));
  field->setText(std::string("c"));
  label->setText(absl::nullopt);
  ASSERT_EQ(observer->seen.size(), 3u);
  EXPECT_EQ(observer->seen[0].object, label.get());
  EXPECT_EQ(observer->seen[0].oldValue, OptionalText("a"));
  EXPECT_EQ(observer->seen[0].newValue, OptionalText("b"));
  EXPECT_EQ(observer->seen[1].object, field.get());
  EXPECT_EQ(observer->seen[1].newValue, OptionalText("c"));
  EXPECT_FALSE(observer->seen[1].oldValue.has_value());  // not asked for
  ASSERT_TRUE(observer->seen[2].newValue.has_value());
  EXPECT_FALSE(observer->seen[2].newValue->has_value());  // the text became absent

  EXPECT_TRUE(label->isObservedBy(observer.get(), "text"));
  EXPECT_TRUE(label->removeObserver(observer.get(), "text"));
  EXPECT_FALSE(label->removeObserver(observer.get(), "text"));
  label->setText(std::string("d"));
  EXPECT_EQ(observer->seen.size(), 3u);
}

TEST(ViewTest, GoneObserverIsSkipped) {
  auto label = std::make_shared<UILabel>();
  auto observer = std::make_shared<RecordingObserver>();
  label->addObserver(observer, "text", kNewAndOld, nullptr);
  const KeyValueObserver* identity = observer.get();
  observer.reset();
  EXPECT_FALSE(label->isObservedBy(identity, "text"));
  label->setText(std::string("x"));  // nothing to tell, no crash
}

TEST(ViewTest, ButtonReportsNormalTitleAndTitleLabelChanges) {
  auto observer = std::make_shared<RecordingObserver>();
  auto button = UIButton::make(std::string("Go"));
  EXPECT_EQ(button->titleLabel()->text(), OptionalText("Go"));
  button->addObserver(observer, "text", kNewAndOld, nullptr);
  button->setTitle(std::string("Stop"), UIControlState::normal);
  button->setTitle(std::string("Pressed"), UIControlState::highlighted);  // not reported
  button->titleLabel()->setText(std::string("Label"));
  ASSERT_EQ(observer->seen.size(), 2u);
  EXPECT_EQ(observer->seen[0].object, button.get());
  EXPECT_EQ(observer->seen[0].oldValue, OptionalText("Go"));
  EXPECT_EQ(observer->seen[0].newValue, OptionalText("Stop"));
  EXPECT_EQ(observer->seen[1].newValue, OptionalText("Label"));
  EXPECT_EQ(button->title(UIControlState::highlighted), OptionalText("Pressed"));
  EXPECT_EQ(button->title(UIControlState::selected), OptionalText("Stop"));

  auto bare = UIButton::withoutTitleLabel();
  EXPECT_EQ(bare->titleLabel(), nullptr);
  bare->addObserver(observer, "text", kNewAndOld, nullptr);
  bare->setTitle(std::string("T"), UIControlState::normal);
  ASSERT_EQ(observer->seen.size(), 3u);
  EXPECT_EQ(observer->seen[2].object, bare.get());
}

TEST(ViewTest, SegmentsToolbarAndSearchBar) {
  UISegmentedControl segments({std::string("One"), absl::nullopt});
  EXPECT_EQ(segments.numberOfSegments(), 2);
  EXPECT_EQ(segments.titleForSegment(0), OptionalText("One"));
  EXPECT_EQ(segments.titleForSegment(1), absl::nullopt);
  EXPECT_EQ(segments.titleForSegment(2), absl::nullopt);
  segments.setTitle(std::string("Two"), 1);
  segments.setTitle(std::string("Nope"), -1);
  segments.insertSegment(std::string("Zero"), -5);
  EXPECT_EQ(segments.numberOfSegments(), 3);
  EXPECT_EQ(segments.titleForSegment(0), OptionalText("Zero"));
  EXPECT_EQ(segments.titleForSegment(2), OptionalText("Two"));

  UIToolbar toolbar;
  EXPECT_FALSE(toolbar.items().has_value());
  toolbar.setItems(UIToolbar::Items{std::make_shared<UIBarButtonItem>(std::string("Done"))});
  EXPECT_EQ(toolbar.items()->at(0)->title(), OptionalText("Done"));

  UISearchBar bar;
  bar.setPlaceholder(std::string("Search"));
  EXPECT_EQ(bar.placeholder(), OptionalText("Search"));
}

TEST(ViewTest, EdgeConstraintsMakeASubviewFillItsSuperview) {
  auto container = std::make_shared<UIView>(CGRect{10, 20, 300, 400});
  auto content = std::make_shared<UIView>(CGRect{0, 0, 5, 5});
  container->addSubview(content);
  content->setTranslatesAutoresizingMaskIntoConstraints(false);
  NSLayoutConstraint::activate({
      NSLayoutConstraint::equal(content, LayoutAttribute::leading, container,
                                LayoutAttribute::leading),
      NSLayoutConstraint::equal(content, LayoutAttribute::top, container, LayoutAttribute::top),
      NSLayoutConstraint::equal(content, LayoutAttribute::trailing, container,
                                LayoutAttribute::trailing),
      NSLayoutConstraint::equal(content, LayoutAttribute::bottom, container,
                                LayoutAttribute::bottom),
  });
  EXPECT_EQ(content->constraints().size(), 4u);
  container->layoutIfNeeded();
  EXPECT_EQ(content->frame(), (CGRect{0, 0, 300, 400}));
  container->setFrame(CGRect{0, 0, 100, 50});
  container->layoutIfNeeded();
  EXPECT_EQ(content->frame(), (CGRect{0, 0, 100, 50}));
}

TEST(ObservableTest, PublishedDeliversCurrentThenEverySet) {
  Published<bool> value(false);
  std::vector<bool> seen;
  const int64_t token = value.sink([&](bool v) { seen.push_back(v); });
  value.set(true);
  value.set(true);
  value.cancel(token);
  value.set(false);
  EXPECT_THAT(seen, ElementsAre(false, true, true));

  ObservableObjectPublisher publisher;
  int sent = 0;
  const int64_t will = publisher.sink([&] { ++sent; });
  publisher.send();
  publisher.cancel(will);
  publisher.send();
  EXPECT_EQ(sent, 1);
}

}  // namespace
}  // namespace ui
}  // namespace platform
