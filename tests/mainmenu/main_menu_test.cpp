#include "mainmenu/main_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QToolTip>
#include <QWidget>
#include <string>
#include <utility>

#include "app/channel.h"
#include "app/main_form.h"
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

QWidget* Window() {
  return WidgetOf(*Form1);
}

QPoint Centre(const TControl& control) {
  return WidgetOf(control)->geometry().center();
}

QMenu* OpenPopup() {
  return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

void CloseMenus() {
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  ProcessEvents();
}

// Through the window system, as a mouse would: the window finds the child under the pointer.
void RightClick(QPoint at) {
  QTest::mouseClick(Window()->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
  ProcessEvents();
}

// The Menu key: the window sends a keyboard context-menu request to the focused control.
void PressMenuKey() {
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QContextMenuEvent request(QContextMenuEvent::Keyboard, focus->rect().center(),
                            focus->mapToGlobal(focus->rect().center()));
  QApplication::sendEvent(focus, &request);
  ProcessEvents();
}

void PressShortcut(QKeyCombination keys) {
  QTest::keyClick(Window(), keys.key(), keys.keyboardModifiers());
  ProcessEvents();
}

// Waits out the tip of an earlier hover, so a check never reads a stale one.
void HideTip() {
  QToolTip::hideText();
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
}

// Rests the pointer at a client point: the help request goes to the child under it, as the window's own
// would. The tip shown, or empty.
QString HoverAt(QPoint at) {
  HideTip();
  QWidget* target = Window()->childAt(at);
  if (!target) target = Window();
  QHelpEvent request(QEvent::ToolTip, target->mapFrom(Window(), at), Window()->mapToGlobal(at));
  QApplication::sendEvent(target, &request);
  ProcessEvents();
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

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
  QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
  ProcessEvents();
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
    for (const char* digit = digits; *digit; ++digit)
      text += *digit == '-' ? " -1" : std::string{' ', *digit};
    text += '\n';
  }
  return QString::fromStdString(text);
}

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

TEST_F(MainMenu, OffersItsItemsWithTheirShortcuts) {
  struct Case {
    const char* text;
    QKeySequence shortcut;
  };
  const Case cases[] = {
      {"&Copy Rows", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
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
  EXPECT_EQ(RandomState, 1u * 22695477u + 1u) << "a right-click on the button ran nothing";
}

TEST_F(MainMenu, OpensOnTheMenuKeyWhileTheButtonHasTheFocus) {
  ASSERT_TRUE(HasFocus(*Form1->Button1));
  PressMenuKey();
  EXPECT_NE(OpenPopup(), nullptr);
}

TEST_F(MainMenu, CopyRowsPutsTheShownRunsRowsOnTheClipboard) {
  QApplication::clipboard()->setText(QStringLiteral("kept"));
  PressShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept")) << "no run shown yet";
  EXPECT_FALSE(MenuItem(QStringLiteral("&Copy Rows"))->isEnabled());

  ClickWithMouse(*Form1->Button1);
  PressShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
  EXPECT_EQ(OpenPopup(), nullptr) << "the shortcut works without the menu";
  EXPECT_EQ(QApplication::clipboard()->text(), RowsText(kFirstRun));

  PressKey(*Form1, TKey::AltC);
  ChooseFromMenu(QStringLiteral("&Copy Rows"));
  EXPECT_EQ(QApplication::clipboard()->text(), RowsText(kSecondRun));
}

TEST_F(MainMenu, AFailedPressShowsNoNewRun) {
  Form1->Button1->SetOnClick([](TObject*) { throw Exception("run failed"); });
  ClickWithMouse(*Form1->Button1);
  shown.clear();
  EXPECT_FALSE(MenuItem(QStringLiteral("&Copy Rows"))->isEnabled());
}

TEST_F(MainMenu, AboutNamesVersionLicenceAndWhatTheWindowShows) {
  ChooseFromMenu(QStringLiteral("&About Vorlund"));
  auto* box = Window()->findChild<QMessageBox*>();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
  EXPECT_EQ(box->windowTitle(), QStringLiteral("About Vorlund"));
  const QString text = box->text();
  EXPECT_TRUE(text.contains(QStringLiteral("Vorlund " VORLUND_VERSION))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("MIT License"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("sampling instant"))) << text.toStdString();
  box->close();
}

class Tips : public MainMenu {
 protected:
  // Client point in the middle of bit `bit`'s digit of the row printed at `origin`.
  static QPoint DigitCentre(QPoint origin, int bit) {
    const std::string row(kBits, '0');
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
  const Case cases[] = {
      {"raw", {40, 22}, 0},    {"raw", {40, 22}, 39},      {"precoder", {340, 22}, 6},
      {"NRZI", {40, 460}, 17}, {"sampled", {340, 460}, 6}, {"sampled", {340, 460}, 39},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HoverAt(DigitCentre(c.origin, c.bit)), QString::fromStdString(DigitTip(c.bit)))
        << c.row << " " << c.bit;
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

class MenuAttached : public ProgramWindow {};

TEST_F(MenuAttached, MenuAndTipsLeaveTheWindowsPixelsAsTheyWere) {
  const TScreenImage before = Grab(*Form1);
  AttachMainMenu(*Form1);
  EXPECT_EQ(Grab(*Form1).Rgb, before.Rgb) << "attached";

  ClickWithMouse(*Form1->Button1);
  const TScreenImage run = Grab(*Form1);
  EXPECT_NE(run.Rgb, before.Rgb);
  RightClick({300, 200});
  ASSERT_NE(OpenPopup(), nullptr);
  CloseMenus();
  EXPECT_FALSE(HoverAt({300, 200}).isEmpty());
  HideTip();
  EXPECT_EQ(Grab(*Form1).Rgb, run.Rgb) << "after a menu and a tip";
}

}  // namespace
