/*
 * Drives the main window through synthetic mouse, keyboard and help events and checks the context
 * menu attached to it: items and shortcuts, rows put on the clipboard, the lab window, PNG saving,
 * palette loading and hover tips. The helpers act on the global Form1, so they need a live window,
 * and they process pending events after acting so that the checks see the effect. A menu choice or
 * shortcut returns while the dialog it opened is still showing; the test then looks that dialog up
 * among the window's children. State builds up within a test: presses of Button1 advance the run,
 * and a loaded palette stays until it is replaced.
 */
#include "mainmenu/main_menu.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QWidget>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/channel.h"
#include "app/main_form.h"
#include "app/plot.h"
#include "app/plot_drawing.h"
#include "labwindow/lab_window.h"
#include "mainmenu/run_tips.h"
#include "platform/canvas.h"
#include "platform/exception.h"
#include "platform/private/widget_of.h"
#include "tests/app/first_runs.h"
#include "tests/app/program_window.h"
#include "tests/platform/support/ui_driver.h"

namespace {

using vorlund::mainmenu::AttachMainMenu;
using vorlund::mainmenu::DigitTip;

// Dereferences Form1 at each call, so it must not run before the window exists or after it is
// gone.
QWidget* Window() {
  return WidgetOf(*Form1);
}

// geometry() is in the parent's coordinates, so for a direct child of the window this is a client
// point, as RightClick and HoverAt take it.
QPoint Centre(const TControl& control) {
  return WidgetOf(control)->geometry().center();
}

// Null means that no menu is open: the cast also gives null for a popup of another kind.
QMenu* OpenPopup() {
  return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Closing one popup can leave another active beneath it, hence the loop until none is left.
void CloseMenus() {
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  ProcessEvents();
}

// Through the window system, as a mouse would: the window finds the child under the pointer.
void RightClick(QPoint at) {
  // The click goes to the native window handle, not to a widget, so Qt's own hit-testing picks the
  // child that gets it. Clicking a widget directly would skip the routing under test.
  QTest::mouseClick(Window()->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
  ProcessEvents();
}

// The Menu key: the window sends a keyboard context-menu request to the focused control.
void PressMenuKey() {
  QWidget* focus = QApplication::focusWidget();
  // A fatal assertion in a helper leaves only the helper; the calling test runs on with the
  // failure recorded.
  ASSERT_NE(focus, nullptr);
  QContextMenuEvent request(QContextMenuEvent::Keyboard, focus->rect().center(),
                            focus->mapToGlobal(focus->rect().center()));
  QApplication::sendEvent(focus, &request);
  ProcessEvents();
}

// Brings the main window to the front with the keyboard, as a user's click on it would; the window
// system here hands activation back to nobody when a dialog or the lab closes.
void Activate() {
  Window()->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(Window()));
}

void PressShortcut(QKeyCombination keys) {
  // A window shortcut fires while its window is active, so the window is brought back before the
  // key is sent.
  Activate();
  QTest::keyClick(Window(), keys.key(), keys.keyboardModifiers());
  ProcessEvents();
}

// Waits out the tip of an earlier hover, so a check never reads a stale one.
void HideTip() {
  QToolTip::hideText();
  // Qt may keep the label visible for a moment after hideText, so the wait polls for up to 2
  // seconds.
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
}

// Rests the pointer at a client point: the help request goes to the child under it, as the window's own
// would. The tip shown, or empty.
QString HoverAt(QPoint at) {
  HideTip();
  QWidget* target = Window()->childAt(at);
  // childAt gives null on the bare window face; the window then receives the request itself, and
  // mapFrom leaves the point unchanged.
  if (!target) target = Window();
  QHelpEvent request(QEvent::ToolTip, target->mapFrom(Window(), at), Window()->mapToGlobal(at));
  QApplication::sendEvent(target, &request);
  ProcessEvents();
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// Compares the whole text, with its "&" mnemonic mark and its ellipsis. A miss records a failure
// and returns null, but does not end the test.
QAction* MenuItem(const QString& text) {
  for (QAction* action : Window()->findChild<QMenu*>()->actions())
    if (action->text() == text) return action;
  ADD_FAILURE() << "no menu item " << text.toStdString();
  return nullptr;
}

// Opens the menu on the plot and clicks the item, as a user would.
void ChooseFromMenu(const QString& text) {
  RightClick({300, 200});
  QMenu* menu = OpenPopup();
  ASSERT_NE(menu, nullptr);
  QAction* item = MenuItem(text);
  ASSERT_NE(item, nullptr);
  // actionGeometry is in the menu's coordinates, the same ones mouseClick takes for that widget.
  QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
  ProcessEvents();
  // The menu must be gone by now, or a later OpenPopup check would find this one.
  EXPECT_EQ(OpenPopup(), nullptr);
}

// The rows as the clipboard should hold them, built from the digits as printed.
QString RowsText(const RunRows& run) {
  const std::pair<const char*, const char*> rows[] = {{"Raw Data:", run.raw},
                                                      {"Precoder:", run.precoded},
                                                      {"NRZI Encoder:", run.nrzi},
                                                      {"Sampled Data:", run.sampled}};
  std::string text;
  for (const auto& [caption, digits] : rows) {
    text += caption;
    // A row prints minus one as a single '-', which becomes " -1" here, while other digits are
    // copied after a space: "01-" gives " 0 1 -1".
    for (const char* digit = digits; *digit; ++digit)
      text += *digit == '-' ? " -1" : std::string{' ', *digit};
    text += '\n';
  }
  return QString::fromStdString(text);
}

// Searches the window's descendants at any depth and skips hidden ones, so a dialog that was
// closed but not yet deleted does not count as shown.
template <class T>
T* ShownChild() {
  for (T* child : Window()->findChildren<T*>())
    if (child->isVisible()) return child;
  return nullptr;
}

// Answers the file dialog an item opened with a name, as a user typing it and pressing Enter.
void AnswerFileDialog(const QString& path) {
  QFileDialog* dialog = nullptr;
  // The lambda stores the dialog it finds, so the pointer is set once the wait succeeds; after 5
  // seconds without one the helper gives up.
  ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = ShownChild<QFileDialog>()) != nullptr; }, 5000));
  // This is the object name Qt's own dialog gives its name field, so the helper depends on that
  // dialog being used instead of a native one.
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  name->setText(path);
  QTest::keyClick(name, Qt::Key_Return);
  ProcessEvents();
  // A dialog still showing means that it did not accept the name.
  EXPECT_EQ(ShownChild<QFileDialog>(), nullptr);
}

// The message of the problem box shown, closing it; empty if none is shown.
QString TakeProblem() {
  QMessageBox* box = ShownChild<QMessageBox>();
  if (!box) return {};
  // The text is copied before closing, in case the box is deleted when it closes.
  const QString text = box->text();
  box->close();
  ProcessEvents();
  return text;
}

// Lab windows are searched among the top-level widgets. Hidden ones are left out, so a closed lab
// does not count even if its object still exists.
std::vector<vorlund::labwindow::LabWindow*> OpenLabs() {
  std::vector<vorlund::labwindow::LabWindow*> labs;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* lab = qobject_cast<vorlund::labwindow::LabWindow*>(widget); lab && lab->isVisible())
      labs.push_back(lab);
  return labs;
}

// The plot's colour indices as bitmap 0 holds them, top row first.
std::vector<std::uint8_t> PlotIndices() {
  std::vector<std::uint8_t> indices;
  for (int y = 0; y < kPlotHeight; ++y) {
    const std::uint8_t* row = Form1->xmg->Bmp[0]->ScanLine(y);
    // Copies exactly kPlotWidth bytes from each row, without any padding after them, so pixel (x,
    // y) is at y * kPlotWidth + x in the result. The pixel comparisons below index it that way.
    indices.insert(indices.end(), row, row + kPlotWidth);
  }
  return indices;
}

// Packs a colour as 0xRRGGBB and leaves Spare out: red 200, green 0, blue 90 gives 0xC8005A.
// Screen and PNG pixels are compared in this form.
std::uint32_t Rgb(const TPalEntry& entry) {
  return std::uint32_t{entry.Red} << 16 | std::uint32_t{entry.Green} << 8 | entry.Blue;
}

std::vector<std::string> FilesIn(const QString& folder) {
  std::vector<std::string> names;
  // Hidden entries are listed too, so a leftover temporary file with a leading dot would show.
  for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
    names.push_back(name.toStdString());
  return names;
}

// The window with its menu attached. The base SetUp runs first because attaching needs Form1, and
// TearDown closes popups and tips before the base takes its turn.
class MainMenu : public ProgramWindow {
 protected:
  void SetUp() override {
    ProgramWindow::SetUp();
    AttachMainMenu(*Form1);
  }
  void TearDown() override {
    CloseMenus();
    HideTip();
    ProgramWindow::TearDown();
  }
};

// The cases stand in menu order. Each is looked up by text for its shortcut, and the final
// comparison then catches extra, missing or reordered items. Separators are not compared, and an
// empty key sequence means that the item has no shortcut.
TEST_F(MainMenu, OffersItsItemsWithTheirShortcuts) {
  struct Case {
    const char* text;
    QKeySequence shortcut;
  };
  const Case cases[] = {
      {"Channel &Lab\u2026", QKeySequence(Qt::CTRL | Qt::Key_L)},
      {"&Save Plot as PNG\u2026", QKeySequence(Qt::CTRL | Qt::Key_S)},
      {"&Copy Rows", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
      {"Load &Palette\u2026", QKeySequence()},
      {"&Default Palette", QKeySequence()},
      {"&About Vorlund", QKeySequence()},
  };
  QStringList shown;
  for (QAction* action : Window()->findChild<QMenu*>()->actions())
    if (!action->isSeparator()) shown << action->text();
  QStringList expected;
  for (const Case& c : cases) {
    expected << QString::fromUtf8(c.text);
    const QAction* item = MenuItem(QString::fromUtf8(c.text));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), c.shortcut) << c.text;
  }
  EXPECT_EQ(shown, expected);
}

TEST_F(MainMenu, OpensOnARightClickAnywhereButTheButton) {
  struct Case {
    const char* where;
    QPoint at;
    bool opens;
  };
  // The points are client coordinates. {100, 465} falls in the lower digit row, whose top is at y
  // = 460.
  const Case cases[] = {
      {"the plot", {300, 200}, true},
      {"the window face", {5, 5}, true},
      {"a row caption", Centre(*Form1->Label4), true},
      {"a value label", Centre(*Form1->Label2), true},
      {"the digit rows", {100, 465}, true},
      {"the button", Centre(*Form1->Button1), false},
  };
  for (const Case& c : cases) {
    RightClick(c.at);
    EXPECT_EQ(OpenPopup() != nullptr, c.opens) << c.where;
    CloseMenus();
  }
  // One generator step from state 1 gives 22695478, the state before the first press. A run
  // started by the right-click would have moved it on.
  EXPECT_EQ(RandomState, 1u * 22695477u + 1u) << "a right-click on the button ran nothing";
}

// The keyboard request goes to the focused button, the one place where a right-click opens
// nothing, and must still reach the menu.
TEST_F(MainMenu, OpensOnTheMenuKeyWhileTheButtonHasTheFocus) {
  ASSERT_TRUE(HasFocus(*Form1->Button1));
  PressMenuKey();
  EXPECT_NE(OpenPopup(), nullptr);
}

TEST_F(MainMenu, CopyRowsPutsTheShownRunsRowsOnTheClipboard) {
  // A marker text: if the shortcut wrote anything before the first run, even an empty string, the
  // marker would be gone.
  QApplication::clipboard()->setText(QStringLiteral("kept"));
  PressShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept")) << "no run shown yet";
  EXPECT_FALSE(MenuItem(QStringLiteral("&Copy Rows"))->isEnabled());

  ClickWithMouse(*Form1->Button1);
  PressShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
  EXPECT_EQ(OpenPopup(), nullptr) << "the shortcut works without the menu";
  EXPECT_EQ(QApplication::clipboard()->text(), RowsText(kFirstRun));

  // The second run is started from the keyboard, so copying must follow a press however it was
  // made, and must replace the first run's text.
  PressKey(*Form1, TKey::AltC);
  ChooseFromMenu(QStringLiteral("&Copy Rows"));
  EXPECT_EQ(QApplication::clipboard()->text(), RowsText(kSecondRun));
}

TEST_F(MainMenu, AFailedPressShowsNoNewRun) {
  // With the handler replaced, the press ends in an exception and no run is made, so there are
  // still no rows to copy.
  Form1->Button1->SetOnClick([](TObject*) { throw Exception("run failed"); });
  ClickWithMouse(*Form1->Button1);
  shown.clear();
  EXPECT_FALSE(MenuItem(QStringLiteral("&Copy Rows"))->isEnabled());
}

TEST_F(MainMenu, AboutNamesVersionLicenceAndWhatTheWindowShows) {
  ChooseFromMenu(QStringLiteral("&About Vorlund"));
  // The box is still open when ChooseFromMenu returns, so it must be shown without a blocking
  // event loop; otherwise the click itself would not return.
  auto* box = Window()->findChild<QMessageBox*>();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
  EXPECT_EQ(box->windowTitle(), QStringLiteral("About Vorlund"));
  const QString text = box->text();
  // The macro is joined to the literal at compile time, so VORLUND_VERSION has to be a string
  // literal.
  EXPECT_TRUE(text.contains(QStringLiteral("Vorlund " VORLUND_VERSION))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("MIT License"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("sampling instant"))) << text.toStdString();
  box->close();
}

TEST_F(MainMenu, ChannelLabOpensOnTheCurrentRunRaisesAndFollowsPresses) {
  // The lab is opened before any press: it shows run 1 then, and the first press also gives run 1,
  // so two presses are needed to see the number change to 2.
  PressShortcut(Qt::CTRL | Qt::Key_L);
  ASSERT_EQ(OpenLabs().size(), 1u) << "the shortcut works without the menu";
  EXPECT_EQ(OpenLabs()[0]->run(), 1) << "before the first press the lab shows run 1";

  ClickWithMouse(*Form1->Button1);
  ClickWithMouse(*Form1->Button1);
  EXPECT_EQ(OpenLabs()[0]->run(), 2);

  ChooseFromMenu(QStringLiteral("Channel &Lab\u2026"));
  ASSERT_EQ(OpenLabs().size(), 1u) << "a second use raises the open lab";
  EXPECT_EQ(OpenLabs()[0]->run(), 2);

  OpenLabs()[0]->close();
  ProcessEvents();
  // A press with the lab closed must not bring it back, yet it counts: the lab opened next shows
  // run 3.
  ClickWithMouse(*Form1->Button1);
  EXPECT_TRUE(OpenLabs().empty());
  PressShortcut(Qt::CTRL | Qt::Key_L);
  ASSERT_EQ(OpenLabs().size(), 1u);
  EXPECT_EQ(OpenLabs()[0]->run(), 3) << "opened again, on the window's current run";
}

TEST_F(MainMenu, SavePlotWritesTheShownPixelsAsAnIndexedPng) {
  const QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  struct Case {
    const char* when;
    // Presses made just before this save. They add up over the cases, giving no run, then the
    // first, then the second.
    int presses;
    bool fromMenu;
  };
  const Case cases[] = {
      {"before the first run", 0, false}, {"after the first run", 1, true}, {"after the second", 1, false}};
  int file = 0;
  for (const Case& c : cases) {
    for (int press = 0; press < c.presses; ++press) ClickWithMouse(*Form1->Button1);
    if (c.fromMenu) {
      ChooseFromMenu(QStringLiteral("&Save Plot as PNG\u2026"));
    } else {
      PressShortcut(Qt::CTRL | Qt::Key_S);
    }
    // The counter gives plot1.png, plot2.png and plot3.png, so no case meets a file that is
    // already there.
    const QString path = folder.filePath(QStringLiteral("plot%1.png").arg(++file));
    AnswerFileDialog(path);
    EXPECT_EQ(TakeProblem(), QString()) << c.when;

    const QImage saved(path);
    ASSERT_FALSE(saved.isNull()) << c.when;
    // Checked apart from the pixels, since a true-colour PNG would pass the pixel comparison as
    // well.
    EXPECT_EQ(saved.format(), QImage::Format_Indexed8) << c.when;
    ASSERT_EQ(saved.size(), QSize(kPlotWidth, kPlotHeight)) << c.when;
    const TScreenImage shown = Grab(*Form1->xmg);
    ASSERT_EQ(shown.Width, kPlotWidth);
    // pixel() returns the colour with alpha in its top byte; the mask drops it, so 0xFFC8005A
    // compares as 0xC8005A. Counting the differences gives one failure per case, not one per
    // pixel.
    int mismatches = 0;
    for (int y = 0; y < kPlotHeight; ++y)
      for (int x = 0; x < kPlotWidth; ++x) mismatches += (saved.pixel(x, y) & 0xFFFFFFu) != shown.At(x, y);
    EXPECT_EQ(mismatches, 0) << c.when;
  }
}

TEST_F(MainMenu, AFailedSaveSaysWhyAndLeavesNoFile) {
  const QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // A folder with the target's name makes the write fail even though its parent folder exists.
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("taken.png")));
  struct Case {
    const char* why;
    QString path;
  };
  const Case cases[] = {
      {"the folder is missing", folder.filePath(QStringLiteral("missing/plot.png"))},
      {"a folder has the name", folder.filePath(QStringLiteral("taken.png"))},
  };
  ClickWithMouse(*Form1->Button1);
  for (const Case& c : cases) {
    PressShortcut(Qt::CTRL | Qt::Key_S);
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = ShownChild<QFileDialog>()) != nullptr; }, 5000));
    // The dialog itself would refuse these names; the write behind it is what is tried here.
    emit dialog->fileSelected(c.path);
    dialog->close();
    ProcessEvents();
    const QString problem = TakeProblem();
    // Only the start, with the full path, is fixed here; the reason after the colon is left open.
    EXPECT_TRUE(problem.startsWith(QStringLiteral("cannot write ") + c.path + QStringLiteral(": ")))
        << c.why << ": " << problem.toStdString();
    // The folder must hold what it held before: no partial file, and no "missing" folder made on
    // the way.
    EXPECT_EQ(FilesIn(folder.path()), std::vector<std::string>{"taken.png"}) << c.why;
  }
}

// Palette files in each format a user may have, every one listing the first 16 entries (which the plot
// uses) differently from the plot's own colours.
class Palettes : public MainMenu {
 protected:
  // Listed(0) is {200, 0, 90} and Listed(15) is {95, 195, 105}. The values fit a byte for i from 0
  // to 15; from 20 on the green would wrap, so callers keep to 16 colours or take i modulo 16.
  static TPalEntry Listed(int i) {
    return {static_cast<std::uint8_t>(200 - 7 * i), static_cast<std::uint8_t>(13 * i),
            static_cast<std::uint8_t>(90 + i), 0};
  }
  // The separator follows the last triplet too, and it can carry more than a line end: the GIMP
  // case passes a colour name in it.
  static std::string Triplets(int count, const char* separator) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      const TPalEntry e = Listed(i);
      text +=
          std::to_string(e.Red) + " " + std::to_string(e.Green) + " " + std::to_string(e.Blue) + separator;
    }
    return text;
  }
  // Builds a file with no header, so its length has to tell the format: 256 entries of 4 bytes
  // make 1024, of 3 bytes make 768, and 16 of 4 make a short file of 64.
  static std::string Raw(int entries, int bytesPerEntry) {
    std::string bytes;
    for (int i = 0; i < entries; ++i) {
      const TPalEntry e = Listed(i % 16);
      bytes += {static_cast<char>(e.Red), static_cast<char>(e.Green), static_cast<char>(e.Blue)};
      if (bytesPerEntry == 4) bytes += '\0';
    }
    return bytes;
  }
  static std::string Riff(int count) {
    // The count is written as a 16-bit little-endian number with a zero high byte, so this builder
    // is good for up to 255 colours.
    std::string data = {0, 3, static_cast<char>(count), 0};
    for (int i = 0; i < count; ++i) {
      const TPalEntry e = Listed(i);
      data += {static_cast<char>(e.Red), static_cast<char>(e.Green), static_cast<char>(e.Blue), 0};
    }
    // Writes the low 16 bits and two zero bytes, enough for the small sizes used here.
    auto le32 = [](std::size_t n) {
      return std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8 & 0xFF), 0, 0};
    };
    // The outer size covers "PAL ", the 8-byte chunk header and the data: 16 colours give 4 + 64 =
    // 68 bytes of data and 4 + 8 + 68 = 80 in all.
    return "RIFF" + le32(4 + 8 + data.size()) + "PAL " + "data" + le32(data.size()) + data;
  }
  void Write(const std::string& name, const std::string& bytes) {
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before it is loaded. Binary mode keeps "\r\n" as written.
    std::ofstream(folder.filePath(QString::fromStdString(name)).toStdString(), std::ios::binary) << bytes;
  }
  // Goes through the menu and the dialog, not the reader, and does not check for a problem box;
  // the caller takes that.
  void Load(const std::string& path) {
    ChooseFromMenu(QStringLiteral("Load &Palette\u2026"));
    AnswerFileDialog(QString::fromStdString(path));
  }
  // The control's colours, each entry's four bytes as one number.
  static std::vector<std::uint32_t> PalData() {
    std::vector<std::uint32_t> entries;
    for (const TPalEntry& e : Form1->xmg->PalData) entries.push_back(Packed(e));
    return entries;
  }
  // Rgb leaves the top byte free, so the shift loses nothing: {200, 0, 90, 0} becomes 0xC8005A00.
  // Spare is kept, so a change in it shows as well.
  static std::uint32_t Packed(const TPalEntry& e) { return Rgb(e) << 8 | e.Spare; }

  // Every shown pixel has the colour the palette gives its index.
  static int PixelsNotInPalette(const std::vector<std::uint8_t>& indices) {
    // Takes the indices from the caller, so a test can pass those recorded before a load and prove
    // that the recolouring needed no new drawing.
    const TScreenImage shown = Grab(*Form1->xmg);
    int mismatches = 0;
    for (int y = 0; y < kPlotHeight; ++y)
      for (int x = 0; x < kPlotWidth; ++x)
        mismatches +=
            shown.At(x, y) != Rgb(Form1->xmg->PalData[indices[static_cast<std::size_t>(y) * kPlotWidth + x]]);
    return mismatches;
  }

  QTemporaryDir folder;
};

TEST_F(Palettes, EachFormatRecoloursTheShownRunAndKeepsItsDrawing) {
  struct Case {
    const char* format;
    std::string name;
    std::string bytes;
    int listed;  // entries the file sets from 0 up; the rest keep their colours
  };
  const Case cases[] = {
      {"raw 1024 bytes", "raw.pal", Raw(256, 4), 256},
      {"raw, short", "short.pal", Raw(16, 4), 16},
      {"768 bytes of RGB", "rgb.act", Raw(256, 3), 256},
      {"JASC-PAL", "jasc.pal", "JASC-PAL\r\n0100\r\n16\r\n" + Triplets(16, "\r\n"), 16},
      {"RIFF PAL", "riff.pal", Riff(16), 16},
      {"GIMP", "gimp.gpl", "GIMP Palette\nName: test\nColumns: 4\n#\n" + Triplets(16, "\tcolour\n"), 16},
  };
  ClickWithMouse(*Form1->Button1);
  const std::vector<std::uint8_t> drawn = PlotIndices();
  for (const Case& c : cases) {
    // Starts from the colours in place before the load, so the entries the file does not list must
    // come through unchanged.
    std::vector<std::uint32_t> expected = PalData();
    for (int i = 0; i < c.listed; ++i) expected[static_cast<std::size_t>(i)] = Packed(Listed(i % 16));
    Write(c.name, c.bytes);
    Load(folder.filePath(QString::fromStdString(c.name)).toStdString());
    EXPECT_EQ(TakeProblem(), QString()) << c.format;
    EXPECT_EQ(PalData(), expected) << c.format;
    // A palette changes what an index looks like, not the index: a redraw or a new run would alter
    // the bitmap.
    EXPECT_EQ(PlotIndices(), drawn) << c.format << ": the run's drawing is kept";
    EXPECT_EQ(PixelsNotInPalette(drawn), 0) << c.format;
    SetUpPlot();  // the plot's own colours again for the next file
    // Shows that the reset took effect; otherwise the next file could pass on colours the last one
    // left behind.
    EXPECT_NE(PalData()[14], Packed(Listed(14)));
  }
}

TEST_F(Palettes, ShippedPalettesLoadAndAPngOfThemMatchesTheScreen) {
  ClickWithMouse(*Form1->Button1);
  const std::vector<std::uint8_t> drawn = PlotIndices();
  for (const char* name : {"light.pal", "high-contrast.pal", "colour-blind.pal"}) {
    const std::string path = std::string(VORLUND_PALETTE_BUILD_DIR) + "/" + name;
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes(1024);
    // A file shorter than 1024 bytes fails here, before it is used as the expected palette.
    ASSERT_TRUE(file.read(bytes.data(), 1024)) << path;
    Load(path);
    EXPECT_EQ(TakeProblem(), QString()) << name;
    // A byte comparison, so it also covers the fourth byte of each entry and their order.
    EXPECT_EQ(std::memcmp(Form1->xmg->PalData, bytes.data(), 1024), 0) << name;
    EXPECT_EQ(PlotIndices(), drawn) << name;
    EXPECT_EQ(PixelsNotInPalette(drawn), 0) << name;

    const QString png = folder.filePath(QStringLiteral("%1.png").arg(QString::fromUtf8(name)));
    PressShortcut(Qt::CTRL | Qt::Key_S);
    AnswerFileDialog(png);
    const QImage saved(png);
    ASSERT_EQ(saved.size(), QSize(kPlotWidth, kPlotHeight)) << name;
    // The screen was matched to the palette just above, so matching the PNG to the same indices
    // and palette ties it to the screen.
    int mismatches = 0;
    for (int y = 0; y < kPlotHeight; ++y)
      for (int x = 0; x < kPlotWidth; ++x)
        mismatches += (saved.pixel(x, y) & 0xFFFFFFu) !=
                      Rgb(Form1->xmg->PalData[drawn[static_cast<std::size_t>(y) * kPlotWidth + x]]);
    EXPECT_EQ(mismatches, 0) << name;
  }
}

TEST_F(Palettes, BadFilesAreRefusedWithTheirNameAndReasonAndChangeNothing) {
  Write("empty.pal", "");
  Write("big.pal", std::string(2000, 'x'));
  Write("bad.pal", "JASC-PAL\n0100\n2\n1 2 3\nred green blue\n");
  Write("notes.gpl", "GIMP palette\n0 0 0\n");
  const std::string fifo = folder.filePath(QStringLiteral("fifo.pal")).toStdString();
  // Opening a pipe that has no writer can block, so a hang here would mean that the file was
  // opened for plain reading before its type was checked.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* name;
    const char* reason;
  };
  const Case cases[] = {
      {"empty.pal", "empty"},
      {"big.pal", "not a palette"},
      {"bad.pal", "line 5"},
      {"notes.gpl", "text, not a palette"},
      {"fifo.pal", "not a regular file"},
  };
  ClickWithMouse(*Form1->Button1);
  const std::vector<std::uint32_t> before = PalData();
  const TScreenImage shown = Grab(*Form1->xmg);
  for (const Case& c : cases) {
    const std::string path = folder.filePath(QString::fromUtf8(c.name)).toStdString();
    Load(path);
    const QString problem = TakeProblem();
    EXPECT_TRUE(problem.startsWith(QString::fromStdString(path + ": ")))
        << c.name << ": " << problem.toStdString();
    EXPECT_TRUE(problem.contains(QString::fromUtf8(c.reason))) << c.name << ": " << problem.toStdString();
    EXPECT_EQ(PalData(), before) << c.name;
    EXPECT_EQ(Grab(*Form1->xmg).Rgb, shown.Rgb) << c.name;
  }
}

TEST_F(Palettes, DefaultPaletteReturnsToTheColoursTheWindowStartedWith) {
  // Taken before the first press and before any load, so these are the colours the window came up
  // with.
  const std::vector<std::uint32_t> builtIn = PalData();
  ClickWithMouse(*Form1->Button1);
  const std::vector<std::uint8_t> drawn = PlotIndices();
  const TScreenImage shown = Grab(*Form1->xmg);
  Write("full.pal", Raw(256, 4));
  Load(folder.filePath(QStringLiteral("full.pal")).toStdString());
  // Without a real change here, the comparison after the reset would prove nothing.
  ASSERT_NE(PalData(), builtIn);
  ChooseFromMenu(QStringLiteral("&Default Palette"));
  EXPECT_EQ(PalData(), builtIn);
  EXPECT_EQ(PlotIndices(), drawn);
  EXPECT_EQ(Grab(*Form1->xmg).Rgb, shown.Rgb);
}

TEST_F(Palettes, TheDialogOffersTheFileChosenLast) {
  Write("mine.pal", Raw(256, 4));
  const QString path = folder.filePath(QStringLiteral("mine.pal"));
  Load(path.toStdString());
  const std::vector<std::uint32_t> loaded = PalData();
  ChooseFromMenu(QStringLiteral("Load &Palette\u2026"));
  QFileDialog* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = ShownChild<QFileDialog>()) != nullptr; }, 5000));
  // The dialog must come up with the earlier file selected, and cancelling it must leave the
  // loaded colours in place.
  EXPECT_EQ(dialog->selectedFiles(), QStringList{path});
  dialog->reject();
  ProcessEvents();
  EXPECT_EQ(PalData(), loaded) << "cancelled";
}

// Adds to the menu fixture a way to find printed digits by measuring the text.
class Tips : public MainMenu {
 protected:
  // Client point in the middle of bit `bit`'s digit of the row printed at `origin`.
  static QPoint DigitCentre(QPoint origin, int bit) {
    const std::string row(kBits, '0');
    // The mean advance comes from the canvas, so the points follow the font in use. With an
    // advance of 7.25, bit 6 is centred 6.5 * 7.25 = 47.125 to the right, which puts x at 387 for
    // an origin at 340.
    const double advance = Form1->Canvas()->TextWidth(row) / static_cast<double>(kBits);
    return {origin.x() + static_cast<int>((bit + 0.5) * advance),
            origin.y() + Form1->Canvas()->TextHeight(row) / 2};
  }
};

TEST_F(Tips, DigitsNameTheirBitAndItsValues) {
  ClickWithMouse(*Form1->Button1);
  struct Case {
    const char* row;
    QPoint origin;
    int bit;
  };
  // Each origin is the top left of a printed row. The expected tip depends on the bit alone, so
  // the four rows must agree on it.
  const Case cases[] = {
      {"raw", {40, 22}, 0},    {"raw", {40, 22}, 39},      {"precoder", {340, 22}, 6},
      {"NRZI", {40, 460}, 17}, {"sampled", {340, 460}, 6}, {"sampled", {340, 460}, 39},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HoverAt(DigitCentre(c.origin, c.bit)), QString::fromStdString(DigitTip(c.bit)))
        << c.row << " " << c.bit;
  // A fixed text, so the test does not rest on DigitTip alone for what is right.
  EXPECT_TRUE(HoverAt(DigitCentre({340, 460}, 6)).endsWith(QStringLiteral("Sample: minus 1")));
}

TEST_F(Tips, PlotNamesPeriodTraceAndSample) {
  ClickWithMouse(*Form1->Button1);
  EXPECT_EQ(
      HoverAt({40 + 160, 40 + 150}),
      QString::fromUtf8("Bit period 6 (columns 155 to 164)\nTrace: \u22121.000\nSample of bit 6: minus 1"));
}

TEST_F(Tips, NoneWhereNothingIsToldOrBeforeTheFirstRun) {
  struct Case {
    const char* where;
    QPoint at;
    const char* tip;  // "" for none
  };
  // Without a run the digit rows give no tip, while the plot still names its period. {44, 28} is 4
  // right of and 6 below the raw row's origin, within bit 0.
  const Case cases[] = {
      {"a digit before the first run", {44, 28}, ""},
      {"the plot before the first run",
       {40 + 160, 40 + 150},
       "Bit period 6 (columns 155 to 164)\nNo run yet"},
      {"the button", Centre(*Form1->Button1), ""},
      {"the window face", {5, 200}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(HoverAt(c.at), QString::fromUtf8(c.tip)) << c.where;
}

// Leaves the menu unattached, so that the window can be grabbed before and after AttachMainMenu.
class MenuAttached : public ProgramWindow {};

TEST_F(MenuAttached, MenuAndTipsLeaveTheWindowsPixelsAsTheyWere) {
  const TScreenImage before = Grab(*Form1);
  AttachMainMenu(*Form1);
  EXPECT_EQ(Grab(*Form1).Rgb, before.Rgb) << "attached";

  ClickWithMouse(*Form1->Button1);
  const TScreenImage run = Grab(*Form1);
  // Shows that a grab does notice a change, which gives the equalities around it their meaning.
  EXPECT_NE(run.Rgb, before.Rgb);
  RightClick({300, 200});
  ASSERT_NE(OpenPopup(), nullptr);
  CloseMenus();
  EXPECT_FALSE(HoverAt({300, 200}).isEmpty());
  // The tip is hidden before the last grab, as this fixture's own teardown is not MainMenu's.
  HideTip();
  EXPECT_EQ(Grab(*Form1).Rgb, run.Rgb) << "after a menu and a tip";
}

}  // namespace
