#include "interface/lingoweave.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "interface/language_manager.h"
#include "interface/localization_test_fixture.h"
#include "platform/notifications/notification_center.h"
#include "platform/progress/progress.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"
#include "sdk_common/vnr_model_downloader.h"
#include "translate/vnr_translator_options.h"

namespace {

using interface_testing::LocalizationTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using platform::ui::OptionalText;
using platform::ui::UIAlertActionStyle;
using platform::ui::UIAlertController;
using platform::ui::UIBarButtonItem;
using platform::ui::UIButton;
using platform::ui::UIControlState;
using platform::ui::UILabel;
using platform::ui::UISearchBar;
using platform::ui::UISegmentedControl;
using platform::ui::UITextField;
using platform::ui::UIToolbar;
using platform::ui::UIView;
using platform::ui::UIViewController;

// The demo tree: one control of each kind, an editable and a fixed text
// field, and a label inside a container.
struct DemoTree {
  DemoTree() {
    controller = std::make_shared<UIViewController>();
    const auto& view = controller->view();
    label = std::make_shared<UILabel>(std::string("house"));
    emptyLabel = std::make_shared<UILabel>();
    button = UIButton::make(std::string("go"));
    editable = std::make_shared<UITextField>(std::string("typed"));
    fixed = std::make_shared<UITextField>(std::string("fixed"));
    fixed->setUserInteractionEnabled(false);
    toolbar = std::make_shared<UIToolbar>();
    toolbar->setItems(UIToolbar::Items{std::make_shared<UIBarButtonItem>(std::string("Done")),
                                       std::make_shared<UIBarButtonItem>()});
    segments = std::make_shared<UISegmentedControl>(
        std::vector<OptionalText>{std::string("One"), std::string("Two")});
    searchBar = std::make_shared<UISearchBar>();
    searchBar->setPlaceholder(std::string("Search"));
    container = std::make_shared<UIView>();
    nested = std::make_shared<UILabel>(std::string("inner"));
    container->addSubview(nested);
    for (const std::shared_ptr<UIView>& subview :
         std::vector<std::shared_ptr<UIView>>{label, emptyLabel, button, editable, fixed, toolbar,
                                              segments, searchBar, container}) {
      view->addSubview(subview);
    }
  }

  std::shared_ptr<UIViewController> controller;
  std::shared_ptr<UILabel> label, emptyLabel, nested;
  std::shared_ptr<UIButton> button;
  std::shared_ptr<UITextField> editable, fixed;
  std::shared_ptr<UIToolbar> toolbar;
  std::shared_ptr<UISegmentedControl> segments;
  std::shared_ptr<UISearchBar> searchBar;
  std::shared_ptr<UIView> container;
};

class LingoweaveTest : public LocalizationTest {
 protected:
  std::shared_ptr<UIAlertController> PresentedAlert() const {
    return std::dynamic_pointer_cast<UIAlertController>(root_controller_->presentedViewController());
  }
};

TEST_F(LingoweaveTest, WalkTranslatesDirectSubviewsAndObservesLabelsButtonsAndFixedFields) {
  MakePresent("de");
  DemoTree tree;
  auto chained = localiser_->setViewControllerToLocalize(tree.controller);
  EXPECT_EQ(chained, localiser_);
  chained->localizeInterface("en", "de", LocalizationOptions::all);
  // Label, button, fixed field, one toolbar item, two segments, placeholder.
  WaitFor([&] { return Translations() == 7 && tree.searchBar->placeholder() == "de:Search"; });
  Settle();
  EXPECT_EQ(Translations(), 7);  // the write-backs start nothing more

  EXPECT_EQ(tree.label->text(), OptionalText("de:house"));
  EXPECT_EQ(tree.button->title(UIControlState::normal), OptionalText("de:go"));
  EXPECT_EQ(tree.button->titleLabel()->text(), OptionalText("de:go"));
  EXPECT_EQ(tree.fixed->text(), OptionalText("de:fixed"));
  EXPECT_EQ(tree.editable->text(), OptionalText("typed"));
  EXPECT_EQ(tree.toolbar->items()->at(0)->title(), OptionalText("de:Done"));
  EXPECT_EQ(tree.toolbar->items()->at(1)->title(), absl::nullopt);
  EXPECT_EQ(tree.segments->titleForSegment(0), OptionalText("de:One"));
  EXPECT_EQ(tree.segments->titleForSegment(1), OptionalText("de:Two"));
  EXPECT_EQ(tree.nested->text(), OptionalText("inner"));
  EXPECT_EQ(tree.emptyLabel->text(), absl::nullopt);

  EXPECT_EQ(tree.label->sizeToFitCount(), 1);
  EXPECT_EQ(tree.button->sizeToFitCount(), 1);
  EXPECT_EQ(tree.fixed->sizeToFitCount(), 1);
  EXPECT_EQ(tree.segments->sizeToFitCount(), 2);
  EXPECT_EQ(tree.toolbar->sizeToFitCount(), 0);
  EXPECT_EQ(tree.searchBar->sizeToFitCount(), 0);
  EXPECT_EQ(tree.editable->sizeToFitCount(), 0);

  EXPECT_TRUE(tree.label->isObservedBy(localiser_.get(), "text"));
  EXPECT_TRUE(tree.button->isObservedBy(localiser_.get(), "text"));
  EXPECT_TRUE(tree.fixed->isObservedBy(localiser_.get(), "text"));
  EXPECT_FALSE(tree.editable->isObservedBy(localiser_.get(), "text"));
  EXPECT_FALSE(tree.emptyLabel->isObservedBy(localiser_.get(), "text"));
  EXPECT_FALSE(tree.nested->isObservedBy(localiser_.get(), "text"));
  EXPECT_EQ(localiser_->currentSourceLanguage(), "en");
  EXPECT_EQ(localiser_->currentTargetLanguage(), "de");
  EXPECT_EQ(root_controller_->presentedViewController(), nullptr);

  // A second walk replaces the observation rather than adding one.
  localiser_->localizeInterface("en", "de", LocalizationOptions::labels);
  WaitFor([&] { return Translations() == 8; });
  EXPECT_TRUE(tree.label->removeObserver(localiser_.get(), "text"));
  EXPECT_FALSE(tree.label->isObservedBy(localiser_.get(), "text"));
}

TEST_F(LingoweaveTest, OptionsOutsideTheMembersAndNoControllerTranslateNothing) {
  MakePresent("de");
  DemoTree tree;
  localiser_->localizeInterface("en", "de", LocalizationOptions::all);  // no controller
  EXPECT_EQ(localiser_->currentTargetLanguage(), "uk");
  localiser_->setViewControllerToLocalize(tree.controller);
  localiser_->localizeInterface("en", "de", LocalizationOptions(int64_t{64}));
  Settle();
  EXPECT_EQ(Translations(), 0);
  EXPECT_EQ(tree.label->text(), OptionalText("house"));
  EXPECT_EQ(localiser_->currentTargetLanguage(), "de");

  // One kind only.
  localiser_->localizeInterface("en", "de", LocalizationOptions::textfields);
  WaitFor([&] { return Translations() == 1; });
  Settle();
  EXPECT_EQ(tree.fixed->text(), OptionalText("de:fixed"));
  EXPECT_EQ(tree.label->text(), OptionalText("house"));
}

TEST_F(LingoweaveTest, MissingModelsShowTheAlertAndCancelChangesNothing) {
  DemoTree tree;
  localiser_->setViewControllerToLocalize(tree.controller)
      ->localizeInterface("fr", "de", LocalizationOptions::all);
  auto alert = PresentedAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), OptionalText(LingoweaveDownloadAlertTitle));
  EXPECT_EQ(alert->message(), OptionalText(LingoweaveDownloadAlertMessage));
  ASSERT_EQ(alert->actions().size(), 2u);
  EXPECT_EQ(alert->actions()[0]->title(), OptionalText("Cancel"));
  EXPECT_EQ(alert->actions()[0]->style(), UIAlertActionStyle::cancel);
  EXPECT_EQ(alert->actions()[1]->title(), OptionalText("Download"));
  EXPECT_EQ(alert->actions()[1]->style(), UIAlertActionStyle::defaultStyle);

  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(alert->triggerAction("Cancel"));
  Settle();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(root_controller_->presentedViewController(), nullptr);
  EXPECT_EQ(localiser_->currentSourceLanguage(), "en");
  EXPECT_EQ(localiser_->currentTargetLanguage(), "uk");
  EXPECT_EQ(Translations(), 0);
  EXPECT_EQ(tree.label->text(), OptionalText("house"));
}

TEST_F(LingoweaveTest, DownloadListIsSourceThenTargetAndFailuresShowTheAlertAgain) {
  DemoTree tree;
  localiser_->setViewControllerToLocalize(tree.controller)
      ->localizeInterface("fr", "de", LocalizationOptions::all);
  auto alert = PresentedAlert();
  ASSERT_NE(alert, nullptr);
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(alert->triggerAction("Download"));
  // Neither archive is served: both downloads fail, then the retry asks
  // again.
  WaitFor([&] { return PresentedAlert() != nullptr; });
  const std::string output = ::testing::internal::GetCapturedStdout();
  ASSERT_NE(PresentedAlert(), nullptr);
  EXPECT_NE(PresentedAlert(), alert);
  EXPECT_EQ(output,
            "Downloading French\nDownloading German\n"
            "Couldn't download language\nCouldn't download language\n");
  EXPECT_TRUE(localiser_->dispatchGroup().Wait(absl::ZeroDuration()));
  EXPECT_EQ(Translations(), 0);
}

TEST_F(LingoweaveTest, DownloadRunsTheWalkOnceItSucceeded) {
  ServeGermanPackage();
  DemoTree tree;
  localiser_->setViewControllerToLocalize(tree.controller)
      ->localizeInterface("en", "de", LocalizationOptions::labels);
  auto alert = PresentedAlert();
  ASSERT_NE(alert, nullptr);
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(alert->triggerAction("Download"));
  WaitFor([&] { return tree.label->text() == OptionalText("de:house"); });
  Settle();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Downloading German\n");
  EXPECT_EQ(tree.label->text(), OptionalText("de:house"));
  EXPECT_EQ(server_->RequestCount(kArchivePath), 1);
  EXPECT_TRUE(IsPresent("de"));
  EXPECT_EQ(Translations(), 1);
  EXPECT_EQ(root_controller_->presentedViewController(), nullptr);
  EXPECT_EQ(localiser_->currentTargetLanguage(), "de");
}

TEST_F(LingoweaveTest, OnlyTheAlertsOwnDownloadsEndItsPendingCount) {
  // Downloads started outside the alert report to the language manager's
  // localiser: make it the one under test.
  auto localiser = LanguageManager::shared().lingoweave();
  Lingoweave::setShared(localiser);
  ServeGermanPackage();
  server_->Hold(kArchivePath);
  DemoTree tree;
  localiser->setViewControllerToLocalize(tree.controller)
      ->localizeInterface("en", "de", LocalizationOptions::labels);
  auto alert = PresentedAlert();
  ASSERT_NE(alert, nullptr);
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(alert->triggerAction("Download"));
  ASSERT_TRUE(server_->WaitForRequests(kArchivePath, 1));

  // The downloader's notifications for the archive model, another
  // language's model and a download of French started elsewhere (it fails:
  // no profile entry) end nothing.
  auto& center = platform::NotificationCenter::DefaultCenter();
  center.Post(VNRModelDownloadDidSucceedNotification, nullptr,
              {{VNRModelDownloadUserInfoKeyRemoteModel,
                VNRTranslateModelLoader::zipFileModelForLanguage("de")}});
  center.Post(VNRModelDownloadDidFailNotification, nullptr,
              {{VNRModelDownloadUserInfoKeyRemoteModel,
                std::shared_ptr<VNRRemoteModel>(
                    VNRTranslateRemoteModel::translateRemoteModelWithLanguage("it"))}});
  auto progress = LanguageManager::shared().download("fr");
  ASSERT_NE(progress, nullptr);
  WaitFor([&] { return progress->is_finished(); });
  Settle();
  EXPECT_FALSE(localiser->dispatchGroup().Wait(absl::ZeroDuration()));
  EXPECT_EQ(tree.label->text(), OptionalText("house"));

  server_->Release(kArchivePath);
  WaitFor([&] { return tree.label->text() == OptionalText("de:house"); });
  Settle();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Downloading German\nDownloading French\nCouldn't download language\n");
  EXPECT_EQ(tree.label->text(), OptionalText("de:house"));
  EXPECT_TRUE(localiser->dispatchGroup().Wait(absl::ZeroDuration()));
  localiser->setViewControllerToLocalize(nullptr);
}

TEST_F(LingoweaveTest, AMissingPresenterLinkShowsNothing) {
  using platform::ui::UIScene;
  using platform::ui::UISceneDelegate;
  using platform::ui::UIWindow;
  using platform::ui::UIWindowScene;
  using platform::ui::UIWindowSceneDelegate;
  auto windowWithRoot = std::make_shared<UIWindow>();
  windowWithRoot->setRootViewController(root_controller_);
  auto delegateWith = [](std::shared_ptr<UIWindow> window) {
    auto delegate = std::make_shared<UIWindowSceneDelegate>();
    delegate->setWindow(std::move(window));
    return delegate;
  };
  auto sceneWith = [](std::shared_ptr<UIScene> scene, std::shared_ptr<UISceneDelegate> delegate) {
    scene->setDelegate(std::move(delegate));
    return scene;
  };
  const std::vector<std::vector<std::shared_ptr<UIScene>>> chains = {
      {},
      {sceneWith(std::make_shared<UIScene>(), delegateWith(windowWithRoot))},
      {sceneWith(std::make_shared<UIWindowScene>(), nullptr)},
      {sceneWith(std::make_shared<UIWindowScene>(), std::make_shared<UISceneDelegate>())},
      {sceneWith(std::make_shared<UIWindowScene>(), delegateWith(nullptr))},
      {sceneWith(std::make_shared<UIWindowScene>(),
                 delegateWith(std::make_shared<UIWindow>()))},  // no root controller
  };
  DemoTree tree;
  localiser_->setViewControllerToLocalize(tree.controller);
  for (size_t i = 0; i < chains.size(); ++i) {
    SCOPED_TRACE(i);
    platform::ui::UIApplication::shared().setConnectedScenes(chains[i]);
    ::testing::internal::CaptureStdout();
    localiser_->localizeInterface("en", "de", LocalizationOptions::all);
    Settle();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(root_controller_->presentedViewController(), nullptr);
  }
  EXPECT_EQ(Translations(), 0);
}

TEST_F(LingoweaveTest, ChangedTextsAreTranslatedOnceFromTheCurrentPair) {
  MakePresent("de");
  DemoTree tree;
  localiser_->setViewControllerToLocalize(tree.controller)
      ->localizeInterface("en", "de", LocalizationOptions::all);
  WaitFor([&] { return Translations() == 7; });
  Settle();

  tree.label->setText(std::string("garden"));
  WaitFor([&] { return tree.label->text() == OptionalText("de:garden"); });
  Settle();
  EXPECT_EQ(Translations(), 8);
  EXPECT_EQ(tree.label->sizeToFitCount(), 2);

  tree.button->setTitle(std::string("stop"), UIControlState::normal);
  WaitFor([&] { return tree.button->title(UIControlState::normal) == OptionalText("de:stop"); });
  tree.fixed->setText(std::string("note"));
  WaitFor([&] { return tree.fixed->text() == OptionalText("de:note"); });
  Settle();
  EXPECT_EQ(tree.button->titleLabel()->text(), OptionalText("de:stop"));
  EXPECT_EQ(tree.button->sizeToFitCount(), 2);
  EXPECT_EQ(Translations(), 10);

  // Setting the text the localiser wrote is its own write-back as far as
  // the observer can tell; any other text is translated.
  tree.label->setText(std::string("de:garden"));
  Settle();
  EXPECT_EQ(Translations(), 10);
  // The pair comes from the shared localiser at the time of the change.
  localiser_->setCurrentTargetLanguage("fr");
  tree.label->setText(std::string("tree"));
  WaitFor([&] { return tree.label->text() == OptionalText("fr:tree"); });
  EXPECT_EQ(Translations(), 11);
}

TEST_F(LingoweaveTest, EveryKindOfControlGetsItsTranslationInTheSourcesForm) {
  MakePresent("de");
  for (const auto& [text, translation] :
       std::vector<std::pair<std::string, std::string>>{{"house", "Haus"},
                                                        {"good morning", "Guten Morgen!"},
                                                        {"Save…", "speichern..."},
                                                        {"Done!", "erledigt"},
                                                        {"yes", "ja"},
                                                        {"no", "Nein"},
                                                        {"search", "Suche"}}) {
    Answer("de", text, translation);
  }
  // The package's senses of the source words into German and of the German
  // words out of it; "Suche" it does not know.
  Senses("de", "house", {{"noun", {"Haus"}}});
  Senses("de", "good", {{"adjective", {"gute", "guten"}}});
  Senses("de", "no", {{"noun", {"Nein"}}, {"unknown", {"keine", "nein"}}});
  Senses("en", "Haus", {{"noun", {"house"}}});
  Senses("en", "Guten", {{"unknown", {"well"}}});
  Senses("en", "Nein", {{"noun", {"no"}}});

  auto controller = std::make_shared<UIViewController>();
  auto label = std::make_shared<UILabel>(std::string("house"));
  auto button = UIButton::make(std::string("good morning"));
  auto field = std::make_shared<UITextField>(std::string("Save…"));
  field->setUserInteractionEnabled(false);
  auto toolbar = std::make_shared<UIToolbar>();
  toolbar->setItems(UIToolbar::Items{std::make_shared<UIBarButtonItem>(std::string("Done!"))});
  auto segments = std::make_shared<UISegmentedControl>(
      std::vector<OptionalText>{std::string("yes"), std::string("no")});
  auto searchBar = std::make_shared<UISearchBar>();
  searchBar->setPlaceholder(std::string("search"));
  auto broken = std::make_shared<UILabel>(std::string("!broken"));
  for (const std::shared_ptr<UIView>& view : std::vector<std::shared_ptr<UIView>>{
           label, button, field, toolbar, segments, searchBar, broken}) {
    controller->view()->addSubview(view);
  }
  localiser_->setViewControllerToLocalize(controller)
      ->localizeInterface("en", "de", LocalizationOptions::all);
  WaitForWriteBacks();
  EXPECT_EQ(label->text(), OptionalText("Haus"));
  EXPECT_EQ(button->titleLabel()->text(), OptionalText("guten Morgen!"));
  EXPECT_EQ(button->title(UIControlState::normal), OptionalText("guten Morgen!"));
  EXPECT_EQ(field->text(), OptionalText("Speichern..."));
  EXPECT_EQ(toolbar->items()->at(0)->title(), OptionalText("Erledigt!"));
  EXPECT_EQ(segments->titleForSegment(0), OptionalText("ja"));
  EXPECT_EQ(segments->titleForSegment(1), OptionalText("nein"));
  EXPECT_EQ(searchBar->placeholder(), OptionalText("Suche"));
  EXPECT_EQ(broken->text(), OptionalText("!broken"));  // failed, and counted out
  // Two look-ups each for the capitals a lower-case source would undo:
  // "Haus", "Guten", "Nein" and "Suche".
  EXPECT_EQ(LookUps(), 8);

  // A text the application sets later passes through the same fitting.
  Answer("de", "no thanks", "Nein danke.");
  label->setText(std::string("no thanks"));
  WaitFor([&] { return label->text() == OptionalText("nein danke."); });
  WaitForWriteBacks();
  EXPECT_EQ(label->text(), OptionalText("nein danke."));

  // A language that does not capitalise nouns follows the source at once.
  Answer("fr", "no", "Non !");
  MakePresent("fr");
  segments->setTitle(std::string("no"), 1);
  const int lookUps = LookUps();
  localiser_->localizeInterface("en", "fr", LocalizationOptions::segmentedControls);
  WaitForWriteBacks();
  EXPECT_EQ(segments->titleForSegment(1), OptionalText("non !"));
  EXPECT_EQ(LookUps(), lookUps);
}

TEST_F(LingoweaveTest, SaysWhyTheWalkLeavesAControlInTheSourceLanguage) {
  DemoTree tree;
  auto withoutTitleLabel = UIButton::withoutTitleLabel();
  withoutTitleLabel->setTitle(std::string("go"), UIControlState::normal);
  tree.controller->view()->addSubview(withoutTitleLabel);
  const std::string nested =
      "it is not one of the controller view's own subviews, the only views the localiser walks";
  struct Case {
    std::shared_ptr<UIView> control;
    LocalizationOptions options;
    absl::optional<std::string> reason;
  };
  const std::vector<Case> cases = {
      {tree.nested, LocalizationOptions::all, nested},
      {std::make_shared<UILabel>(std::string("apart")), LocalizationOptions::all, nested},
      {tree.editable, LocalizationOptions::all, "the user edits it"},
      {tree.emptyLabel, LocalizationOptions::all, "it has no text"},
      {withoutTitleLabel, LocalizationOptions::all, "it has no title label"},
      {tree.container, LocalizationOptions::all,
       "the localiser translates only labels, buttons, text fields, toolbars, segmented "
       "controls and search bars"},
      {tree.label, LocalizationOptions::buttons, "its kind is not among the localisation options"},
      {tree.label, LocalizationOptions::all, absl::nullopt},
      {tree.button, LocalizationOptions::all, absl::nullopt},
      {tree.fixed, LocalizationOptions::all, absl::nullopt},
      {tree.toolbar, LocalizationOptions::all, absl::nullopt},
      {tree.segments, LocalizationOptions::all, absl::nullopt},
      {tree.searchBar, LocalizationOptions::all, absl::nullopt},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(
        Lingoweave::reasonLeftUntranslated(*cases[i].control, *tree.controller, cases[i].options),
        cases[i].reason);
  }

  // The walk agrees: it translates exactly the direct subviews given no
  // reason.
  MakePresent("de");
  localiser_->setViewControllerToLocalize(tree.controller)
      ->localizeInterface("en", "de", LocalizationOptions::all);
  WaitForWriteBacks();
  EXPECT_EQ(withoutTitleLabel->title(UIControlState::normal), OptionalText("go"));
  EXPECT_EQ(tree.editable->text(), OptionalText("typed"));
  EXPECT_EQ(tree.nested->text(), OptionalText("inner"));
  EXPECT_EQ(tree.label->text(), OptionalText("de:house"));
}

TEST_F(LingoweaveTest, ATranslationThatBreaksPlaceholdersOrTagsIsNeverWritten) {
  MakePresent("de");
  struct Case {
    std::string source;
    std::string translation;  // the engine's answer
    bool written;
  };
  const std::vector<Case> cases = {
      {"%d photos selected", "Fotos ausgewählt", false},                           // lost
      {"Saved", "%s gespeichert", false},                                          // added
      {"%s of %d", "%d von %s", false},                                            // changed
      {"<b>Bold</b> or <i>plain</i>", "<i>schlicht</i> oder <b>fett</b>", false},  // tag order
      {"Delete %d photos?", "%d Fotos löschen?", true},
      {"<b>%s</b> left", "<b>%s</b> ist gegangen", true},
  };
  auto controller = std::make_shared<UIViewController>();
  std::vector<std::shared_ptr<UILabel>> labels;
  for (const Case& c : cases) {
    Answer("de", c.source, c.translation);
    labels.push_back(std::make_shared<UILabel>(c.source));
    controller->view()->addSubview(labels.back());
  }
  // Items of one control are told apart: only the second segment breaks.
  Answer("de", "Hidden", "Versteckt");
  Answer("de", "%d hidden", "versteckt");
  auto segments = std::make_shared<UISegmentedControl>(
      std::vector<OptionalText>{std::string("Hidden"), std::string("%d hidden")});
  controller->view()->addSubview(segments);

  localiser_->setViewControllerToLocalize(controller)
      ->localizeInterface("en", "de", LocalizationOptions::all);
  WaitForWriteBacks();
  const std::string broken = "would not keep its placeholders and tags: ";
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].source);
    const auto reason =
        Lingoweave::reasonLeftUntranslated(*labels[i], *controller, LocalizationOptions::all);
    if (cases[i].written) {
      EXPECT_EQ(labels[i]->text(), OptionalText(cases[i].translation));
      EXPECT_EQ(reason, absl::nullopt);
    } else {
      EXPECT_EQ(labels[i]->text(), OptionalText(cases[i].source));
      ASSERT_TRUE(reason.has_value());
      EXPECT_THAT(*reason, ::testing::HasSubstr(broken));
      EXPECT_THAT(*reason, ::testing::HasSubstr(cases[i].translation));
    }
  }
  EXPECT_EQ(segments->titleForSegment(0), OptionalText("Versteckt"));
  EXPECT_EQ(segments->titleForSegment(1), OptionalText("%d hidden"));
  const auto segmentReason =
      Lingoweave::reasonLeftUntranslated(*segments, *controller, LocalizationOptions::all);
  ASSERT_TRUE(segmentReason.has_value());
  EXPECT_THAT(*segmentReason, ::testing::StartsWith("segment 2: its translation"));

  // The reason lasts until a text of the control is written: a new text
  // that keeps its placeholder clears it; a failed translation is a reason
  // too.
  Answer("de", "%d photos", "%d Fotos");
  labels[0]->setText(std::string("%d photos"));
  WaitFor([&] { return labels[0]->text() == OptionalText("%d Fotos"); });
  WaitForWriteBacks();
  EXPECT_EQ(Lingoweave::reasonLeftUntranslated(*labels[0], *controller, LocalizationOptions::all),
            absl::nullopt);
  labels[0]->setText(std::string("!unreachable"));
  WaitForWriteBacks();
  EXPECT_EQ(labels[0]->text(), OptionalText("!unreachable"));
  const auto failed =
      Lingoweave::reasonLeftUntranslated(*labels[0], *controller, LocalizationOptions::all);
  ASSERT_TRUE(failed.has_value());
  EXPECT_THAT(*failed, ::testing::StartsWith("its translation failed"));
  // Only the walk's own record speaks: a localiser that did not walk this
  // controller knows no reason.
  Lingoweave::setShared(std::make_shared<Lingoweave>());
  EXPECT_EQ(Lingoweave::reasonLeftUntranslated(*labels[1], *controller, LocalizationOptions::all),
            absl::nullopt);
  Lingoweave::setShared(localiser_);
  localiser_->setViewControllerToLocalize(nullptr);
}

TEST_F(LingoweaveTest, WhatATranslationDidNotKeepIsRecordedWithTheText) {
  MakePresent("de");
  Answer("de", "Update interval is too short.", "Aktualisieren Abstand ist zu kurz.");
  NotKept("de", "Update interval is too short.", {"the statement came out as a command"});
  Answer("de", "Copy %s to %s", "%s kopieren");
  NotKept("de", "Copy %s to %s", {"\"%s\" kept 1 of 2 times"});
  Answer("de", "Close", "Schließen");
  NotKept("de", "Hidden", {"\"Hidden\" lost"});
  KeptUndecided("de", "Shown", {"Shown"});
  // Copied words first, in the translator's words, then the check's notes;
  // names kept undecided apart.
  Answer("de", "Sync flurbish with Paper Moon.", "Synchronisiere flurbish mit Paper Moon.");
  Copied("de", "Sync flurbish with Paper Moon.", {"flurbish", "zorp"});
  NotKept("de", "Sync flurbish with Paper Moon.", {"\"3\" lost"});
  KeptUndecided("de", "Sync flurbish with Paper Moon.", {"Paper Moon"});
  KeptUndecided("de", "Copy %s to %s", {"Copy"});
  auto controller = std::make_shared<UIViewController>();
  auto statement = std::make_shared<UILabel>(std::string("Update interval is too short."));
  auto broken = std::make_shared<UILabel>(std::string("Copy %s to %s"));
  auto kept = std::make_shared<UILabel>(std::string("Close"));
  auto segments = std::make_shared<UISegmentedControl>(
      std::vector<OptionalText>{std::string("Shown"), std::string("Hidden")});
  auto copied = std::make_shared<UILabel>(std::string("Sync flurbish with Paper Moon."));
  for (const auto& control :
       std::vector<std::shared_ptr<UIView>>{statement, broken, kept, segments, copied}) {
    controller->view()->addSubview(control);
  }
  localiser_->setViewControllerToLocalize(controller)
      ->localizeInterface("en", "de", LocalizationOptions::all);
  WaitForWriteBacks();
  // Written, with the note.
  EXPECT_EQ(statement->text(), OptionalText("Aktualisieren Abstand ist zu kurz."));
  EXPECT_EQ(localiser_->notKeptOfSource(*statement),
            OptionalText("the statement came out as a command"));
  EXPECT_EQ(Lingoweave::reasonLeftUntranslated(*statement, *controller, LocalizationOptions::all),
            absl::nullopt);
  // Held back for its placeholders: the reason, no note.
  EXPECT_EQ(broken->text(), OptionalText("Copy %s to %s"));
  EXPECT_EQ(localiser_->notKeptOfSource(*broken), absl::nullopt);
  EXPECT_EQ(localiser_->notKeptOfSource(*kept), absl::nullopt);
  EXPECT_EQ(localiser_->notKeptOfSource(*segments), OptionalText("segment 2: \"Hidden\" lost"));
  EXPECT_THAT(localiser_->keptAsNamesOfSource(*segments), ElementsAre("Shown"));
  EXPECT_EQ(localiser_->notKeptOfSource(*copied),
            OptionalText("no translation for \"flurbish\", \"zorp\"; \"3\" lost"));
  EXPECT_THAT(localiser_->keptAsNamesOfSource(*copied), ElementsAre("Paper Moon"));
  // A translation held back says nothing of its names.
  EXPECT_THAT(localiser_->keptAsNamesOfSource(*broken), IsEmpty());
  EXPECT_THAT(localiser_->keptAsNamesOfSource(*statement), IsEmpty());

  // A new text that keeps all clears the note.
  Answer("de", "Interval is too short.", "Abstand ist zu kurz.");
  statement->setText(std::string("Interval is too short."));
  WaitFor([&] { return statement->text() == OptionalText("Abstand ist zu kurz."); });
  WaitForWriteBacks();
  EXPECT_EQ(localiser_->notKeptOfSource(*statement), absl::nullopt);
  // And so does one of a text without names kept undecided.
  Answer("de", "Sync notes.", "Notizen synchronisieren.");
  copied->setText(std::string("Sync notes."));
  WaitFor([&] { return copied->text() == OptionalText("Notizen synchronisieren."); });
  WaitForWriteBacks();
  EXPECT_EQ(localiser_->notKeptOfSource(*copied), absl::nullopt);
  EXPECT_THAT(localiser_->keptAsNamesOfSource(*copied), IsEmpty());
  localiser_->setViewControllerToLocalize(nullptr);
}

// msgfmt's verdict on a catalogue entry of the flags: whether
// `msgfmt --check-format` accepts `translation` for `source`; none when
// msgfmt is not installed.
bool MsgfmtAccepts(const std::string& directory, const std::vector<std::string>& flags,
                   const std::string& source, const std::string& translation) {
  const std::string po = directory + "/entry.po";
  std::ofstream(po, std::ios::trunc)
      << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n#, "
      << absl::StrJoin(flags, ", ") << "\nmsgid \"" << source << "\"\nmsgstr \"" << translation
      << "\"\n";
  const std::string command =
      absl::StrCat("msgfmt --check-format -o /dev/null '", po, "' 2>/dev/null");
  return std::system(command.c_str()) == 0;
}

// The gettext flags set on the localiser go with every control text it
// translates, and its check reads the placeholders by them: a C format
// string is refused where msgfmt refuses it ("100%% sure" as "100 %
// sicher" adds the directive "% s"), and a brace field is only text of it;
// a Python brace format string keeps its fields and may lose "%%"; without
// flags the common grammars read every text.
TEST_F(LingoweaveTest, FormatFlagsGoWithTheTextsAndDecideTheCheck) {
  ASSERT_EQ(std::system("msgfmt --version >/dev/null 2>&1"), 0)
      << "msgfmt is not installed (scripts/install-deps.sh installs gettext)";
  MakePresent("de");
  struct Case {
    std::string source;
    std::string translation;  // the engine's answer
    bool writtenWithoutFlags;
  };
  const std::vector<Case> cases = {
      {"100%% sure", "100 % sicher", false},
      {"Hello {name}", "Hallo {Name}", false},
      {"Open %s", "%s öffnen", true},
      {"%d of {count} files", "{count} Dateien von %d", true},
  };
  for (const Case& c : cases) Answer("de", c.source, c.translation);
  // The labels of one walk with `flags`, each with its text afterwards.
  const auto walk = [&](const std::vector<std::string>& flags) {
    localiser_->setFormatFlags(flags);
    auto controller = std::make_shared<UIViewController>();
    std::vector<std::shared_ptr<UILabel>> labels;
    for (const Case& c : cases) {
      labels.push_back(std::make_shared<UILabel>(c.source));
      controller->view()->addSubview(labels.back());
    }
    localiser_->setViewControllerToLocalize(controller)
        ->localizeInterface("en", "de", LocalizationOptions::labels);
    WaitForWriteBacks();
    localiser_->setViewControllerToLocalize(nullptr);
    std::vector<OptionalText> texts;
    for (const auto& label : labels) texts.push_back(label->text());
    return texts;
  };

  EXPECT_TRUE(localiser_->formatFlags().empty());
  const std::vector<OptionalText> plain = walk({});
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].source);
    EXPECT_EQ(plain[i], OptionalText(cases[i].writtenWithoutFlags ? cases[i].translation
                                                                   : cases[i].source));
    const auto request = RequestFor("de", cases[i].source);
    ASSERT_TRUE(request.has_value());
    EXPECT_TRUE(request->interface_string());
    EXPECT_EQ(request->format_flags_size(), 0);
  }

  for (const std::vector<std::string>& flags :
       {std::vector<std::string>{"c-format"}, std::vector<std::string>{"python-brace-format"}}) {
    SCOPED_TRACE(flags.front());
    const std::vector<OptionalText> texts = walk(flags);
    EXPECT_EQ(localiser_->formatFlags(), flags);
    for (size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].source);
      const auto request = RequestFor("de", cases[i].source);
      ASSERT_TRUE(request.has_value());
      EXPECT_TRUE(request->interface_string());
      EXPECT_THAT(request->format_flags(), ::testing::ElementsAreArray(flags));
      const bool accepted = MsgfmtAccepts(root_, flags, cases[i].source, cases[i].translation);
      EXPECT_EQ(texts[i], OptionalText(accepted ? cases[i].translation : cases[i].source))
          << "msgfmt " << (accepted ? "accepts" : "refuses") << " \"" << cases[i].translation
          << "\"";
    }
  }
  localiser_->setFormatFlags({});
}

TEST_F(LingoweaveTest, TranslateCachesOneTranslatorPerOrderedPair) {
  struct Answer {
    bool done = false;
    absl::optional<std::string> text;
    platform::ErrorPtr error;
  };
  auto translate = [&](const std::string& from, const std::string& to, const std::string& text) {
    auto answer = std::make_shared<Answer>();
    localiser_->translate(from, to, text,
                          [answer](absl::optional<std::string> out, platform::ErrorPtr error) {
                            EXPECT_FALSE(answer->done);
                            answer->done = true;
                            answer->text = std::move(out);
                            answer->error = std::move(error);
                          });
    WaitFor([answer] { return answer->done; });
    return *answer;
  };
  Answer first = translate("en", "fr", "house");
  EXPECT_EQ(first.text, OptionalText("fr:house"));
  EXPECT_EQ(first.error, nullptr);
  translate("en", "fr", "dog");
  EXPECT_EQ(localiser_->translators().size(), 1u);
  EXPECT_EQ(EnginesMade(), 1);
  Answer reversed = translate("fr", "en", "chien");
  EXPECT_EQ(reversed.text, OptionalText("en:chien"));
  ASSERT_EQ(localiser_->translators().size(), 2u);
  EXPECT_EQ(localiser_->translators()[1]->sourceLanguage(), "fr");
  EXPECT_EQ(localiser_->translators()[1]->targetLanguage(), "en");
  EXPECT_EQ(EnginesMade(), 2);

  Answer failed = translate("en", "fr", "!broken");
  EXPECT_EQ(failed.text, absl::nullopt);
  EXPECT_NE(failed.error, nullptr);
}

}  // namespace
