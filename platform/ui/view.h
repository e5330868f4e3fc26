// Headless views: a view with a frame and ordered subviews, and the controls
// an interface walk reads (label, button, text field, toolbar with items,
// segmented control, search bar). Nothing is drawn; `sizeToFit` calls are
// counted. Labels, text fields and buttons report changes of "text" to
// key-value observers with the old and the new value.
#ifndef PLATFORM_UI_VIEW_H_
#define PLATFORM_UI_VIEW_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/types/optional.h"

namespace platform {
namespace ui {

struct CGRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  friend bool operator==(const CGRect& a, const CGRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  }
};

class UIView;

using OptionalText = absl::optional<std::string>;

// Which values a key-value change carries.
enum KeyValueObservingOptions : unsigned {
  kKeyValueObservingOptionNew = 1,
  kKeyValueObservingOptionOld = 2,
};

struct KeyValueChange {
  // Present only when the observation asked for it; the inner value is the
  // property itself, which may be absent.
  absl::optional<OptionalText> newValue;
  absl::optional<OptionalText> oldValue;
};

class KeyValueObserver {
 public:
  virtual ~KeyValueObserver() = default;
  // `object` is the observed view (none when it is not held by a shared
  // pointer).
  virtual void observeValue(const OptionalText& keyPath, const std::shared_ptr<UIView>& object,
                            const KeyValueChange& change, void* context) = 0;
};

enum class LayoutAttribute { leading, top, trailing, bottom };

// An edge of one view equal to an edge of another; only constraints to the
// view's superview are laid out.
struct NSLayoutConstraint {
  std::weak_ptr<UIView> firstItem;
  LayoutAttribute firstAttribute;
  std::weak_ptr<UIView> secondItem;
  LayoutAttribute secondAttribute;
  bool isActive = false;

  static std::shared_ptr<NSLayoutConstraint> equal(const std::shared_ptr<UIView>& view,
                                                   LayoutAttribute attribute,
                                                   const std::shared_ptr<UIView>& other,
                                                   LayoutAttribute otherAttribute);
  // Marks each constraint active and attaches it to its first item.
  static void activate(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints);
};

// Views are made with std::make_shared: observers and subviews refer back
// to them.
class UIView : public std::enable_shared_from_this<UIView> {
 public:
  UIView() = default;
  explicit UIView(CGRect frame) : frame_(frame) {}
  UIView(const UIView&) = delete;
  UIView& operator=(const UIView&) = delete;
  virtual ~UIView() = default;

  const CGRect& frame() const { return frame_; }
  void setFrame(CGRect frame) { frame_ = frame; }
  CGRect bounds() const { return CGRect{0, 0, frame_.width, frame_.height}; }

  // In the order they were added.
  const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
  std::shared_ptr<UIView> superview() const { return superview_.lock(); }
  // Moves `view` here from its earlier superview; adding a view to itself
  // or to one of its subviews is ignored.
  void addSubview(const std::shared_ptr<UIView>& view);
  void removeFromSuperview();

  virtual bool isUserInteractionEnabled() const { return user_interaction_enabled_; }
  void setUserInteractionEnabled(bool enabled) { user_interaction_enabled_ = enabled; }

  virtual void sizeToFit() { ++size_to_fit_count_; }
  int sizeToFitCount() const { return size_to_fit_count_; }

  bool translatesAutoresizingMaskIntoConstraints() const { return translates_mask_; }
  void setTranslatesAutoresizingMaskIntoConstraints(bool value) { translates_mask_ = value; }
  // The active constraints whose first item is this view.
  const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints() const {
    return constraints_;
  }
  // Places every subview that does not translate its mask by its edge
  // constraints to this view, then lays out the subviews.
  void layoutIfNeeded();

  // Key-value observation. An observer is held weakly; adding it twice
  // registers it twice, as the platform does.
  void addObserver(const std::weak_ptr<KeyValueObserver>& observer, const std::string& keyPath,
                   unsigned options, void* context);
  // Removes one registration; false when there was none.
  bool removeObserver(const KeyValueObserver* observer, const std::string& keyPath);
  bool isObservedBy(const KeyValueObserver* observer, const std::string& keyPath) const;

 protected:
  // Tells the observers of `keyPath`, on this thread.
  void didChangeValue(const std::string& keyPath, const OptionalText& oldValue,
                      const OptionalText& newValue);

 private:
  friend struct NSLayoutConstraint;
  struct Observation {
    std::weak_ptr<KeyValueObserver> observer;
    const KeyValueObserver* identity;
    std::string keyPath;
    unsigned options;
    void* context;
  };

  CGRect frame_;
  std::vector<std::shared_ptr<UIView>> subviews_;
  std::weak_ptr<UIView> superview_;
  bool user_interaction_enabled_ = true;
  int size_to_fit_count_ = 0;
  bool translates_mask_ = true;
  std::vector<std::shared_ptr<NSLayoutConstraint>> constraints_;
  std::vector<Observation> observations_;
};

class UIButton;

class UILabel : public UIView {
 public:
  UILabel() { setUserInteractionEnabled(false); }
  explicit UILabel(OptionalText text) : UILabel() { text_ = std::move(text); }

  const OptionalText& text() const { return text_; }
  // Observed as "text".
  void setText(OptionalText text);

 private:
  friend class UIButton;
  OptionalText text_;
  std::weak_ptr<UIButton> owning_button_;  // a button's title label
};

enum class UIControlState : unsigned { normal = 0, highlighted = 1, disabled = 2, selected = 4 };

// A button reports to the observers of its "text" each change of its title
// label's text, and of its normal-state title when it has no title label.
class UIButton : public UIView {
 public:
  // A button with a title label; `withoutTitleLabel` makes one without.
  static std::shared_ptr<UIButton> make(OptionalText normalTitle = absl::nullopt);
  static std::shared_ptr<UIButton> withoutTitleLabel();

  const std::shared_ptr<UILabel>& titleLabel() const { return title_label_; }
  // Falls back to the normal-state title, as the platform does.
  OptionalText title(UIControlState state) const;
  // The normal-state title is also shown by the title label.
  void setTitle(OptionalText title, UIControlState state);

 private:
  friend class UILabel;
  UIButton() = default;
  void TitleLabelTextDidChange(const OptionalText& oldValue, const OptionalText& newValue);

  std::shared_ptr<UILabel> title_label_;
  std::map<UIControlState, std::string> titles_;
};

class UITextField : public UIView {
 public:
  UITextField() = default;
  explicit UITextField(OptionalText text) : text_(std::move(text)) {}

  const OptionalText& text() const { return text_; }
  // Observed as "text".
  void setText(OptionalText text);
  const OptionalText& placeholder() const { return placeholder_; }
  void setPlaceholder(OptionalText placeholder) { placeholder_ = std::move(placeholder); }

 private:
  OptionalText text_;
  OptionalText placeholder_;
};

class UIBarButtonItem {
 public:
  explicit UIBarButtonItem(OptionalText title = absl::nullopt) : title_(std::move(title)) {}
  const OptionalText& title() const { return title_; }
  void setTitle(OptionalText title) { title_ = std::move(title); }

 private:
  OptionalText title_;
};

class UIToolbar : public UIView {
 public:
  using Items = std::vector<std::shared_ptr<UIBarButtonItem>>;
  const absl::optional<Items>& items() const { return items_; }
  void setItems(absl::optional<Items> items) { items_ = std::move(items); }

 private:
  absl::optional<Items> items_;
};

class UISegmentedControl : public UIView {
 public:
  UISegmentedControl() = default;
  // One segment per title.
  explicit UISegmentedControl(const std::vector<OptionalText>& titles) : titles_(titles) {}

  int numberOfSegments() const { return static_cast<int>(titles_.size()); }
  // None outside the segments.
  OptionalText titleForSegment(int segment) const;
  // Ignored outside the segments.
  void setTitle(OptionalText title, int segment);
  // Clamped to the segments' range.
  void insertSegment(OptionalText title, int segment);

 private:
  std::vector<OptionalText> titles_;
};

class UISearchBar : public UIView {
 public:
  const OptionalText& placeholder() const { return placeholder_; }
  void setPlaceholder(OptionalText placeholder) { placeholder_ = std::move(placeholder); }
  const OptionalText& text() const { return text_; }
  void setText(OptionalText text) { text_ = std::move(text); }

 private:
  OptionalText placeholder_;
  OptionalText text_;
};

}  // namespace ui
}  // namespace platform

#endif  // PLATFORM_UI_VIEW_H_
