#include "interface/lingoweave.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "absl/base/call_once.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "interface/language_manager.h"
#include "interface/translation_form.h"
#include "platform/notifications/notification_center.h"
#include "platform/ui/view_controller.h"
#include "sdk_common/vnr_common.h"
#include "sdk_common/vnr_model_downloader.h"
#include "translate/vnr_translator.h"
#include "translate/vnr_translator_options.h"
#include "translating/native_app/dictionary/interfacetext.h"

namespace {

using platform::ui::KeyValueChange;
using platform::ui::UIAlertAction;
using platform::ui::UIAlertActionStyle;
using platform::ui::UIAlertController;
using platform::ui::UIAlertControllerStyle;
using platform::ui::UIButton;
using platform::ui::UIControlState;
using platform::ui::UILabel;
using platform::ui::UISearchBar;
using platform::ui::UISegmentedControl;
using platform::ui::UITextField;
using platform::ui::UIToolbar;
using platform::ui::UIView;
using platform::ui::UIViewController;

constexpr char kTextKeyPath[] = "text";

absl::Mutex shared_mutex(absl::kConstInit);
std::shared_ptr<Lingoweave>* shared_localiser = nullptr;

// The shared localiser if one was made or set: asking why a control stays
// untranslated makes none.
std::shared_ptr<Lingoweave> SharedIfMade() {
  absl::MutexLock lock(&shared_mutex);
  return shared_localiser != nullptr ? *shared_localiser : nullptr;
}

// Why the shared localiser held back its last translation of the control's
// texts, if it did.
absl::optional<std::string> HeldBackReason(const UIView& control) {
  const auto localiser = SharedIfMade();
  if (localiser == nullptr) return absl::nullopt;
  return localiser->keptSourceReason(control);
}

// The controller that presents alerts: the first connected scene, as a
// window scene, its window-scene delegate's window, that window's root.
std::shared_ptr<UIViewController> AlertPresenter() {
  const auto& scenes = platform::ui::UIApplication::shared().connectedScenes();
  if (scenes.empty()) return nullptr;
  auto windowScene = std::dynamic_pointer_cast<platform::ui::UIWindowScene>(scenes.front());
  if (windowScene == nullptr) return nullptr;
  auto delegate =
      std::dynamic_pointer_cast<platform::ui::UIWindowSceneDelegate>(windowScene->delegate());
  if (delegate == nullptr || delegate->window() == nullptr) return nullptr;
  return delegate->window()->rootViewController();
}

template <typename Control>
std::vector<std::shared_ptr<Control>> DirectSubviewsOfKind(const UIViewController& controller) {
  std::vector<std::shared_ptr<Control>> controls;
  const auto& view = const_cast<UIViewController&>(controller).view();
  for (const auto& subview : view->subviews()) {
    if (auto control = std::dynamic_pointer_cast<Control>(subview)) controls.push_back(control);
  }
  return controls;
}

// A text field the user can edit holds the user's own text.
bool HoldsUserText(const UITextField& field) { return field.isUserInteractionEnabled(); }

void WriteBackLabel(UILabel& label, const std::string& text) {
  label.setText(text);
  label.sizeToFit();
}

void WriteBackButton(UIButton& button, const std::string& text) {
  button.setTitle(text, UIControlState::normal);
  if (button.titleLabel() != nullptr) button.titleLabel()->setText(text);
  button.sizeToFit();
}

void WriteBackTextField(UITextField& field, const std::string& text) {
  field.setText(text);
  field.sizeToFit();
}

}  // namespace

std::shared_ptr<Lingoweave> Lingoweave::shared() {
  absl::MutexLock lock(&shared_mutex);
  if (shared_localiser == nullptr) shared_localiser = new std::shared_ptr<Lingoweave>();
  if (*shared_localiser == nullptr) *shared_localiser = std::make_shared<Lingoweave>();
  return *shared_localiser;
}

void Lingoweave::setShared(std::shared_ptr<Lingoweave> localiser) {
  absl::MutexLock lock(&shared_mutex);
  if (shared_localiser == nullptr) shared_localiser = new std::shared_ptr<Lingoweave>();
  *shared_localiser = std::move(localiser);
}

Lingoweave::Lingoweave()
    : current_source_language_(VNRTranslateLanguageEnglish),
      current_target_language_(VNRTranslateLanguageUkrainian) {}

Lingoweave::~Lingoweave() = default;

std::shared_ptr<DetailedTranslator> Lingoweave::translatorFor(const VNRTranslateLanguage& from,
                                                              const VNRTranslateLanguage& to) {
  for (const auto& record : translators_) {
    if (record->sourceLanguage() == from && record->targetLanguage() == to) return record;
  }
  auto translator =
      VNRTranslator::translatorWithOptions(std::make_shared<VNRTranslatorOptions>(from, to));
  auto record = std::make_shared<DetailedTranslator>(std::move(translator), from, to);
  translators_.push_back(record);
  return record;
}

void Lingoweave::translate(const VNRTranslateLanguage& from, const VNRTranslateLanguage& to,
                           const std::string& text, TranslateCompletion completion) {
  translatorFor(from, to)->translator()->translateText(
      text, [completion](absl::optional<std::string> translated, platform::ErrorPtr error) {
        if (!completion) return;
        if (error != nullptr || !translated.has_value()) {
          completion(absl::nullopt, std::move(error));
        } else {
          completion(std::move(translated), nullptr);
        }
      });
}

std::shared_ptr<Lingoweave> Lingoweave::setViewControllerToLocalize(
    std::shared_ptr<UIViewController> controller) {
  current_view_controller_to_localize_ = std::move(controller);
  return shared_from_this();
}

void Lingoweave::localizeInterface(const VNRTranslateLanguage& from,
                                   const VNRTranslateLanguage& to, LocalizationOptions options) {
  const auto controller = current_view_controller_to_localize_;
  if (controller == nullptr) return;
  localizeInterfaceIfModelsDownloaded(from, to, options, controller);
}

void Lingoweave::localizeInterfaceIfModelsDownloaded(
    const VNRTranslateLanguage& from, const VNRTranslateLanguage& to, LocalizationOptions options,
    const std::shared_ptr<UIViewController>& controller) {
  LanguageManager& languages = LanguageManager::shared();
  const bool sourcePresent = languages.isDownloaded(from);
  const bool targetPresent = languages.isDownloaded(to);
  if (sourcePresent && targetPresent) {
    Walk(from, to, options, controller);
    return;
  }
  DownloadError error;
  if (!sourcePresent) error.absentLanguages.push_back(from);
  if (!targetPresent) error.absentLanguages.push_back(to);
  PresentDownloadAlert(error, from, to, options);
}

void Lingoweave::PresentDownloadAlert(const DownloadError& error, const VNRTranslateLanguage& from,
                                      const VNRTranslateLanguage& to,
                                      LocalizationOptions options) {
  auto alert = std::make_shared<UIAlertController>(std::string(LingoweaveDownloadAlertTitle),
                                                   std::string(LingoweaveDownloadAlertMessage),
                                                   UIAlertControllerStyle::alert);
  alert->addAction(
      std::make_shared<UIAlertAction>(std::string("Cancel"), UIAlertActionStyle::cancel, nullptr));
  std::weak_ptr<Lingoweave> weak = weak_from_this();
  alert->addAction(std::make_shared<UIAlertAction>(
      std::string("Download"), UIAlertActionStyle::defaultStyle,
      [weak, error, from, to, options](const UIAlertAction&) {
        if (auto self = weak.lock()) self->DownloadAndRetry(error, from, to, options);
      }));
  auto presenter = AlertPresenter();
  if (presenter == nullptr) return;
  presenter->present(alert, true, nullptr);
}

void Lingoweave::DownloadAndRetry(const DownloadError& error, const VNRTranslateLanguage& from,
                                  const VNRTranslateLanguage& to, LocalizationOptions options) {
  const auto self = shared_from_this();
  for (const VNRTranslateLanguage& language : error.absentLanguages) {
    // Entered before it is recorded: a notification on another thread may
    // end a recorded download at once.
    dispatch_group_.Enter();
    {
      absl::MutexLock lock(&pending_mutex_);
      // As the notifications name it.
      pending_downloads_.push_back(VNRTranslateNormalizeLanguageTag(language));
    }
    LanguageManager::shared().download(language, self);
  }
  std::weak_ptr<Lingoweave> weak = self;
  dispatch_group_.Notify(platform::dispatch::MainQueue(), [weak, from, to, options] {
    auto localiser = weak.lock();
    if (localiser == nullptr) return;
    const auto controller = localiser->current_view_controller_to_localize_;
    if (controller == nullptr) return;
    localiser->localizeInterfaceIfModelsDownloaded(from, to, options, controller);
  });
}

void Lingoweave::handleDownloadLanguageSuccess(const platform::Notification& notification) {
  EndPendingDownload(notification);
}

void Lingoweave::handleDownloadLanguageFailed(const platform::Notification& notification) {
  std::cout << LingoweaveDownloadFailedLine << std::endl;
  EndPendingDownload(notification);
}

void Lingoweave::EndPendingDownload(const platform::Notification& notification) {
  absl::optional<VNRTranslateLanguage> language;
  if (!DownloadNotificationTranslateLanguage(notification, &language)) return;
  {
    absl::MutexLock lock(&pending_mutex_);
    auto it = std::find(pending_downloads_.begin(), pending_downloads_.end(), language);
    if (it == pending_downloads_.end()) return;
    pending_downloads_.erase(it);
  }
  dispatch_group_.Leave();
}

void Lingoweave::TranslateThenWriteBack(const VNRTranslateLanguage& from,
                                        const VNRTranslateLanguage& to, const std::string& text,
                                        TextPlace place, WriteBack writeBack) {
  write_back_group_.Enter();
  std::weak_ptr<Lingoweave> weakSelf = weak_from_this();
  // Records why the text keeps its source (none: it was written, with what
  // the translation did not keep), then ends the count, once, whichever way
  // the text ends. Main queue.
  auto finish = [weakSelf, place](absl::optional<std::string> keptSourceReason,
                                  VNRTranslator::Notes notes) {
    auto self = weakSelf.lock();
    if (self == nullptr) return;
    self->RecordKeptSource(place, std::move(keptSourceReason), std::move(notes.notKept),
                           std::move(notes.keptAsNames));
    self->write_back_group_.Leave();
  };
  // The flags of the walk that asked: a later walk may localise other
  // texts.
  VNRTranslateTextOptions textOptions;
  textOptions.interfaceString = true;
  textOptions.formatFlags = format_flags_;
  textOptions.keptNames = kept_names_;
  translating::native_app::mergeddict::InterfaceTextOptions checkOptions;
  checkOptions.interface_string = true;
  checkOptions.format_flags = format_flags_;
  checkOptions.kept_names = kept_names_;
  Lingoweave::shared()->translatorFor(from, to)->translator()->translateText(
      text, textOptions,
      VNRTranslator::NotedTranslateCompletion(
          [from, to, text, writeBack, finish, checkOptions](
              absl::optional<std::string> translated, VNRTranslator::Notes notes,
              platform::ErrorPtr error) {
            if (error != nullptr || !translated.has_value()) {
              std::string reason = "its translation failed";
              if (error != nullptr) absl::StrAppend(&reason, ": ", error->localized_description());
              VNRSafeDispatchOnMain([finish, reason] { finish(reason, {}); });
              return;
            }
            const std::string translation = std::move(*translated);
            VNRSafeDispatchOnMain([from, to, text, translation, notes, writeBack, finish,
                                   checkOptions] {
              WriteBackInSourceForm(
                  from, to, text, translation, checkOptions.kept_names,
                  [text, notes, writeBack, finish, checkOptions](const std::string& fitted) {
                    // Checked in the form it would be shown in: a broken
                    // placeholder would garble or crash the application's
                    // formatting of it.
                    if (auto mismatch =
                            translating::native_app::mergeddict::FormatPlaceholderMismatch(
                                text, fitted, checkOptions)) {
                      finish(absl::StrCat("its translation \"", fitted, "\" would not keep its ",
                                          "placeholders and tags: ", *mismatch),
                             {});
                      return;
                    }
                    writeBack(fitted);
                    finish(absl::nullopt, notes);
                  });
            });
          }));
}

void Lingoweave::WriteBackInSourceForm(const VNRTranslateLanguage& from,
                                       const VNRTranslateLanguage& to, const std::string& source,
                                       const std::string& translation,
                                       const std::vector<std::string>& keptNames,
                                       WriteBack writeBack) {
  const absl::optional<std::string> capitalised =
      CapitalTheSourceLowerCases(source, translation, keptNames);
  if (!capitalised.has_value() || !CapitalizesNouns(to)) {
    writeBack(TranslationInSourceForm(source, translation, /*keepCapital=*/false, keptNames));
    return;
  }
  // What the source's first word may mean in the target language, then
  // what the target language's own entry of the word says; the target's
  // entries are read out of it into English, which its package holds.
  const auto localiser = Lingoweave::shared();
  const auto forward = localiser->translatorFor(from, to)->translator();
  const auto backward = localiser->translatorFor(to, VNRTranslateLanguageEnglish)->translator();
  const std::string word = *capitalised;
  forward->lookUpWord(
      FirstWord(source), [backward, source, translation, word, keptNames, writeBack](
                             std::vector<VNRWordSense> sourceWordSenses, platform::ErrorPtr) {
        // A failed look-up knows nothing: the capital stays.
        backward->lookUpWord(word, [source, translation, word, keptNames, writeBack,
                                    sourceWordSenses = std::move(sourceWordSenses)](
                                       std::vector<VNRWordSense> wordSenses, platform::ErrorPtr) {
          writeBack(TranslationInSourceForm(source, translation,
                                            KeepsNounCapital(word, sourceWordSenses, wordSenses),
                                            keptNames));
        });
      });
}

Lingoweave::ControlRecord& Lingoweave::RecordOf(const std::shared_ptr<UIView>& control) {
  // Records of controls that are gone are dropped whenever the records have
  // doubled, so that a screen of many controls costs no sweep per control.
  if (control_records_.size() >= 2 * records_after_sweep_) {
    for (auto it = control_records_.begin(); it != control_records_.end();) {
      it = it->second.control.expired() ? control_records_.erase(it) : std::next(it);
    }
    records_after_sweep_ = std::max<size_t>(control_records_.size(), kFewRecords);
  }
  ControlRecord& record = control_records_[control.get()];
  // A new control at a gone control's address starts afresh.
  if (record.control.lock() != control) record = ControlRecord{control, absl::nullopt, {}, {}, {}};
  return record;
}

void Lingoweave::RememberWrittenText(const std::shared_ptr<UIView>& control,
                                     const std::string& text) {
  RecordOf(control).writtenText = text;
}

bool Lingoweave::IsOwnWriteBack(const UIView* control, const std::string& text) const {
  auto it = control_records_.find(control);
  return it != control_records_.end() && !it->second.control.expired() &&
         it->second.writtenText == text;
}

void Lingoweave::RecordKeptSource(const TextPlace& place, absl::optional<std::string> reason,
                                  std::vector<std::string> notKept,
                                  std::vector<std::string> keptAsNames) {
  const auto control = place.control.lock();
  if (control == nullptr) return;
  if (reason.has_value() || !notKept.empty() || !keptAsNames.empty()) {
    ControlRecord& record = RecordOf(control);
    if (reason.has_value()) {
      record.keptSourceReasons[place.item] = std::move(*reason);
      record.notKept.erase(place.item);
      record.keptAsNames.erase(place.item);
      return;
    }
    record.keptSourceReasons.erase(place.item);
    if (notKept.empty()) {
      record.notKept.erase(place.item);
    } else {
      record.notKept[place.item] = absl::StrJoin(notKept, "; ");
    }
    if (keptAsNames.empty()) {
      record.keptAsNames.erase(place.item);
    } else {
      record.keptAsNames[place.item] = std::move(keptAsNames);
    }
    return;
  }
  auto it = control_records_.find(control.get());
  if (it == control_records_.end()) return;
  it->second.keptSourceReasons.erase(place.item);
  it->second.notKept.erase(place.item);
  it->second.keptAsNames.erase(place.item);
}

absl::optional<std::string> Lingoweave::NotesByItem(
    const UIView& control, std::map<int, std::string> ControlRecord::*notes) const {
  auto it = control_records_.find(&control);
  if (it == control_records_.end() || it->second.control.expired() ||
      (it->second.*notes).empty()) {
    return absl::nullopt;
  }
  const char* itemName =
      dynamic_cast<const UISegmentedControl*>(&control) != nullptr ? "segment" : "item";
  std::string joined;
  for (const auto& [item, note] : it->second.*notes) {
    if (!joined.empty()) joined += "; ";
    if (item != kOwnText) absl::StrAppend(&joined, itemName, " ", item + 1, ": ");
    joined += note;
  }
  return joined;
}

absl::optional<std::string> Lingoweave::keptSourceReason(const UIView& control) const {
  return NotesByItem(control, &ControlRecord::keptSourceReasons);
}

absl::optional<std::string> Lingoweave::notKeptOfSource(const UIView& control) const {
  return NotesByItem(control, &ControlRecord::notKept);
}

std::vector<std::string> Lingoweave::keptAsNamesOfSource(const UIView& control) const {
  std::vector<std::string> names;
  auto it = control_records_.find(&control);
  if (it == control_records_.end() || it->second.control.expired()) return names;
  for (const auto& [item, kept] : it->second.keptAsNames) {
    for (const std::string& name : kept) {
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
  }
  return names;
}

// Translates the text of an observed label, button or text field and writes
// it back as its kind asks.
void Lingoweave::TranslateObserved(const VNRTranslateLanguage& from,
                                   const VNRTranslateLanguage& to,
                                   const std::shared_ptr<UIView>& control,
                                   const std::string& text) {
  std::weak_ptr<Lingoweave> weakSelf = weak_from_this();
  std::weak_ptr<UIView> weakControl = control;
  TranslateThenWriteBack(
      from, to, text, TextPlace{control, kOwnText},
      [weakSelf, weakControl](const std::string& translation) {
        auto control = weakControl.lock();
        if (control == nullptr) return;
        if (auto self = weakSelf.lock()) self->RememberWrittenText(control, translation);
        if (auto label = std::dynamic_pointer_cast<UILabel>(control)) {
          WriteBackLabel(*label, translation);
        } else if (auto button = std::dynamic_pointer_cast<UIButton>(control)) {
          WriteBackButton(*button, translation);
        } else if (auto field = std::dynamic_pointer_cast<UITextField>(control)) {
          WriteBackTextField(*field, translation);
        }
      });
}

void Lingoweave::StartObserving(const std::shared_ptr<UIView>& control) {
  control->addObserver(weak_from_this(), kTextKeyPath,
                       platform::ui::kKeyValueObservingOptionNew |
                           platform::ui::kKeyValueObservingOptionOld,
                       nullptr);
}

void Lingoweave::Walk(const VNRTranslateLanguage& from, const VNRTranslateLanguage& to,
                      LocalizationOptions options,
                      const std::shared_ptr<UIViewController>& controller) {
  current_source_language_ = from;
  current_target_language_ = to;
  // An observed control: drop this object's earlier observation, translate,
  // then observe again.
  auto localiseObserved = [&](const std::shared_ptr<UIView>& control, const std::string& text) {
    if (control->isObservedBy(this, kTextKeyPath)) control->removeObserver(this, kTextKeyPath);
    TranslateObserved(from, to, control, text);
    StartObserving(control);
  };

  if (options.contains(LocalizationOptions::labels)) {
    for (const auto& label : DirectSubviewsOfKind<UILabel>(*controller)) {
      if (!label->text().has_value()) continue;
      localiseObserved(label, *label->text());
    }
  }
  if (options.contains(LocalizationOptions::buttons)) {
    for (const auto& button : DirectSubviewsOfKind<UIButton>(*controller)) {
      if (button->titleLabel() == nullptr || !button->titleLabel()->text().has_value()) continue;
      localiseObserved(button, *button->titleLabel()->text());
    }
  }
  if (options.contains(LocalizationOptions::textfields)) {
    for (const auto& field : DirectSubviewsOfKind<UITextField>(*controller)) {
      if (HoldsUserText(*field) || !field->text().has_value()) continue;
      localiseObserved(field, *field->text());
    }
  }
  if (options.contains(LocalizationOptions::toolbars)) {
    for (const auto& toolbar : DirectSubviewsOfKind<UIToolbar>(*controller)) {
      if (!toolbar->items().has_value()) continue;
      const auto& items = *toolbar->items();
      for (size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        if (item == nullptr || !item->title().has_value()) continue;
        std::weak_ptr<platform::ui::UIBarButtonItem> weakItem = item;
        TranslateThenWriteBack(from, to, *item->title(), TextPlace{toolbar, static_cast<int>(i)},
                               [weakItem](const std::string& text) {
                                 if (auto item = weakItem.lock()) item->setTitle(text);
                               });
      }
    }
  }
  if (options.contains(LocalizationOptions::segmentedControls)) {
    for (const auto& control : DirectSubviewsOfKind<UISegmentedControl>(*controller)) {
      std::weak_ptr<UISegmentedControl> weakControl = control;
      for (int segment = 0; segment < control->numberOfSegments(); ++segment) {
        const auto title = control->titleForSegment(segment);
        if (!title.has_value()) continue;
        TranslateThenWriteBack(from, to, *title, TextPlace{control, segment},
                               [weakControl, segment](const std::string& text) {
                                 auto control = weakControl.lock();
                                 if (control == nullptr) return;
                                 control->setTitle(text, segment);
                                 control->sizeToFit();
                               });
      }
    }
  }
  if (options.contains(LocalizationOptions::searchBars)) {
    for (const auto& bar : DirectSubviewsOfKind<UISearchBar>(*controller)) {
      if (!bar->placeholder().has_value()) continue;
      std::weak_ptr<UISearchBar> weakBar = bar;
      TranslateThenWriteBack(from, to, *bar->placeholder(), TextPlace{bar, kOwnText},
                             [weakBar](const std::string& text) {
                               if (auto bar = weakBar.lock()) bar->setPlaceholder(text);
                             });
    }
  }
}

void Lingoweave::observeValue(const absl::optional<std::string>& keyPath,
                              const std::shared_ptr<UIView>& object, const KeyValueChange& change,
                              void* /*context*/) {
  if (!keyPath.has_value() || *keyPath != kTextKeyPath || object == nullptr) return;
  // The change this object's own write-back caused: translating it again
  // would never end.
  if (change.newValue.has_value() && change.newValue->has_value() &&
      IsOwnWriteBack(object.get(), **change.newValue)) {
    return;
  }
  const auto localiser = Lingoweave::shared();
  const VNRTranslateLanguage from = localiser->currentSourceLanguage();
  const VNRTranslateLanguage to = localiser->currentTargetLanguage();
  if (auto label = std::dynamic_pointer_cast<UILabel>(object)) {
    if (label->text().has_value()) TranslateObserved(from, to, label, *label->text());
  } else if (auto button = std::dynamic_pointer_cast<UIButton>(object)) {
    if (button->titleLabel() != nullptr && button->titleLabel()->text().has_value()) {
      TranslateObserved(from, to, button, *button->titleLabel()->text());
    }
  } else if (auto field = std::dynamic_pointer_cast<UITextField>(object)) {
    if (field->text().has_value()) TranslateObserved(from, to, field, *field->text());
  }
}

absl::optional<std::string> Lingoweave::reasonLeftUntranslated(const UIView& control,
                                                               UIViewController& controller,
                                                               LocalizationOptions options) {
  const auto& siblings = controller.view()->subviews();
  if (std::none_of(
          siblings.begin(), siblings.end(),
          [&control](const std::shared_ptr<UIView>& view) { return view.get() == &control; })) {
    return std::string(
        "it is not one of the controller view's own subviews, the only views the localiser walks");
  }
  const auto chosen = [options](LocalizationOptions kind) -> absl::optional<std::string> {
    if (options.contains(kind)) return absl::nullopt;
    return std::string("its kind is not among the localisation options");
  };
  if (const auto* label = dynamic_cast<const UILabel*>(&control)) {
    if (auto reason = chosen(LocalizationOptions::labels)) return reason;
    if (!label->text().has_value()) return std::string("it has no text");
    return HeldBackReason(control);
  }
  if (const auto* button = dynamic_cast<const UIButton*>(&control)) {
    if (auto reason = chosen(LocalizationOptions::buttons)) return reason;
    // The walk reads a button's title from its title label.
    if (button->titleLabel() == nullptr) return std::string("it has no title label");
    if (!button->titleLabel()->text().has_value()) return std::string("it has no title");
    return HeldBackReason(control);
  }
  if (const auto* field = dynamic_cast<const UITextField*>(&control)) {
    if (auto reason = chosen(LocalizationOptions::textfields)) return reason;
    if (HoldsUserText(*field)) return std::string("the user edits it");
    if (!field->text().has_value()) return std::string("it has no text");
    return HeldBackReason(control);
  }
  if (const auto* toolbar = dynamic_cast<const UIToolbar*>(&control)) {
    if (auto reason = chosen(LocalizationOptions::toolbars)) return reason;
    const auto& items = toolbar->items();
    if (!items.has_value() || std::none_of(items->begin(), items->end(), [](const auto& item) {
          return item != nullptr && item->title().has_value();
        })) {
      return std::string("its items have no titles");
    }
    return HeldBackReason(control);
  }
  if (const auto* segments = dynamic_cast<const UISegmentedControl*>(&control)) {
    if (auto reason = chosen(LocalizationOptions::segmentedControls)) return reason;
    for (int segment = 0; segment < segments->numberOfSegments(); ++segment) {
      if (segments->titleForSegment(segment).has_value()) return HeldBackReason(control);
    }
    return std::string("its segments have no titles");
  }
  if (const auto* bar = dynamic_cast<const UISearchBar*>(&control)) {
    if (auto reason = chosen(LocalizationOptions::searchBars)) return reason;
    if (!bar->placeholder().has_value()) return std::string("it has no placeholder");
    return HeldBackReason(control);
  }
  return std::string(
      "the localiser translates only labels, buttons, text fields, toolbars, segmented controls "
      "and search bars");
}
