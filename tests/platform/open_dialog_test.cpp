/*
 * Tests TOpenDialog in two ways. With a hook set, Execute hands its request to the hook and takes
 * the answer from it, so the start directory and the resolving of names are checked without a
 * window. Without a hook the real QFileDialog opens, and AnswerNextWindow, scheduled before
 * Execute blocks, reads the window into a Shown and then confirms or cancels it. The fixture gives
 * each test its own current directory and restores the global hook and ForceCurrentDirectory.
 */
#include "platform/open_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/dialog_settings.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A scratch directory that is the current one while the test runs; ForceCurrentDirectory is put back.
class OpenDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousDir_ = fs::current_path();
    fs::current_path(dir_);
    forced_ = ForceCurrentDirectory;
  }

  void TearDown() override {
    // The hook is global; clearing it lets a later test reach the real window.
    TOpenDialog::SetHook({});
    ForceCurrentDirectory = forced_;
    // Leaves the scratch directory before temp_ is destroyed along with the fixture.
    fs::current_path(previousDir_);
  }

  void Touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  }

  TempDir temp_{"vorlund-open"};
  // Declared after temp_ because its initialiser reads it. The canonical form has symbolic links
  // resolved, so it compares equal to paths derived from the current directory.
  fs::path dir_ = fs::canonical(temp_.path());
  fs::path previousDir_;
  bool forced_ = false;
};

struct StartCase {
  const char* Sentence;
  const char* FileName;
  bool Forced;
  const char* ExpectedStart;  // within the scratch directory; nullptr: the window system's choice
};

void PrintTo(const StartCase& c, std::ostream* out) {
  *out << c.Sentence;
}

class OpenDialogStartTest : public OpenDialogTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(OpenDialogStartTest, StartsWhereTheNameOrTheSettingSays) {
  const StartCase& c = GetParam();
  ForceCurrentDirectory = c.Forced;
  std::vector<TOpenDialogRequest> seen;
  TOpenDialog::SetHook([&](const TOpenDialogRequest& request) {
    seen.push_back(request);
    // No answer counts as a cancel: Execute returns false and the file name stays as it was.
    return std::nullopt;
  });
  TOpenDialog dialog(nullptr);
  dialog.SetTitle("Pick");
  dialog.SetFilter("A|*.a");
  dialog.SetFileName(c.FileName);

  EXPECT_FALSE(dialog.Execute());

  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Title, "Pick");
  EXPECT_EQ(seen[0].Filter, "A|*.a");
  EXPECT_EQ(seen[0].FileName, c.FileName);
  // Null expects no start directory at all, while "" expects the scratch directory itself.
  if (c.ExpectedStart) {
    fs::path expected = dir_;
    // Appending "" would add a trailing separator and make the paths unequal, so it is skipped. An
    // absolute right-hand side replaces the left, so "/usr/share" stays "/usr/share".
    if (*c.ExpectedStart) expected /= c.ExpectedStart;
    EXPECT_EQ(fs::path(seen[0].StartDirectory), expected);
  } else {
    EXPECT_EQ(seen[0].StartDirectory, "");
  }
  EXPECT_EQ(dialog.FileName(), c.FileName);
}

INSTANTIATE_TEST_SUITE_P(
    Names, OpenDialogStartTest,
    ::testing::Values(StartCase{"bare name, forced: current directory", "color1.pal", true, ""},
                      StartCase{"bare name, not forced: left to the system", "color1.pal", false, nullptr},
                      StartCase{"relative directory wins over the setting", "sub/color1.pal", true, "sub"},
                      StartCase{"relative directory without the setting", "sub/color1.pal", false, "sub"},
                      StartCase{"absolute directory", "/usr/share/x.pal", true, "/usr/share"}),
    [](const ::testing::TestParamInfo<StartCase>& info) {
      // GoogleTest does not accept spaces or punctuation in a test name, so only letters and
      // digits are kept: "absolute directory" becomes "absolutedirectory". The sentences must
      // still differ after this.
      std::string name;
      for (const char* p = info.param.Sentence; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

TEST_F(OpenDialogTest, HookAnswerIsTakenInTheDirectoryShown) {
  struct Case {
    const char* Answer;
    std::string Expected;
  } const cases[] = {
      {"typed.pal", (dir_ / "sub" / "typed.pal").string()},
      {"../up.pal", (dir_ / "up.pal").string()},
      {"/elsewhere/abs.pal", "/elsewhere/abs.pal"},
  };
  // The offered name puts the dialog in "sub". A bare answer lands there, "../up.pal" climbs to
  // the scratch directory with the ".." folded away, and an absolute answer is kept as given.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Answer);
    TOpenDialog::SetHook([&](const TOpenDialogRequest&) { return std::optional<std::string>(c.Answer); });
    TOpenDialog dialog(nullptr);
    dialog.SetFileName("sub/offered.pal");
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), c.Expected);
  }
}

// What the user would see in the real window.
struct Shown {
  std::string Title;
  std::vector<std::string> NameFilters;
  std::string FilterShown;
  std::string NameBox;
  std::string Directory;
  std::set<std::string> Listed;
  bool Resizable = false;
};

// Polls `done` about every 10 ms and gives up after 5 seconds with false. The nested event loop
// keeps the windows working in between; a plain sleep would stop the very changes being waited
// for.
bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > 5000) return false;
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// Reads the names from the list view's own model below its root index, which is what the filter
// has let through for the current directory. The view is found by the object name Qt gives it
// inside its own dialog; without it the result is empty.
std::set<std::string> ListedNames(const QFileDialog& window) {
  std::set<std::string> names;
  const auto* list = window.findChild<QListView*>("listView");
  if (!list || !list->model()) return names;
  const QAbstractItemModel& model = *list->model();
  for (int row = 0; row < model.rowCount(list->rootIndex()); ++row)
    names.insert(model.index(row, 0, list->rootIndex()).data().toString().toStdString());
  return names;
}

// Once the dialog is up and has listed its directory (at least `expectListed` names), reads what it shows
// into `shown`, then types `typed` and confirms it, or cancels when `typed` is null.
void AnswerNextWindow(Shown& shown, std::size_t expectListed, const char* typed) {
  // The timer fires only once an event loop runs, which is the one Execute starts, so this must be
  // called before Execute. `shown` is captured by reference and has to outlive that call.
  QTimer::singleShot(0, [&shown, expectListed, typed] {
    QFileDialog* window = nullptr;
    // The assignment inside the condition is intended: it stores the window and ends the wait as
    // soon as the cast gives a non-null pointer.
    WaitFor([&] { return (window = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); });
    if (!window) return;
    // A timeout is not reported here; the comparison of Listed in the test then shows what was
    // absent.
    WaitFor([&] { return ListedNames(*window).size() >= expectListed; });
    // Give a late, wrongly listed name the chance to show.
    WaitFor([clock = QElapsedTimer()]() mutable {
      // The timer starts out invalid and is started at the first poll. The lambda is mutable and
      // lives in one std::function for the whole wait, so the clock keeps running between polls.
      if (!clock.isValid()) clock.start();
      return clock.elapsed() > 200;
    });
    shown.Title = window->windowTitle().toStdString();
    for (const QString& filter : window->nameFilters()) shown.NameFilters.push_back(filter.toStdString());
    if (const auto* combo = window->findChild<QComboBox*>("fileTypeCombo"))
      shown.FilterShown = combo->currentText().toStdString();
    auto* nameBox = window->findChild<QLineEdit*>("fileNameEdit");
    if (nameBox) shown.NameBox = nameBox->text().toStdString();
    shown.Directory = window->directory().absolutePath().toStdString();
    shown.Listed = ListedNames(*window);
    shown.Resizable = window->isSizeGripEnabled() && window->minimumWidth() < window->maximumWidth();
    // Cancelling also covers a missing name box, so that Execute returns and does not leave the
    // test blocked.
    if (typed && nameBox) {
      nameBox->setText(QString::fromUtf8(typed));
      // Clicking the button takes the same path as a user, including the dialog's own handling of
      // the typed name.
      if (auto* buttons = window->findChild<QDialogButtonBox*>("buttonBox"))
        if (QPushButton* open = buttons->button(QDialogButtonBox::Open)) open->click();
    } else {
      window->reject();
    }
  });
}

TEST_F(OpenDialogTest, RealWindowShowsTitleFilterNameAndStartDirectory) {
  // The offered name has no directory, so this setting is what makes the window start in the
  // scratch directory.
  ForceCurrentDirectory = true;
  Touch(dir_ / "color1.pal");
  Touch(dir_ / "BLUE.PAL");
  Touch(dir_ / "green.pal");
  Touch(dir_ / "notes.txt");
  Touch(dir_ / "palette.pal.bak");

  TOpenDialog dialog(nullptr);
  dialog.SetTitle("Open Palette File");
  dialog.SetFilter("Palette files (*.pal)|*.PAL");
  dialog.SetFileName("color1.pal");
  Shown shown;
  // Three of the five files match *.PAL; notes.txt and palette.pal.bak must stay out.
  AnswerNextWindow(shown, 3, "color1.pal");

  ASSERT_TRUE(dialog.Execute());

  EXPECT_EQ(shown.Title, "Open Palette File");
  // The pattern is appended in parentheses of its own, since Qt takes the patterns from the last
  // pair. The "(*.pal)" before it is only part of the description, and the combo box shows the
  // description alone.
  EXPECT_EQ(shown.NameFilters, std::vector<std::string>{"Palette files (*.pal) (*.PAL)"});
  EXPECT_EQ(shown.FilterShown, "Palette files (*.pal)");
  EXPECT_EQ(shown.NameBox, "color1.pal");
  EXPECT_EQ(fs::path(shown.Directory), dir_);
  // The pattern is upper case; lower-case names are listed all the same. (The offered name would be listed
  // in any case, so green.pal is the one that shows it.)
  EXPECT_EQ(shown.Listed, (std::set<std::string>{"BLUE.PAL", "color1.pal", "green.pal"}));
  EXPECT_TRUE(shown.Resizable);
  EXPECT_EQ(dialog.FileName(), (dir_ / "color1.pal").string());
}

TEST_F(OpenDialogTest, RealWindowStartsInTheNamesDirectoryAndTakesANewName) {
  Touch(dir_ / "sub" / "old.pal");
  TOpenDialog dialog(nullptr);
  dialog.SetFilter("Palettes|*.pal;*.act|A|*.a");
  dialog.SetFileName((dir_ / "sub" / "old.pal").string());
  Shown shown;
  // Only old.pal is in "sub", so one listed name is enough to wait for.
  AnswerNextWindow(shown, 1, "fresh.pal");

  ASSERT_TRUE(dialog.Execute());

  EXPECT_EQ(shown.NameFilters, (std::vector<std::string>{"Palettes (*.pal *.act)", "A (*.a)"}));
  EXPECT_EQ(shown.NameBox, "old.pal");
  EXPECT_EQ(shown.Listed, std::set<std::string>{"old.pal"});
  EXPECT_EQ(fs::path(shown.Directory), dir_ / "sub");
  // fresh.pal does not exist yet: the dialog accepts a new name and completes it with the
  // directory shown.
  EXPECT_EQ(dialog.FileName(), (dir_ / "sub" / "fresh.pal").string());
}

TEST_F(OpenDialogTest, RealWindowCancelKeepsTheName) {
  ForceCurrentDirectory = true;
  TOpenDialog dialog(nullptr);
  dialog.SetTitle("Open Palette File");
  dialog.SetFileName("color1.pal");
  Shown shown;
  // The directory is empty, so zero names are awaited; null cancels the window.
  AnswerNextWindow(shown, 0, nullptr);

  EXPECT_FALSE(dialog.Execute());

  EXPECT_EQ(shown.Title, "Open Palette File");
  EXPECT_EQ(dialog.FileName(), "color1.pal");
}

}  // namespace
