#include "platform/ui/view.h"

#include <algorithm>
#include <utility>

namespace platform {
namespace ui {

std::shared_ptr<NSLayoutConstraint> NSLayoutConstraint::equal(
    const std::shared_ptr<UIView>& view, LayoutAttribute attribute,
    const std::shared_ptr<UIView>& other, LayoutAttribute otherAttribute) {
  auto constraint = std::make_shared<NSLayoutConstraint>();
  constraint->firstItem = view;
  constraint->firstAttribute = attribute;
  constraint->secondItem = other;
  constraint->secondAttribute = otherAttribute;
  return constraint;
}

void NSLayoutConstraint::activate(
    const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints) {
  for (const auto& constraint : constraints) {
    if (constraint == nullptr || constraint->isActive) continue;
    auto view = constraint->firstItem.lock();
    if (view == nullptr) continue;
    constraint->isActive = true;
    view->constraints_.push_back(constraint);
  }
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) {
  if (view == nullptr) return;
  if (view.get() == this) return;
  for (auto ancestor = superview(); ancestor != nullptr; ancestor = ancestor->superview()) {
    if (ancestor == view) return;
  }
  view->removeFromSuperview();
  view->superview_ = weak_from_this();
  subviews_.push_back(view);
}

void UIView::removeFromSuperview() {
  auto parent = superview_.lock();
  superview_.reset();
  if (parent == nullptr) return;
  auto& siblings = parent->subviews_;
  siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                [this](const std::shared_ptr<UIView>& v) { return v.get() == this; }),
                 siblings.end());
}

namespace {

double Edge(const CGRect& rect, LayoutAttribute attribute) {
  switch (attribute) {
    case LayoutAttribute::leading:
      return rect.x;
    case LayoutAttribute::top:
      return rect.y;
    case LayoutAttribute::trailing:
      return rect.x + rect.width;
    case LayoutAttribute::bottom:
      return rect.y + rect.height;
  }
  return 0;
}

}  // namespace

void UIView::layoutIfNeeded() {
  const CGRect own = bounds();
  for (const auto& subview : subviews_) {
    if (subview->translates_mask_) continue;
    CGRect frame = subview->frame_;
    double left = frame.x, top = frame.y;
    double right = frame.x + frame.width, bottom = frame.y + frame.height;
    for (const auto& constraint : subview->constraints_) {
      if (!constraint->isActive || constraint->secondItem.lock().get() != this) continue;
      const double edge = Edge(own, constraint->secondAttribute);
      switch (constraint->firstAttribute) {
        case LayoutAttribute::leading:
          left = edge;
          break;
        case LayoutAttribute::top:
          top = edge;
          break;
        case LayoutAttribute::trailing:
          right = edge;
          break;
        case LayoutAttribute::bottom:
          bottom = edge;
          break;
      }
    }
    subview->frame_ = CGRect{left, top, std::max(0.0, right - left), std::max(0.0, bottom - top)};
  }
  for (const auto& subview : subviews_) subview->layoutIfNeeded();
}

void UIView::addObserver(const std::weak_ptr<KeyValueObserver>& observer,
                         const std::string& keyPath, unsigned options, void* context) {
  auto strong = observer.lock();
  if (strong == nullptr) return;
  observations_.push_back(Observation{observer, strong.get(), keyPath, options, context});
}

bool UIView::removeObserver(const KeyValueObserver* observer, const std::string& keyPath) {
  for (auto it = observations_.begin(); it != observations_.end(); ++it) {
    if (it->identity == observer && it->keyPath == keyPath) {
      observations_.erase(it);
      return true;
    }
  }
  return false;
}

bool UIView::isObservedBy(const KeyValueObserver* observer, const std::string& keyPath) const {
  for (const Observation& observation : observations_) {
    if (observation.identity == observer && observation.keyPath == keyPath &&
        !observation.observer.expired()) {
      return true;
    }
  }
  return false;
}

void UIView::didChangeValue(const std::string& keyPath, const OptionalText& oldValue,
                            const OptionalText& newValue) {
  // Observers may add or remove observations while they are told.
  const std::vector<Observation> observations = observations_;
  const std::shared_ptr<UIView> self = weak_from_this().lock();
  for (const Observation& observation : observations) {
    if (observation.keyPath != keyPath) continue;
    auto observer = observation.observer.lock();
    if (observer == nullptr) continue;
    KeyValueChange change;
    if (observation.options & kKeyValueObservingOptionNew) change.newValue = newValue;
    if (observation.options & kKeyValueObservingOptionOld) change.oldValue = oldValue;
    observer->observeValue(keyPath, self, change, observation.context);
  }
}

void UILabel::setText(OptionalText text) {
  OptionalText old = std::move(text_);
  text_ = std::move(text);
  didChangeValue("text", old, text_);
  if (auto button = owning_button_.lock()) button->TitleLabelTextDidChange(old, text_);
}

std::shared_ptr<UIButton> UIButton::make(OptionalText normalTitle) {
  std::shared_ptr<UIButton> button(new UIButton());
  button->title_label_ = std::make_shared<UILabel>();
  button->title_label_->owning_button_ = button;
  if (normalTitle.has_value()) button->setTitle(std::move(normalTitle), UIControlState::normal);
  return button;
}

std::shared_ptr<UIButton> UIButton::withoutTitleLabel() {
  return std::shared_ptr<UIButton>(new UIButton());
}

OptionalText UIButton::title(UIControlState state) const {
  auto it = titles_.find(state);
  if (it == titles_.end()) it = titles_.find(UIControlState::normal);
  if (it == titles_.end()) return absl::nullopt;
  return it->second;
}

void UIButton::setTitle(OptionalText title, UIControlState state) {
  const OptionalText old = this->title(UIControlState::normal);
  if (title.has_value()) {
    titles_[state] = *title;
  } else {
    titles_.erase(state);
  }
  if (state != UIControlState::normal) return;
  if (title_label_ != nullptr) {
    title_label_->setText(std::move(title));  // reported through the label
  } else {
    didChangeValue("text", old, title);
  }
}

void UIButton::TitleLabelTextDidChange(const OptionalText& oldValue,
                                       const OptionalText& newValue) {
  didChangeValue("text", oldValue, newValue);
}

void UITextField::setText(OptionalText text) {
  OptionalText old = std::move(text_);
  text_ = std::move(text);
  didChangeValue("text", old, text_);
}

OptionalText UISegmentedControl::titleForSegment(int segment) const {
  if (segment < 0 || segment >= numberOfSegments()) return absl::nullopt;
  return titles_[segment];
}

void UISegmentedControl::setTitle(OptionalText title, int segment) {
  if (segment < 0 || segment >= numberOfSegments()) return;
  titles_[segment] = std::move(title);
}

void UISegmentedControl::insertSegment(OptionalText title, int segment) {
  segment = std::max(0, std::min(segment, numberOfSegments()));
  titles_.insert(titles_.begin() + segment, std::move(title));
}

}  // namespace ui
}  // namespace platform
