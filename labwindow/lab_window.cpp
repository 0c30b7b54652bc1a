#include "labwindow/lab_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <initializer_list>

#include "labengine/errors.h"
#include "labengine/model/noise.h"
#include "labengine/model/snr.h"
#include "labengine/model/sources.h"
#include "labengine/physical/channel.h"
#include "labwindow/ber_panel.h"
#include "labwindow/density_ber_panel.h"
#include "labwindow/explorer_view.h"
#include "labwindow/eye_view.h"
#include "labwindow/head_view.h"
#include "labwindow/lab_worker.h"
#include "labwindow/plot_frame.h"
#include "labwindow/readback_view.h"
#include "labwindow/response_view.h"
#include "labwindow/title_lines.h"
#include "labwindow/trellis_view.h"

namespace vorlund::labwindow {
namespace {

bool ThresholdFits(const lab::Target& target, lab::Precoder precoder) {
  return !lab::VariantRefusal(target, {lab::DetectorKind::kThreshold, precoder});
}

QString TargetItemText(const lab::Target& target) {
  return QStringLiteral("%1  [%2]")
      .arg(QString::fromStdString(target.name), QString::fromStdString(lab::FormatCoefficients(target)));
}

// A spin box that says when the typed number lies outside its range, where a plain one keeps the old value
// without a word. The text stays as typed until the box loses focus.
class BoundedSpinBox : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;
  std::function<void(bool outside)> on_checked;

 protected:
  QValidator::State validate(QString& text, int& pos) const override {
    QString digits = text;
    digits.remove(suffix()).remove(prefix());
    bool number = false;
    const int value = locale().toInt(digits.trimmed(), &number);
    const bool outside = number && (value < minimum() || value > maximum());
    if (on_checked) on_checked(outside);
    return outside ? QValidator::Intermediate : QSpinBox::validate(text, pos);
  }
};

// Wraps in the room it has and asks for no height-for-width, which would make the tiles of every view at
// once ask for their preferred heights and scroll where they fit.
class WrappedLine : public QLabel {
 public:
  using QLabel::QLabel;
  bool hasHeightForWidth() const override { return false; }
};

// Text that may come and go without moving the rows under it: it keeps room for `lines` lines.
QLabel* MessageLabel(QWidget* parent, const QString& name, int lines) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  label->setAccessibleName(name);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setMinimumHeight(lines * label->fontMetrics().lineSpacing());
  QPalette warning = label->palette();
  warning.setColor(QPalette::WindowText, colours::kWrong);
  label->setPalette(warning);
  return label;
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

QWidget* LabWindow::buildControls() {
  auto* panel = new QWidget;
  auto* form = new QFormLayout(panel);
  addTargetRows(panel, form);
  addNoiseRows(panel, form);
  addBlockRows(panel, form);
  all_views_ = new QCheckBox(tr("&All views at once"), panel);
  all_views_->setAccessibleName(tr("Show all views at once"));
  form->addRow(all_views_);
  auto* hint = new QLabel(tr("Alt+1 … Alt+%1 show the views.").arg(views_.size()), panel);
  hint->setWordWrap(true);
  form->addRow(hint);
  connectControls();

  auto* scroll = new QScrollArea;
  scroll->setWidget(panel);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setMinimumWidth(panel->sizeHint().width() + 24);
  scroll->setMaximumWidth(panel->sizeHint().width() + 24);
  scroll->setFrameShape(QFrame::NoFrame);
  return scroll;
}

void LabWindow::addTargetRows(QWidget* panel, QFormLayout* form) {
  channel_ = new QComboBox(panel);
  channel_->addItem(tr("Ideal"), static_cast<int>(lab::LabChannel::kIdeal));
  channel_->addItem(tr("Lorentzian head"), static_cast<int>(lab::LabChannel::kLorentzian));
  channel_->setAccessibleName(tr("Channel"));
  channel_->setToolTip(
      tr("Ideal: the target's samples with white noise. Lorentzian head: the head view's density, jitter, "
         "equalizer and target, with the SNR as head SNR Et/N0"));
  channel_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  channel_->setMinimumContentsLength(12);
  auto* channel_label = new QLabel(tr("C&hannel"), panel);
  channel_label->setBuddy(channel_);
  form->addRow(channel_label, channel_);
  target_ = new QComboBox(panel);
  for (const lab::Target& target : lab::BuiltInTargets())
    target_->addItem(TargetItemText(target), QString::fromStdString(lab::FormatCoefficients(target)));
  target_->addItem(tr("Custom list"));
  target_->setAccessibleName(tr("Target"));
  target_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  target_->setMinimumContentsLength(12);
  custom_ = new QLineEdit(panel);
  custom_->setPlaceholderText(tr("for example 1,2,0,-2,-1"));
  custom_->setAccessibleName(tr("Custom target coefficients"));
  custom_->setEnabled(false);
  target_message_ = MessageLabel(panel, tr("Target message"), 2);
  precoder_ = new QComboBox(panel);
  precoder_->addItem(tr("None"), static_cast<int>(lab::Precoder::kOff));
  precoder_->addItem(tr("NRZI 1/(1 ⊕ D)"), static_cast<int>(lab::Precoder::kNrzi));
  precoder_->addItem(tr("Target's 1/(h(D) mod 2)"), static_cast<int>(lab::Precoder::kTarget));
  precoder_->setAccessibleName(tr("Precoder"));

  auto* target_label = new QLabel(tr("&Target"), panel);
  target_label->setBuddy(target_);
  form->addRow(target_label, target_);
  auto* custom_label = new QLabel(tr("C&ustom"), panel);
  custom_label->setBuddy(custom_);
  form->addRow(custom_label, custom_);
  form->addRow(target_message_);
  auto* precoder_label = new QLabel(tr("&Precoder"), panel);
  precoder_label->setBuddy(precoder_);
  form->addRow(precoder_label, precoder_);
}

void LabWindow::addNoiseRows(QWidget* panel, QFormLayout* form) {
  snr_slider_ = new QSlider(Qt::Horizontal, panel);
  snr_slider_->setRange(kSnrTenthsMin, kSnrTenthsMax);
  snr_slider_->setSingleStep(1);
  snr_slider_->setPageStep(10);
  snr_slider_->setAccessibleName(tr("SNR slider"));
  snr_box_ = new QDoubleSpinBox(panel);
  snr_box_->setRange(kSnrTenthsMin / 10.0, kSnrTenthsMax / 10.0);
  snr_box_->setDecimals(1);
  snr_box_->setSingleStep(0.1);
  snr_box_->setSuffix(tr(" dB"));
  snr_box_->setAccessibleName(tr("SNR"));
  snr_definition_ = new QComboBox(panel);
  for (const lab::SnrDefinition definition : lab::kSnrDefinitions)
    snr_definition_->addItem(QString::fromUtf8(lab::SnrDefinitionName(definition)),
                             static_cast<int>(definition));
  snr_definition_->setAccessibleName(tr("SNR definition"));
  // σ and its definition are set later and run longer than the column is wide: they wrap in two lines.
  sigma_ = new WrappedLine(panel);
  sigma_->setWordWrap(true);
  sigma_->setMinimumHeight(2 * sigma_->fontMetrics().lineSpacing());
  sigma_->setAccessibleName(tr("Noise standard deviation"));
  detector_ = new QComboBox(panel);
  detector_->addItem(tr("Threshold"), static_cast<int>(lab::DetectorKind::kThreshold));
  detector_->addItem(tr("Viterbi"), static_cast<int>(lab::DetectorKind::kViterbi));
  detector_->setAccessibleName(tr("Detector"));

  auto* snr_row = new QHBoxLayout;
  snr_row->addWidget(snr_slider_, 1);
  snr_row->addWidget(snr_box_);
  auto* snr_label = new QLabel(tr("&SNR"), panel);
  snr_label->setBuddy(snr_slider_);
  form->addRow(snr_label, snr_row);
  auto* definition_label = new QLabel(tr("SNR &means"), panel);
  definition_label->setBuddy(snr_definition_);
  form->addRow(definition_label, snr_definition_);
  form->addRow(QString(), sigma_);
  auto* detector_label = new QLabel(tr("&Detector"), panel);
  detector_label->setBuddy(detector_);
  form->addRow(detector_label, detector_);
}

void LabWindow::addBlockRows(QWidget* panel, QFormLayout* form) {
  seed_ = new QSpinBox(panel);
  seed_->setRange(0, INT_MAX);
  seed_->setAccessibleName(tr("Seed"));
  auto* block_bits = new BoundedSpinBox(panel);
  block_bits->setRange(lab::kMinBlockBits, lab::kMaxTrellisBits);
  block_bits->setSuffix(tr(" bits"));
  block_bits->setAccessibleName(tr("Block length"));
  // "100" passes through "10" on its way: only the finished number counts.
  block_bits->setKeyboardTracking(false);
  block_message_ = MessageLabel(panel, tr("Block length message"), 1);
  // The box checks its text again when it loses focus, which can happen while the window is torn down:
  // the message is reached through a guard, never through the window.
  block_bits->on_checked = [message = QPointer<QLabel>(block_message_)](bool outside) {
    if (!message) return;
    message->setText(
        outside ? tr("A block holds %1 to %2 bits.").arg(lab::kMinBlockBits).arg(lab::kMaxTrellisBits)
                : QString());
  };
  block_bits_ = block_bits;
  run_label_ = new QLabel(panel);
  run_label_->setObjectName(QStringLiteral("runLabel"));
  run_label_->setWordWrap(true);
  run_label_->setMinimumHeight(2 * run_label_->fontMetrics().lineSpacing());
  run_label_->setAccessibleName(tr("Run"));

  auto* seed_label = new QLabel(tr("S&eed"), panel);
  seed_label->setBuddy(seed_);
  form->addRow(seed_label, seed_);
  auto* block_label = new QLabel(tr("&Block length"), panel);
  block_label->setBuddy(block_bits_);
  form->addRow(block_label, block_bits_);
  form->addRow(block_message_);
  form->addRow(run_label_);
}

void LabWindow::connectControls() {
  const auto change = [this](auto edit) {
    return [this, edit](auto value) {
      lab::LabSettings wish = wish_;
      edit(wish, value);
      choose(wish);
    };
  };
  connect(channel_, &QComboBox::currentIndexChanged, this, change([this](lab::LabSettings& s, int) {
            s.channel = static_cast<lab::LabChannel>(channel_->currentData().toInt());
          }));
  connect(target_, &QComboBox::currentIndexChanged, this, &LabWindow::onTargetChosen);
  connect(custom_, &QLineEdit::editingFinished, this, &LabWindow::onCustomTarget);
  connect(precoder_, &QComboBox::currentIndexChanged, this, change([this](lab::LabSettings& s, int) {
            s.precoder = static_cast<lab::Precoder>(precoder_->currentData().toInt());
          }));
  connect(snr_definition_, &QComboBox::currentIndexChanged, this, change([this](lab::LabSettings& s, int) {
            s.snr_definition = static_cast<lab::SnrDefinition>(snr_definition_->currentData().toInt());
          }));
  connect(snr_slider_, &QSlider::valueChanged, this,
          change([](lab::LabSettings& s, int tenths) { s.snr_db = tenths / 10.0; }));
  connect(snr_box_, &QDoubleSpinBox::valueChanged, this, change([](lab::LabSettings& s, double db) {
            s.snr_db = static_cast<double>(std::lround(db * 10.0)) / 10.0;
          }));
  connect(detector_, &QComboBox::currentIndexChanged, this, change([this](lab::LabSettings& s, int) {
            s.detector = static_cast<lab::DetectorKind>(detector_->currentData().toInt());
          }));
  connect(seed_, &QSpinBox::valueChanged, this,
          change([](lab::LabSettings& s, int seed) { s.seed = static_cast<std::uint64_t>(seed); }));
  connect(block_bits_, &QSpinBox::valueChanged, this,
          change([](lab::LabSettings& s, int bits) { s.block_bits = bits; }));
  connect(all_views_, &QCheckBox::toggled, this, &LabWindow::setAllViews);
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
  auto* readout = new WrappedLine(page);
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

// The head's channel and equalizer: a row of density, jitter and taps (and the target, where `target`
// names it), each box kept in step with the settings by showSettings. The accessible names start with
// `prefix`, as the same row stands on more than one page.
void LabWindow::addHeadRow(QWidget* page, QGridLayout* row, int per_line, const QString& prefix,
                           bool with_target) {
  auto* density = new QDoubleSpinBox(page);
  density->setRange(lab::kLabMinDensity, lab::kLabMaxDensity);
  density->setSingleStep(lab::kLabDensityStep);
  density->setDecimals(2);
  density->setAccessibleName(prefix + tr("Density"));
  density->setToolTip(tr("PW50 / T, the head's pulse width at half height in bit periods"));
  auto* jitter = new QDoubleSpinBox(page);
  jitter->setRange(0.0, lab::kMaxJitter);
  jitter->setSingleStep(0.01);
  jitter->setDecimals(2);
  jitter->setAccessibleName(prefix + tr("Jitter"));
  jitter->setToolTip(tr("σj / T, the standard deviation of each transition's position"));
  auto* taps = new QSpinBox(page);
  taps->setRange(3, 63);
  taps->setAccessibleName(prefix + tr("Equalizer taps"));
  QDoubleSpinBox* lms_step = nullptr;
  if (with_target) {
    lms_step = new QDoubleSpinBox(page);
    lms_step->setRange(lab::kMinLmsStep, lab::kMaxLmsStep);
    lms_step->setDecimals(4);
    lms_step->setStepType(QAbstractSpinBox::AdaptiveDecimalStepType);
    lms_step->setAccessibleName(prefix + tr("LMS step"));
    lms_step->setToolTip(
        tr("μ of the LMS learning curve; near the bound 2 / (L·E[r²]) and past it the LMS "
           "diverges"));
  }
  for (QAbstractSpinBox* box : std::initializer_list<QAbstractSpinBox*>{density, jitter, taps, lms_step})
    if (box != nullptr) box->setKeyboardTracking(false);
  head_rows_.push_back({density, jitter, taps, lms_step});

  int placed = 0;
  const auto add = [page, row, per_line, &placed](const QString& caption, QWidget* field) {
    auto* label = new QLabel(caption, page);
    label->setBuddy(field);
    row->addWidget(label, placed / per_line, 2 * (placed % per_line), Qt::AlignRight);
    row->addWidget(field, placed / per_line, 2 * (placed % per_line) + 1);
    ++placed;
  };
  add(tr("Densit&y"), density);
  add(tr("&Jitter"), jitter);
  add(tr("Ta&ps"), taps);
  const auto change = [this](auto edit) {
    return [this, edit](auto value) {
      lab::LabSettings wish = wish_;
      edit(wish, value);
      choose(wish);
    };
  };
  connect(density, &QDoubleSpinBox::valueChanged, this,
          change([](lab::LabSettings& s, double v) { s.density = v; }));
  connect(jitter, &QDoubleSpinBox::valueChanged, this,
          change([](lab::LabSettings& s, double v) { s.jitter = v; }));
  connect(taps, &QSpinBox::valueChanged, this,
          change([](lab::LabSettings& s, int v) { s.equalizer_taps = v; }));
  if (!with_target) return;
  auto* target = new QComboBox(page);
  for (const char* name : lab::kHeadTargets)
    target->addItem(
        QString::fromLatin1(name).toUpper().replace(QStringLiteral("GPR"), QStringLiteral("GPR ")),
        QString::fromLatin1(name));
  target->setAccessibleName(prefix + tr("Equalizer target"));
  target->setToolTip(tr("A fixed target, or GPR n: n coefficients the design chooses (g0 = 1)"));
  target->setCurrentIndex(
      std::max(0, target->findData(QString::fromStdString(worker_->requested().head_target))));
  add(tr("Tar&get"), target);
  add(tr("&LMS μ"), lms_step);
  connect(lms_step, &QDoubleSpinBox::valueChanged, this,
          change([](lab::LabSettings& s, double v) { s.lms_step = v; }));
  connect(target, &QComboBox::currentIndexChanged, this, change([target](lab::LabSettings& s, int) {
            s.head_target = target->currentData().toString().toStdString();
          }));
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

void LabWindow::onTargetChosen(int index) {
  const bool custom = index == target_->count() - 1;
  custom_->setEnabled(custom);
  if (custom) {
    if (custom_->text().trimmed().isEmpty()) {
      target_message_->setText(tr("Type the coefficients h0, h1, … separated by commas."));
      custom_->setFocus(Qt::OtherFocusReason);
    } else {
      onCustomTarget();
    }
    return;
  }
  target_message_->clear();
  lab::LabSettings wish = wish_;
  wish.target = lab::BuiltInTargets()[static_cast<std::size_t>(index)];
  choose(wish);
}

void LabWindow::onCustomTarget() {
  if (!custom_->isEnabled()) return;
  try {
    lab::Target target = lab::ParseTarget(custom_->text().toStdString());
    target_message_->clear();
    lab::LabSettings wish = wish_;
    wish.target = std::move(target);
    choose(wish);
  } catch (const lab::InputError& error) {
    // The lab keeps the target it has; the message says why the list was refused.
    target_message_->setText(QString::fromStdString(error.what()));
  }
}

void LabWindow::choose(const lab::LabSettings& wish) {
  wish_ = wish;
  lab::LabSettings runs = wish;
  if (lab::PrecoderRefusal(wish.target, wish.precoder)) runs.precoder = lab::Precoder::kOff;
  if (!ThresholdFits(runs.target, runs.precoder)) runs.detector = lab::DetectorKind::kViterbi;
  if (!(runs == worker_->requested())) worker_->request(runs);
  showSettings(runs);
}

// Every control shows the settings in force, without feeding back into choose().
void LabWindow::showSettings(const lab::LabSettings& settings) {
  const QSignalBlocker b0(channel_), b1(target_), b2(precoder_), b3(snr_slider_), b4(snr_box_), b5(detector_),
      b6(seed_), b7(block_bits_), b8(snr_definition_);
  const bool head = settings.channel == lab::LabChannel::kLorentzian;
  channel_->setCurrentIndex(channel_->findData(static_cast<int>(settings.channel)));
  // On the head's channel the equalizer's design sets the target, its precoder and the detector.
  for (QWidget* control : std::initializer_list<QWidget*>{target_, precoder_, snr_definition_, detector_})
    control->setEnabled(!head);
  const std::vector<lab::Target> builtins = lab::BuiltInTargets();
  const auto builtin = std::find(builtins.begin(), builtins.end(), settings.target);
  const int custom = target_->count() - 1;
  if (builtin != builtins.end()) {
    target_->setCurrentIndex(static_cast<int>(builtin - builtins.begin()));
    target_->setItemText(custom, tr("Custom list"));
  } else {
    target_->setItemText(
        custom, tr("Custom  [%1]").arg(QString::fromStdString(lab::FormatCoefficients(settings.target))));
    target_->setCurrentIndex(custom);
  }
  custom_->setEnabled(!head && target_->currentIndex() == custom);
  auto* precoders = qobject_cast<QStandardItemModel*>(precoder_->model());
  for (int i = 0; i < precoder_->count(); ++i) {
    const lab::Refusal refusal =
        lab::PrecoderRefusal(settings.target, static_cast<lab::Precoder>(precoder_->itemData(i).toInt()));
    precoders->item(i)->setEnabled(!refusal);
    precoders->item(i)->setToolTip(refusal ? QString::fromStdString(*refusal) : QString());
  }
  precoder_->setCurrentIndex(precoder_->findData(static_cast<int>(settings.precoder)));
  snr_definition_->setCurrentIndex(snr_definition_->findData(static_cast<int>(settings.snr_definition)));
  const int tenths = static_cast<int>(std::lround(settings.snr_db * 10.0));
  snr_slider_->setValue(tenths);
  snr_box_->setValue(tenths / 10.0);
  if (head)
    sigma_->setText(tr("σ = %1 per head sample; SNR %2")
                        .arg(lab::ChannelSigma(settings.snr_db, settings.density), 0, 'f', 4)
                        .arg(QString::fromUtf8(lab::kHeadSnrFormula)));
  else
    sigma_->setText(
        tr("σ = %1 per sample; SNR %2")
            .arg(lab::SigmaFromSnr(settings.snr_db, settings.snr_definition, settings.target), 0, 'f', 4)
            .arg(QString::fromUtf8(lab::SnrDefinitionFormula(settings.snr_definition))));
  auto* items = qobject_cast<QStandardItemModel*>(detector_->model());
  const bool threshold_fits = ThresholdFits(settings.target, settings.precoder);
  items->item(0)->setEnabled(threshold_fits);
  const lab::Refusal slicer =
      lab::VariantRefusal(settings.target, {lab::DetectorKind::kThreshold, settings.precoder});
  items->item(0)->setToolTip(slicer ? QString::fromStdString(*slicer) : QString());
  detector_->setCurrentIndex(!head && settings.detector == lab::DetectorKind::kThreshold ? 0 : 1);
  seed_->setValue(static_cast<int>(settings.seed));
  block_bits_->setValue(settings.block_bits);
  for (const HeadRow& row : head_rows_) {
    const QSignalBlocker d(row.density), j(row.jitter), t(row.taps), m(row.lms_step);
    row.density->setValue(settings.density);
    row.jitter->setValue(settings.jitter);
    row.taps->setValue(settings.equalizer_taps);
    if (row.lms_step != nullptr) row.lms_step->setValue(settings.lms_step);
  }
  run_label_->setText(settings.block_bits > lab::kWindowRunBits
                          ? tr("Block: the bits of the main window's run %1, continued by run %2")
                                .arg(settings.run)
                                .arg(settings.run + 1)
                          : tr("Block: the bits of the main window's run %1").arg(settings.run));
  ber_->setLabTarget(settings.target, settings.seed, settings.snr_definition);
  showSimulatedTarget();
}

// On the head's channel the Target box names the designed target, once the worker has designed it.
void LabWindow::showSimulatedTarget() {
  const lab::LabSettings& wanted = worker_->requested();
  if (wanted.channel != lab::LabChannel::kLorentzian) return;
  const QSignalBlocker blocker(target_);
  const lab::LabPictures& shown = *worker_->frame().pictures;
  const QString name = QString::fromStdString(wanted.head_target)
                           .toUpper()
                           .replace(QStringLiteral("GPR"), QStringLiteral("GPR "));
  const bool designed = shown.chain && !lab::HeadChanged(shown.settings, wanted);
  target_->setItemText(target_->count() - 1,
                       designed
                           ? tr("%1 designed  [%2]").arg(name, CoefficientsText(shown.target().coefficients))
                           : tr("%1, being designed").arg(name));
  target_->setCurrentIndex(target_->count() - 1);
  if (designed) {
    const QSignalBlocker precoder_blocker(precoder_);
    precoder_->setCurrentIndex(precoder_->findData(static_cast<int>(shown.chain->variant().precoder)));
  }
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
