#include "labwindow/lab_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "labengine/errors.h"
#include "labengine/model/snr.h"
#include "labengine/model/sources.h"
#include "labwindow/ber_panel.h"
#include "labwindow/density_ber_panel.h"
#include "labwindow/explorer_view.h"
#include "labwindow/eye_view.h"
#include "labwindow/head_view.h"
#include "labwindow/lab_worker.h"
#include "labwindow/readback_view.h"
#include "labwindow/response_view.h"
#include "labwindow/trellis_view.h"
#include "labwindow/wrapped_label.h"

namespace vorlund::labwindow {
namespace {

bool ThresholdFits(const lab::Target& target, lab::Precoder precoder) {
  return !lab::VariantRefusal(target, {lab::DetectorKind::kThreshold, precoder});
}

}  // namespace

LabWindow::LabWindow(QWidget* parent) : QWidget(parent, Qt::Window), worker_(new LabWorker(wish_, this)) {
  setWindowTitle(tr("Vorlund Channel Lab"));
  setObjectName(QStringLiteral("channelLab"));
  setAccessibleName(tr("Channel Lab"));
  buildViews();
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(buildControls());
  layout->addWidget(stack_, 1);
  connect(worker_, &LabWorker::ready, this, &LabWindow::onFrame);
  connect(this, &LabWindow::viewsLeft, this, &LabWindow::handNextViews, Qt::QueuedConnection);
  showSettings(worker_->requested());

  for (int i = 0; i < static_cast<int>(views_.size()); ++i) {
    auto* shortcut = new QShortcut(views_[static_cast<std::size_t>(i)].shortcut, this);
    shortcut->setWhatsThis(views_[static_cast<std::size_t>(i)].title);
    connect(shortcut, &QShortcut::activated, this, [this, i] { showView(i); });
  }
  auto* close = new QShortcut(QKeySequence::Close, this);
  connect(close, &QShortcut::activated, this, &QWidget::close);
  const QRect available = screen()->availableGeometry();
  resize(std::min(1240, available.width()), std::min(760, available.height()));
}

LabWindow::~LabWindow() = default;

const lab::LabSettings& LabWindow::settings() const {
  return worker_->requested();
}

const LabFrame& LabWindow::frame() const {
  return worker_->frame();
}

bool LabWindow::caughtUp() const {
  return worker_->caughtUp() && !handing_;
}

void LabWindow::buildViews() {
  const struct {
    QString title;
    QRect tile;
    Page (LabWindow::*make)();
  } kViews[] = {
      {tr("Readback"), QRect(0, 0, 1, 1), &LabWindow::makeReadback},
      {tr("Eye diagram"), QRect(1, 0, 1, 1), &LabWindow::makeEye},
      {tr("Trellis"), QRect(0, 1, 1, 1), &LabWindow::makeTrellis},
      {tr("Spectrum"), QRect(1, 1, 1, 1), &LabWindow::makeSpectrum},
      {tr("BER curve"), QRect(0, 2, 3, 1), &LabWindow::makeBer},
      {tr("Head and equalizer"), QRect(2, 0, 1, 2), &LabWindow::makeHead},
      // In a tab only: every view at once must still fit a laptop's screen.
      {tr("Density explorer"), QRect(), &LabWindow::makeExplorer},
  };
  for (const auto& view : kViews) {
    const Page page = (this->*view.make)();
    const auto digit = static_cast<Qt::Key>(Qt::Key_1 + static_cast<int>(views_.size()));
    views_.push_back({view.title, QKeySequence(Qt::ALT | digit), page.page, page.focus, view.tile});
  }

  stack_ = new QStackedWidget;
  tabs_ = new QTabWidget;
  tabs_->setAccessibleName(tr("Views"));
  tiles_ = new QWidget;
  tile_grid_ = new QGridLayout(tiles_);
  tile_grid_->setContentsMargins(0, 0, 0, 0);
  // The readback's row the tallest of the two above the BER: its plot shares the height with its bit rows.
  tile_grid_->setRowStretch(0, 5);
  tile_grid_->setRowStretch(1, 4);
  tile_grid_->setRowStretch(2, 7);
  // Three equal columns: the readback's wide hint would otherwise squeeze the eye below its caption.
  for (int column = 0; column < 3; ++column) tile_grid_->setColumnStretch(column, 1);
  // On a screen too small for every view at once the tiles scroll, rather than the window outgrowing it.
  tile_scroll_ = new QScrollArea;
  tile_scroll_->setWidget(tiles_);
  tile_scroll_->setWidgetResizable(true);
  tile_scroll_->setFrameShape(QFrame::NoFrame);
  stack_->addWidget(tabs_);
  stack_->addWidget(tile_scroll_);
  setAllViews(false);
}

LabWindow::Page LabWindow::makeReadback() {
  auto* view = new ReadbackView(worker_->frame());
  pictures_.push_back(view);
  return {view, view};
}

LabWindow::Page LabWindow::makeEye() {
  auto* view = new EyeView(worker_->frame());
  pictures_.push_back(view);
  return {view, view};
}

LabWindow::Page LabWindow::makeTrellis() {
  trellis_ = new TrellisView(worker_->frame());
  pictures_.push_back(trellis_);
  auto* page = new QWidget;
  auto* readout = new WrappedLabel(page);
  readout->setAccessibleName(tr("Trellis state"));
  // Two lines kept from the start: a state's readout is longer than the hint and must not move the views.
  readout->setWordWrap(true);
  readout->setMinimumHeight(2 * readout->fontMetrics().lineSpacing());
  readout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  const QString hint = tr("Point at a state, or focus the trellis and use the arrow keys.");
  readout->setText(hint);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(trellis_, 1);
  layout->addWidget(readout);
  connect(trellis_, &TrellisView::currentChanged, readout,
          [readout, hint](const QString& text) { readout->setText(text.isEmpty() ? hint : text); });
  return {page, trellis_};
}

LabWindow::Page LabWindow::makeSpectrum() {
  auto* view = new ResponseView(worker_->frame());
  pictures_.push_back(view);
  auto* page = new QWidget;
  auto* decibels = new QCheckBox(tr("in d&B"), page);
  decibels->setAccessibleName(tr("Spectrum in dB"));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view, 1);
  layout->addWidget(decibels);
  connect(decibels, &QCheckBox::toggled, view, &ResponseView::setDecibels);
  return {page, view};
}

LabWindow::Page LabWindow::makeHead() {
  auto* view = new HeadView(worker_->frame());
  pictures_.push_back(view);
  auto* page = new QWidget;
  // Two pairs a line: the page also stands in a narrow tile with every view at once.
  auto* row = new QGridLayout;
  addHeadRow(page, row, 2, QString(), true);
  row->setColumnStretch(4, 1);
  // Panels the place cannot hold side by side stand under each other, reached by scrolling.
  auto* panels = new QScrollArea(page);
  panels->setWidget(view);
  panels->setWidgetResizable(true);
  panels->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  panels->setFrameShape(QFrame::NoFrame);
  panels->setMinimumHeight(view->minimumSizeHint().height());
  panels->setAccessibleName(tr("Head and equalizer panels"));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(row);
  layout->addWidget(panels, 1);
  return {page, panels};
}

LabWindow::Page LabWindow::makeExplorer() {
  auto* view = new ExplorerView(worker_->frame());
  pictures_.push_back(view);
  auto* page = new QWidget;
  auto* row = new QGridLayout;
  addHeadRow(page, row, 3, tr("Explorer "), false);
  row->setColumnStretch(6, 1);
  auto* fom = new QWidget(page);
  auto* readout = new QLabel(view->describeMarked(), fom);
  readout->setAccessibleName(tr("Best target at the density"));
  connect(view, &ExplorerView::describedChanged, readout, &QLabel::setText);
  auto* fom_layout = new QVBoxLayout(fom);
  fom_layout->setContentsMargins(0, 0, 0, 0);
  fom_layout->addWidget(view, 1);
  fom_layout->addWidget(readout);
  auto* ber = new DensityBerPanel(worker_->frame(), page);
  pictures_.push_back(ber->view());
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(row);
  auto* modes = new ExplorerModes(fom, view, ber, ber->view(), page);
  layout->addWidget(modes, 1);
  return {page, modes};
}

LabWindow::Page LabWindow::makeBer() {
  ber_ = new BerPanel;
  return {ber_, ber_};
}

void LabWindow::setAllViews(bool all) {
  while (tabs_->count() > 0) tabs_->removeTab(0);
  if (all) {
    for (const View& view : views_) {
      if (view.tile.isNull()) continue;
      tile_grid_->addWidget(view.page, view.tile.y(), view.tile.x(), view.tile.height(), view.tile.width());
      view.page->show();
    }
    stack_->setCurrentWidget(tile_scroll_);
  } else {
    int digit = 1;
    for (const View& view : views_)
      tabs_->addTab(view.page, QStringLiteral("%1 %2").arg(digit++).arg(view.title));
    stack_->setCurrentWidget(tabs_);
  }
  if (all_views_ != nullptr && all_views_->isChecked() != all) all_views_->setChecked(all);
}

void LabWindow::showView(int index) {
  const View& view = views_[static_cast<std::size_t>(index)];
  if (view.tile.isNull()) setAllViews(false);  // a view in a tab only brings the tabs back
  if (stack_->currentWidget() == tabs_) tabs_->setCurrentWidget(view.page);
  view.focus->setFocus(Qt::ShortcutFocusReason);
}

void LabWindow::setRun(int run) {
  lab::LabSettings wish = wish_;
  wish.run = std::max(run, 1);
  choose(wish);
}

void LabWindow::choose(const lab::LabSettings& wish) {
  wish_ = wish;
  lab::LabSettings runs = wish;
  if (lab::PrecoderRefusal(wish.target, wish.precoder)) runs.precoder = lab::Precoder::kOff;
  if (!ThresholdFits(runs.target, runs.precoder)) runs.detector = lab::DetectorKind::kViterbi;
  if (!(runs == worker_->requested())) worker_->request(runs);
  showSettings(runs);
}

// A new frame reaches the views one repaint per turn of the event loop, so a key or a click waits for one
// view's paint at most, never for all of them; each view shows one whole frame at any time. A frame arriving
// while the views take the one before starts again from the first view.
void LabWindow::onFrame() {
  showSimulatedTarget();
  next_picture_ = 0;
  if (!handing_) handNextViews();
}

void LabWindow::handNextViews() {
  handing_ = false;
  while (next_picture_ < pictures_.size()) {
    PictureView* view = pictures_[next_picture_++];
    if (!view->setFrame(worker_->frame()) || !view->isVisible()) continue;
    view->repaint();
    if (next_picture_ < pictures_.size()) {
      handing_ = true;
      emit viewsLeft();
      return;
    }
  }
  emit framesShown();
}

}  // namespace vorlund::labwindow
