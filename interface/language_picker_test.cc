#include "interface/language_picker.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "interface/language_manager.h"
#include "interface/localization_test_fixture.h"
#include "platform/progress/progress.h"

namespace {

using interface_testing::LocalizationTest;
using platform::ui::CGRect;
using platform::ui::OptionalText;
using platform::ui::UILabel;
using platform::ui::UIViewController;

class LanguagePickerTest : public LocalizationTest {
 protected:
  // Presents a picker from the root controller and returns its list.
  std::shared_ptr<LanguageListView> PresentPicker() {
    picker_ = std::make_shared<UILanguagePickViewController>();
    root_controller_->present(picker_, true, nullptr);
    const auto& subviews = picker_->view()->subviews();
    if (subviews.size() != 1) return nullptr;
    auto listView = std::dynamic_pointer_cast<UILanguageListView>(subviews[0]);
    if (listView == nullptr || listView->hostingController() == nullptr) return nullptr;
    return listView->hostingController()->rootView();
  }
  bool PickerIsOpen() const { return root_controller_->presentedViewController() == picker_; }

  static std::shared_ptr<LanguageCellView> Row(LanguageListView& list,
                                               const std::string& language) {
    for (const auto& row : list.body()) {
      if (row->language() == language) return row;
    }
    return nullptr;
  }
  static std::string Button(const LanguageCellView& row) {
    const LanguageCellView::Body body = row.body();
    return body.showsProgressView ? "spinner" : body.buttonImage;
  }

  std::shared_ptr<UILanguagePickViewController> picker_;
};

TEST_F(LanguagePickerTest, RowsInNameOrderKeptAcrossEvaluations) {
  auto list = PresentPicker();
  ASSERT_NE(list, nullptr);
  const auto rows = list->body();
  ASSERT_EQ(rows.size(), 59u);
  std::vector<std::string> names;
  for (const auto& row : rows) names.push_back(row->body().nameText);
  EXPECT_EQ(names.front(), "Afrikaans");
  EXPECT_EQ(names.back(), "Welsh");
  auto at = [&](const std::string& name) {
    return std::find(names.begin(), names.end(), name) - names.begin();
  };
  EXPECT_EQ(at("Haitian Creole"), at("Gujarati") + 1);
  EXPECT_EQ(at("Hebrew"), at("Haitian Creole") + 1);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(Button(*Row(*list, "en")), "trash");
  EXPECT_EQ(Button(*Row(*list, "de")), "arrow.down.circle");
  EXPECT_EQ(list->body(), rows);  // the same rows, progress and all
  EXPECT_EQ(list->localizationOptions(), LocalizationOptions::all);
}

TEST_F(LanguagePickerTest, TapsThatChooseNothingKeepThePickerOpen) {
  MakePresent("uk");
  auto list = PresentPicker();
  ASSERT_NE(list, nullptr);
  Row(*list, "de")->tap();  // not on the device
  Row(*list, "uk")->tap();  // the current target language
  EXPECT_FALSE(list->hasChosenLanguage());
  EXPECT_TRUE(PickerIsOpen());
}

TEST_F(LanguagePickerTest, APresentRowWithoutControllerIsChosenAndClosesThePicker) {
  MakePresent("de");
  auto list = PresentPicker();
  ASSERT_NE(list, nullptr);
  Row(*list, "de")->tap();
  EXPECT_TRUE(list->hasChosenLanguage());
  EXPECT_EQ(list->chosenLanguage(), "de");
  EXPECT_FALSE(PickerIsOpen());
  EXPECT_EQ(Translations(), 0);
}

TEST_F(LanguagePickerTest, APresentRowLocalisesFromTheShownLanguage) {
  MakePresent("uk");
  MakePresent("de");
  auto controller = std::make_shared<UIViewController>();
  auto label = std::make_shared<UILabel>(std::string("house"));
  controller->view()->addSubview(label);
  localiser_->setViewControllerToLocalize(controller);
  auto list = PresentPicker();
  ASSERT_NE(list, nullptr);
  Row(*list, "de")->tap();
  EXPECT_FALSE(PickerIsOpen());
  WaitFor([&] { return label->text() == OptionalText("de:house"); });
  EXPECT_EQ(localiser_->currentSourceLanguage(), "uk");
  EXPECT_EQ(localiser_->currentTargetLanguage(), "de");
}

TEST_F(LanguagePickerTest, DownloadFromTheRowThenDelete) {
  ServeGermanPackage();
  server_->Hold(kArchivePath);
  auto list = PresentPicker();
  ASSERT_NE(list, nullptr);
  auto row = Row(*list, "de");
  ::testing::internal::CaptureStdout();
  row->tapButton();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Downloading German\n");
  EXPECT_EQ(Button(*row), "spinner");
  EXPECT_TRUE(row->downloadProgress()->hasCompletionObservation());
  server_->Release(kArchivePath);
  WaitFor([&] { return row->downloadStatus() == DownloadStatus::downloaded; });
  EXPECT_EQ(Button(*row), "trash");
  EXPECT_TRUE(IsPresent("de"));
  EXPECT_TRUE(row->downloadProgress()->isDownloadCompleted());

  row->tapButton();
  EXPECT_EQ(Button(*row), "arrow.down.circle");
  WaitFor([&] { return !IsPresent("de"); });
  EXPECT_FALSE(IsPresent("de"));
  EXPECT_TRUE(PickerIsOpen());
}

TEST_F(LanguagePickerTest, CancelledDownloadIsDeletedWhenItFinishes) {
  ServeGermanPackage();
  server_->Hold(kArchivePath);
  auto list = PresentPicker();
  ASSERT_NE(list, nullptr);
  auto row = Row(*list, "de");
  ::testing::internal::CaptureStdout();
  row->tapButton();
  ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(server_->WaitForRequests(kArchivePath, 1));
  row->tapButton();  // the spinner
  EXPECT_EQ(Button(*row), "arrow.down.circle");
  EXPECT_TRUE(row->downloadProgress()->toDelete());
  server_->Release(kArchivePath);
  WaitFor([&] { return !row->downloadProgress()->toDelete() && !IsPresent("de"); });
  EXPECT_FALSE(IsPresent("de"));
  EXPECT_FALSE(row->downloadProgress()->isCompleted().value());
  EXPECT_EQ(Button(*row), "arrow.down.circle");
}

TEST_F(LanguagePickerTest, ADownloadEndedBeforeItsProgressArrivesLeavesTheSpinner) {
  auto list = PresentPicker();
  ASSERT_NE(list, nullptr);
  auto row = Row(*list, "en");
  row->tapButton();  // "trash": English stays on the device
  EXPECT_EQ(Button(*row), "arrow.down.circle");
  ::testing::internal::CaptureStdout();
  row->tapButton();  // English needs no download: its progress has ended
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Downloading English\n");
  ASSERT_NE(row->downloadProgress()->progress(), nullptr);
  EXPECT_TRUE(row->downloadProgress()->progress()->is_finished());
  EXPECT_EQ(Button(*row), "spinner");
  WaitFor([&] { return row->downloadStatus() != DownloadStatus::inProgress; });
  EXPECT_EQ(Button(*row), "trash");
  EXPECT_TRUE(row->downloadProgress()->isDownloadCompleted());
}

TEST_F(LanguagePickerTest, FailedDownloadShowsTheArrowAgain) {
  ServeGermanPackage(404);
  auto list = PresentPicker();
  ASSERT_NE(list, nullptr);
  auto row = Row(*list, "de");
  ::testing::internal::CaptureStdout();
  row->tapButton();
  WaitFor([&] { return row->downloadStatus() != DownloadStatus::inProgress; });
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(Button(*row), "arrow.down.circle");
  EXPECT_FALSE(row->downloadProgress()->isCompleted().value());
  EXPECT_TRUE(row->downloadProgress()->isDownloadCompleted());
}

TEST_F(LanguagePickerTest, ListViewHostsTheListAndFillsItsBounds) {
  auto controller = std::make_shared<UIViewController>();
  auto listView = std::make_shared<UILanguageListView>(CGRect{0, 0, 320, 480}, controller);
  std::vector<std::string> chosen;
  listView->setUpList(LocalizationOptions::labels,
                      [&](const VNRTranslateLanguage& language) { chosen.push_back(language); });
  auto hosting = listView->hostingController();
  ASSERT_NE(hosting, nullptr);
  EXPECT_EQ(hosting->parent(), controller);
  ASSERT_EQ(listView->subviews().size(), 1u);
  EXPECT_EQ(listView->subviews()[0], hosting->view());
  EXPECT_EQ(hosting->view()->frame(), (CGRect{0, 0, 320, 480}));
  listView->setFrame(CGRect{0, 0, 200, 100});
  listView->layoutIfNeeded();
  EXPECT_EQ(hosting->view()->frame(), (CGRect{0, 0, 200, 100}));
  EXPECT_EQ(hosting->rootView()->localizationOptions(), LocalizationOptions::labels);

  MakePresent("de");
  auto row = Row(*hosting->rootView(), "de");
  row->tap();
  row->tap();  // the action runs once per list
  EXPECT_EQ(chosen, std::vector<std::string>{"de"});

  auto archived = UILanguageListView::fromCoder();
  EXPECT_EQ(archived->viewController(), nullptr);
  ASSERT_NE(archived->hostingController(), nullptr);
  EXPECT_EQ(archived->hostingController()->rootView()->localizationOptions(),
            LocalizationOptions::all);
}

}  // namespace
