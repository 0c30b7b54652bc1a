/*
 * Gives the main window its context menu, shortcuts and tooltips, and carries out the commands
 * behind them. AttachMainMenu() creates one MainMenu, which filters the events of the window and
 * its button and follows the button's clicks to count runs. That count decides whether there are
 * rows to copy or a trace to redraw, suggests the picture's file name and picks the run the lab
 * opens with. The file dialogs return at once and pass the chosen name to SavePlot() or
 * LoadPalette() later. Loading a palette and going back to the default both fill the control's
 * palette data and then redraw through RecolourPlot().
 */
#include "mainmenu/main_menu.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHelpEvent>
#include <QMenu>
#include <QMessageBox>
#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "app/channel.h"
#include "app/main_form.h"
#include "app/plot.h"
#include "app/run_text.h"
#include "labwindow/lab_launcher.h"
#include "mainmenu/run_tips.h"
#include "palettes/palette_file.h"
#include "platform/canvas.h"
#include "platform/private/widget_of.h"
#include "pngfile/png_file.h"

namespace vorlund::mainmenu {

namespace {

constexpr int kPaletteEntries = 256;

const char* const kAboutText =
    "<h3>Vorlund " VORLUND_VERSION
    "</h3>"
    "<p>Vorlund runs 40 pseudo-random bits through a PR4 magnetic-recording read channel "
    "(1 &minus; D&sup2;) with its 1/(1 &oplus; D&sup2;) precoder. The rows above the plot show the raw "
    "bits and the precoded bits written to the medium; the rows below show their NRZI transitions and the "
    "channel's output at each sampling instant (0, 1 or &minus;1, a &minus;1 drawn as a 1 with a bar over "
    "it). The plot shows the readback trace, one dipulse per written 1, with a ring at every sampling "
    "instant. Each press of <i>Click to Run</i> draws the next 40 bits; the n-th press after every start "
    "shows the same bits.</p>"
    "<p>MIT License. Copyright &copy; 2026 The Vorlund developers.</p>";

// Lives as a child of the form's widget, which deletes it, so the references it holds to the form,
// window and button need no cleanup. It declares no signals or slots of its own; its connections
// use plain member pointers.
class MainMenu : public QObject {
 public:
  explicit MainMenu(TForm1& form);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAction* AddItem(const QString& text, const QKeySequence& shortcut, void (MainMenu::*handler)());
  void RunShown();
  void OpenLab();
  void ChoosePlotFile();
  void SavePlot(const QString& name);
  void CopyRows();
  void ChoosePalette();
  void LoadPalette(const QString& name);
  void DefaultPalette();
  void RecolourPlot();
  void ShowAbout();
  void ShowProblem(const QString& title, const std::string& message);
  void ShowTip(const QHelpEvent& event);
  DigitGrid Digits() const;

  TForm1& form_;
  QWidget& window_;
  QWidget& button_;
  QMenu* menu_;
  QAction* copyRows_ = nullptr;
  // Counts presses that drew new bits; zero means that the plot has no trace and there are no rows
  // to read.
  int runs_ = 0;
  // The generator's state when the last run was counted, at first its state when the menu is
  // attached; RunShown() compares against it.
  std::uint32_t generatorAtLastRun_ = RandomState;
};

MainMenu::MainMenu(TForm1& form)
    : QObject(WidgetOf(form)),
      form_(form),
      window_(*WidgetOf(form)),
      button_(*WidgetOf(*form.Button1)),
      menu_(new QMenu(&window_)) {
  menu_->setAccessibleName(QStringLiteral("Vorlund"));
  AddItem(QStringLiteral("Channel &Lab\u2026"), QKeySequence(Qt::CTRL | Qt::Key_L), &MainMenu::OpenLab);
  AddItem(QStringLiteral("&Save Plot as PNG\u2026"), QKeySequence(Qt::CTRL | Qt::Key_S),
          &MainMenu::ChoosePlotFile);
  copyRows_ = AddItem(QStringLiteral("&Copy Rows"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                      &MainMenu::CopyRows);
  // Stays off until RunShown() counts the first run.
  copyRows_->setEnabled(false);
  menu_->addSeparator();
  AddItem(QStringLiteral("Load &Palette\u2026"), QKeySequence(), &MainMenu::ChoosePalette);
  AddItem(QStringLiteral("&Default Palette"), QKeySequence(), &MainMenu::DefaultPalette);
  menu_->addSeparator();
  AddItem(QStringLiteral("&About Vorlund"), QKeySequence(), &MainMenu::ShowAbout);

  // Connected after the form's own handler, so this sees each run once it is drawn.
  connect(static_cast<QAbstractButton*>(&button_), &QAbstractButton::clicked, this, &MainMenu::RunShown);
  // Both need the filter: the window for the menu and the tips, the button so that its
  // right-clicks can be held back.
  window_.installEventFilter(this);
  button_.installEventFilter(this);
}

// The action belongs to the window and is only listed in the menu. An empty key sequence leaves it
// without a shortcut.
QAction* MainMenu::AddItem(const QString& text, const QKeySequence& shortcut, void (MainMenu::*handler)()) {
  auto* action = new QAction(text, &window_);
  action->setShortcut(shortcut);
  // On the window too, so the shortcut works without opening the menu.
  window_.addAction(action);
  menu_->addAction(action);
  connect(action, &QAction::triggered, this, handler);
  return action;
}

// Returning true ends an event here; false lets the watched widget handle it as usual.
bool MainMenu::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ContextMenu) {
    const auto& request = static_cast<const QContextMenuEvent&>(*event);
    // The button keeps a right-click to itself; the Menu key pressed on it reaches the window.
    if (watched == &button_) return request.reason() == QContextMenuEvent::Mouse;
    // popup() returns at once, so the filter is not held up while the menu is open.
    menu_->popup(request.globalPos());
    return true;
  }
  if (watched == &window_ && event->type() == QEvent::ToolTip) {
    ShowTip(static_cast<const QHelpEvent&>(*event));
    return true;
  }
  return false;
}

void MainMenu::RunShown() {
  // A press whose handler failed before it drew new bits shows no new run.
  if (RandomState == generatorAtLastRun_) return;
  // Recorded before the count goes up, so that a later press that draws nothing compares equal and
  // is not counted.
  generatorAtLastRun_ = RandomState;
  ++runs_;
  copyRows_->setEnabled(true);
  labwindow::NotifyRun(runs_);
}

void MainMenu::OpenLab() {
  // Before the first press the lab starts where the window's first press will.
  labwindow::OpenChannelLab(&window_, std::max(runs_, 1));
}

// open() does not wait for an answer: SavePlot() runs only if a file is chosen, and the dialog
// deletes itself when closed either way.
void MainMenu::ChoosePlotFile() {
  auto* dialog = new QFileDialog(&window_, QStringLiteral("Save Plot as PNG"), QString(),
                                 QStringLiteral("PNG images (*.png)"));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  // Added when the typed name has no suffix.
  dialog->setDefaultSuffix(QStringLiteral("png"));
  dialog->selectFile(runs_ > 0 ? QStringLiteral("vorlund-run-%1.png").arg(runs_)
                               : QStringLiteral("vorlund-plot.png"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QFileDialog::fileSelected, this, &MainMenu::SavePlot);
  dialog->open();
}

// The plot as shown: bitmap 0's indices through the palette it was given, top row first.
void MainMenu::SavePlot(const QString& name) {
  const TXImage3& xmg = *form_.xmg;
  const TBitmap& bitmap = *xmg.Bmp[kPlotBitmap];
  // The rows point into the bitmap's own memory and are not copied, so the bitmap must stay as it
  // is until the file is written.
  std::array<const std::uint8_t*, kPlotHeight> rows{};
  for (int y = 0; y < kPlotHeight; ++y) rows[static_cast<std::size_t>(y)] = bitmap.ScanLine(y);
  PngPalette palette{};
  const LOGPALETTE& shown = *xmg.LogPal[kPlotBitmap];
  for (int i = 0; i < kPaletteEntries; ++i) {
    const PALETTEENTRY& entry = shown.palPalEntry[i];
    palette[static_cast<std::size_t>(i)] = {entry.peRed, entry.peGreen, entry.peBlue};
  }
  // An empty string means success; anything else is the message to show.
  const std::string error =
      WriteIndexedPng(QFile::encodeName(name).toStdString(), kPlotWidth, kPlotHeight, rows, palette);
  if (!error.empty()) ShowProblem(QStringLiteral("Save Plot as PNG"), error);
}

void MainMenu::CopyRows() {
  if (runs_ == 0) return;
  // The text is a view into characters held elsewhere; fromLatin1() copies them before the
  // clipboard gets them.
  const std::string_view rows = RunRowsText();
  QApplication::clipboard()->setText(QString::fromLatin1(rows.data(), static_cast<qsizetype>(rows.size())) +
                                     QLatin1Char('\n'));
}

void MainMenu::ChoosePalette() {
  const TXImage3& xmg = *form_.xmg;
  // The palettes installed with the program lie beside its binary's folder, in share/vorlund/palettes.
  const QDir shipped(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/vorlund/palettes"));
  auto* dialog =
      new QFileDialog(&window_, QStringLiteral("Load Palette"), shipped.exists() ? shipped.path() : QString(),
                      QStringLiteral("Palette files (*.pal *.gpl *.act);;All files (*)"));
  dialog->setFileMode(QFileDialog::ExistingFile);
  if (!xmg.PalFile.empty()) dialog->selectFile(QFile::decodeName(xmg.PalFile.c_str()));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QFileDialog::fileSelected, this, &MainMenu::LoadPalette);
  dialog->open();
}

void MainMenu::LoadPalette(const QString& name) {
  TXImage3& xmg = *form_.xmg;
  // Stored before the file is read, so even after a failure the next dialog starts with this file
  // selected.
  xmg.PalFile = QFile::encodeName(name).toStdString();
  Palette palette{};
  // The working copy starts from the present colours, so entries the reader leaves alone keep
  // theirs.
  for (int i = 0; i < kPaletteEntries; ++i) {
    const TPalEntry& entry = xmg.PalData[i];
    palette[static_cast<std::size_t>(i)] = {entry.Red, entry.Green, entry.Blue, entry.Spare};
  }
  // A failure returns before PalData is touched, and the plot keeps its colours.
  if (const std::string error = ReadPaletteFile(xmg.PalFile, palette); !error.empty()) {
    ShowProblem(QStringLiteral("Load Palette"), error);
    return;
  }
  for (int i = 0; i < kPaletteEntries; ++i) {
    const PaletteEntry& entry = palette[static_cast<std::size_t>(i)];
    xmg.PalData[i] = {entry.red, entry.green, entry.blue, entry.spare};
  }
  RecolourPlot();
}

// The colours the window starts with: the control's zeroed entries with the plot's own colours on them.
void MainMenu::DefaultPalette() {
  TXImage3& xmg = *form_.xmg;
  xmg.PalFile.clear();
  // Clearing comes first, or colours from a loaded palette would remain at the indices the plot
  // does not use.
  for (TPalEntry& entry : xmg.PalData) entry = {0, 0, 0, 0};
  for (const PlotColour& colour : kPlotColours)
    xmg.PalData[colour.index] = {colour.red, colour.green, colour.blue, 0};
  RecolourPlot();
}

// A new palette gives the bitmaps new pixel memory, so the plot is drawn again: the same run, new colours.
void MainMenu::RecolourPlot() {
  // The palette must be attached before drawing, since the new pixel memory would lose anything
  // drawn earlier. The background then goes under the trace and the markers, and ShowPlot() comes
  // last, when the picture is complete.
  AttachPlotPalette();
  DrawBackground();
  // Before the first run there is only the background to redraw.
  if (runs_ > 0) {
    DrawTrace();
    DrawSamplingMarkers();
  }
  ShowPlot();
}

void MainMenu::ShowProblem(const QString& title, const std::string& message) {
  auto* box = new QMessageBox(QMessageBox::Warning, title, QString::fromStdString(message), QMessageBox::Ok,
                              &window_);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Blocks input to the main window only while the box is open; open() itself returns at once and
  // the box deletes itself on closing.
  box->setWindowModality(Qt::WindowModal);
  box->open();
}

void MainMenu::ShowAbout() {
  auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("About Vorlund"),
                              QString::fromUtf8(kAboutText), QMessageBox::Close, &window_);
  box->setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  box->open();
}

// Measured anew for each tip, so it follows the present layout and font. The advance is the
// average over a whole row and keeps its fraction: if 40 digits take 300 pixels, it is 7.5, where
// rounding to 8 would put the last digit almost 20 pixels off.
DigitGrid MainMenu::Digits() const {
  const TXImage3& plot = *form_.xmg;
  const TCanvas& canvas = *form_.Canvas();
  const std::string row(kBits, '0');
  return {.leftHalf = plot.Left(),
          .rightHalf = plot.Left() + plot.Width() / 2,
          .upperRow = plot.Top() - kDigitRowsAbovePlot,
          .lowerRow = plot.Top() + plot.Height() + kDigitRowsBelowPlot,
          .advance = canvas.TextWidth(row) / static_cast<double>(kBits),
          .height = canvas.TextHeight(row)};
}

void MainMenu::ShowTip(const QHelpEvent& event) {
  const QPoint at = event.pos();
  // Both the plot's geometry and the event's position are in the window's coordinates, so they
  // compare directly.
  const QRect plot = WidgetOf(*form_.xmg)->geometry();
  QString text;
  QRect area;
  if (button_.geometry().contains(at)) {
    // The button has no tip, and hides the plot under it.
  } else if (plot.contains(at)) {
    const int column = at.x() - plot.left();
    text = QString::fromStdString(PlotTip(column, runs_ > 0));
    // Qt hides a tip once the pointer leaves its area; one pixel of width makes the text go when
    // the column it describes is left.
    area = QRect(at.x(), plot.top(), 1, plot.height());
  } else if (runs_ > 0) {
    const DigitGrid grid = Digits();
    // A negative bit means that the pointer is on no digit, which leaves the text empty.
    if (const int bit = BitAt(grid, at.x(), at.y()); bit >= 0) {
      text = QString::fromStdString(DigitTip(bit));
      const int origin = at.x() >= grid.rightHalf ? grid.rightHalf : grid.leftHalf;
      const int top = at.y() >= grid.lowerRow ? grid.lowerRow : grid.upperRow;
      // With an advance of 7.5, digit 3 starts 22 pixels from its half's origin (22.5 cut down)
      // and its area is 8 wide, enough to cover the digit despite the rounding.
      const int left = origin + static_cast<int>(bit * grid.advance);
      area = QRect(left, top, static_cast<int>(grid.advance + 1.0), grid.height);
    }
  }
  if (text.isEmpty()) {
    // Removes a tip left from an earlier position.
    QToolTip::hideText();
  } else {
    QToolTip::showText(event.globalPos(), text, &window_, area);
  }
}

}  // namespace

// The form's window and Button1 must already exist, and the form's own click handler must be
// connected before this call, because Qt calls the slots in the order they were connected.
void AttachMainMenu(TForm1& form) {
  new MainMenu(form);
}

}  // namespace vorlund::mainmenu
