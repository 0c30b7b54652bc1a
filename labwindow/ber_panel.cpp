/*
 * Runs BER sweeps from a form and shows their points as they arrive. startSweep turns the controls
 * into one set of parameters per target, builds `chart_` with an empty series for each target and
 * variant, and hands the sweeps to the runner. onPoint then files each point under its sweep
 * number and variant, so the series must stand in the order of the sweeps. `chart_` feeds the
 * picture exports, while `results_` gathers finished sweeps for the CSV. updateButtons works out
 * what is enabled from the runner, the chart and the chosen targets, and is called again when
 * these change.
 */
#include "labwindow/ber_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "labengine/detect/theory.h"
#include "labengine/errors.h"
#include "labengine/model/grid.h"
#include "labwindow/ber_export.h"
#include "labwindow/ber_painting.h"
#include "labwindow/sweep_runner.h"
#include "labwindow/wrapped_label.h"

namespace vorlund::labwindow {
namespace {

// An empty refusal means the engine accepts this detector and precoder on the target.
bool Runs(const lab::Target& target, const lab::Variant& variant) {
  return !lab::VariantRefusal(target, variant);
}

}  // namespace

BerPlot::BerPlot(const BerChart& chart, QWidget* parent) : QWidget(parent), chart_(chart) {
  setAccessibleName(tr("BER curve"));
  setAccessibleDescription(tr("Bit error rate against SNR with confidence bars and closed-form curves"));
}

// Repaints the whole widget in its own palette and font; the panel asks for this with update()
// after it has changed the chart.
void BerPlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintBerChart(painter, QRectF(rect()), chart_, palette());
}

// The controls are created in the initialiser list, so the build functions only set them up and
// place them, in whatever order the layout needs.
BerPanel::BerPanel(QWidget* parent)
    : QWidget(parent),
      lab_target_box_(new QCheckBox(this)),
      snr_from_(new QDoubleSpinBox(this)),
      snr_to_(new QDoubleSpinBox(this)),
      snr_step_(new QDoubleSpinBox(this)),
      min_errors_(new QSpinBox(this)),
      min_events_(new QSpinBox(this)),
      max_bits_(new QComboBox(this)),
      start_(new QPushButton(tr("Sta&rt sweep"), this)),
      cancel_(new QPushButton(tr("Cance&l"), this)),
      export_csv_(new QPushButton(tr("Export CS&V…"), this)),
      export_png_(new QPushButton(tr("Export P&NG…"), this)),
      export_svg_(new QPushButton(tr("Export SV&G…"), this)),
      progress_(new QProgressBar(this)),
      status_(new WrappedLabel(this)),
      plot_(new BerPlot(chart_, this)),
      runner_(new SweepRunner(this)) {
  setAccessibleName(tr("BER curve panel"));
  auto* settings = new QWidget(this);
  auto* columns = new QGridLayout(settings);
  columns->setContentsMargins(0, 0, 0, 0);
  // Two columns, the sweep's progress and status under both: the panel shares the height with two rows of
  // views when every view is shown, and the width with the lab's controls in tabs.
  auto* choices = new QVBoxLayout;
  choices->addWidget(buildTargets());
  choices->addWidget(buildDetectors());
  choices->addStretch();
  auto* points = new QVBoxLayout;
  points->addWidget(buildPoints());
  points->addLayout(buildRun());
  points->addStretch();
  columns->addLayout(choices, 0, 0);
  columns->addLayout(points, 0, 1);
  columns->addWidget(progress_, 1, 0, 1, 2);
  columns->addWidget(status_, 2, 0, 1, 2);
  settings_ = settings;

  auto* exports = new QHBoxLayout;
  exports->addStretch();
  exports->addWidget(export_csv_);
  exports->addWidget(export_png_);
  exports->addWidget(export_svg_);
  auto* picture = new QVBoxLayout;
  picture->addWidget(plot_, 1);
  picture->addLayout(exports);
  arrangement_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
  // The panel's smallest size is that of its smaller arrangement (see minimumSizeHint), not of the one shown.
  arrangement_->setSizeConstraint(QLayout::SetNoConstraint);
  // No stretch here and 1 for the picture, so spare room goes to the plot rather than the
  // settings.
  arrangement_->addWidget(settings_);
  arrangement_->addLayout(picture, 1);
  // Comes after the build functions, since it walks the `other_targets_` they fill. setLabTarget
  // comes last because it ends in the first updateButtons, which needs the detector boxes as well.
  connectSignals();
  setLabTarget(lab_target_, seed_);
}

// Fills `other_targets_` with a box and its target for each built-in one. They stand two to a row
// under the lab's box: the third, cell 2, lands in row 2, column 0.
QGroupBox* BerPanel::buildTargets() {
  lab_target_box_->setChecked(true);
  lab_target_box_->setEnabled(false);  // the lab's own target is always swept
  lab_target_box_->setAccessibleName(tr("Sweep the lab's target"));
  auto* targets = new QGroupBox(tr("Targets"), this);
  auto* grid = new QGridLayout(targets);
  grid->addWidget(lab_target_box_, 0, 0, 1, 2);
  int cell = 0;
  for (const lab::Target& target : lab::BuiltInTargets()) {
    auto* box = new QCheckBox(tr("also %1").arg(QString::fromStdString(target.name)), targets);
    box->setAccessibleName(tr("Overlay %1").arg(QString::fromStdString(target.name)));
    grid->addWidget(box, 1 + cell / 2, cell % 2);
    ++cell;
    other_targets_.emplace_back(box, target);
  }
  return targets;
}

// Detector by precoder, a box for each of the six variants: two short rows where a list would be six long.
QGroupBox* BerPanel::buildDetectors() {
  auto* variants = new QGroupBox(tr("Detectors by precoder"), this);
  auto* grid = new QGridLayout(variants);
  grid->setHorizontalSpacing(grid->horizontalSpacing() * 2);
  const struct {
    lab::Precoder precoder;
    QString heading;
  } kColumns[] = {{lab::Precoder::kTarget, tr("target's")},
                  {lab::Precoder::kOff, tr("none")},
                  {lab::Precoder::kNrzi, tr("NRZI")}};
  const struct {
    lab::DetectorKind detector;
    QString name;
  } kRows[] = {{lab::DetectorKind::kThreshold, tr("threshold")},
               {lab::DetectorKind::kViterbi, tr("Viterbi")}};
  for (int column = 0; column < static_cast<int>(std::size(kColumns)); ++column)
    grid->addWidget(new QLabel(kColumns[column].heading, variants), 0, column + 1, Qt::AlignHCenter);
  for (int row = 0; row < static_cast<int>(std::size(kRows)); ++row) {
    grid->addWidget(new QLabel(kRows[row].name, variants), row + 1, 0);
    for (int column = 0; column < static_cast<int>(std::size(kColumns)); ++column) {
      const lab::Variant variant{kRows[row].detector, kColumns[column].precoder};
      auto* box = new QCheckBox(variants);
      box->setAccessibleName(tr("Sweep %1").arg(VariantLabel(variant)));
      // Three of the six start ticked: both detectors with the target's precoder, and Viterbi
      // without one.
      box->setChecked(
          variant.precoder == lab::Precoder::kTarget ||
          (variant.detector == lab::DetectorKind::kViterbi && variant.precoder == lab::Precoder::kOff));
      grid->addWidget(box, row + 1, column + 1, Qt::AlignHCenter);
      // Kept row by row, which later sets the order of the variants within a sweep and so of the
      // chart's series.
      variants_.emplace_back(box, variant);
    }
  }
  return variants;
}

QGroupBox* BerPanel::buildPoints() {
  for (QDoubleSpinBox* box : {snr_from_, snr_to_, snr_step_}) {
    box->setDecimals(1);
    box->setSingleStep(0.5);
  }
  // Both ends share one range, so the lower can be set above the upper; sweepParameters refuses
  // that when a sweep is started. The step's own range keeps it above zero.
  snr_from_->setRange(-5.0, 30.0);
  snr_to_->setRange(-5.0, 30.0);
  snr_step_->setRange(0.1, 10.0);
  snr_from_->setValue(6.0);
  snr_to_->setValue(18.0);
  snr_step_->setValue(1.0);
  snr_from_->setAccessibleName(tr("Lowest SNR"));
  snr_to_->setAccessibleName(tr("Highest SNR"));
  snr_step_->setAccessibleName(tr("SNR step"));
  // The range goes first: a QSpinBox starts out at 0 to 99 and would cut a larger default down to
  // that.
  min_errors_->setRange(1, 1'000'000);
  min_errors_->setValue(static_cast<int>(lab::kDefaultMinErrors));
  min_errors_->setAccessibleName(tr("Bit errors per point"));
  min_events_->setRange(1, 1'000'000);
  min_events_->setValue(static_cast<int>(lab::kDefaultMinEvents));
  min_events_->setAccessibleName(tr("Error events per point"));
  min_events_->setToolTip(
      tr("A point also runs until it has seen this many error events (bursts of bit "
         "errors): its confidence interval narrows with events, not single errors"));
  // The number travels as the item's data, which sweepParameters reads back, so the label is for
  // show only. It is 64 bits wide because 1e10 does not fit in 32.
  for (int exponent = 5; exponent <= 10; ++exponent)
    max_bits_->addItem(QStringLiteral("1e%1").arg(exponent),
                       QVariant::fromValue<qulonglong>(static_cast<qulonglong>(std::pow(10.0, exponent))));
  // Index 2 is 1e7, as the list starts at 1e5.
  max_bits_->setCurrentIndex(2);
  max_bits_->setAccessibleName(tr("Most bits per point"));

  auto* limits = new QGroupBox(tr("Points, SNR in dB"), this);
  auto* form = new QFormLayout(limits);
  form->addRow(tr("SNR fro&m"), snr_from_);
  form->addRow(tr("SNR t&o"), snr_to_);
  form->addRow(tr("SNR &step"), snr_step_);
  form->addRow(tr("&Wanted errors"), min_errors_);
  form->addRow(tr("Wanted &events"), min_events_);
  form->addRow(tr("Ma&x bits"), max_bits_);
  return limits;
}

// Returns a layout that has no parent yet; the constructor adopts it with addLayout. The progress
// bar and status are set up here but placed by the constructor, under both columns.
QVBoxLayout* BerPanel::buildRun() {
  start_->setAccessibleName(tr("Start sweep"));
  cancel_->setAccessibleName(tr("Cancel sweep"));
  export_csv_->setAccessibleName(tr("Export results as CSV"));
  export_png_->setAccessibleName(tr("Export picture as PNG"));
  export_svg_->setAccessibleName(tr("Export picture as SVG"));
  // Counted in thousandths, finer than whole per cents: onProgress turns a fraction of 0.4567 into
  // 457.
  progress_->setRange(0, 1000);
  progress_->setValue(0);
  progress_->setTextVisible(true);
  progress_->setAccessibleName(tr("Sweep progress"));
  status_->setAccessibleName(tr("Sweep status"));
  status_->setWordWrap(true);
  // Room for the longest status from the start, so a message never moves what is under it.
  status_->setMinimumHeight(2 * status_->fontMetrics().lineSpacing());
  status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(start_);
  buttons->addWidget(cancel_);
  auto* run = new QVBoxLayout;
  run->addLayout(buttons);
  return run;
}

// Takes the larger of settings and picture in each direction, not their sum. With settings of 300
// by 250 and a picture of 200 by 150 that is 300 by 250 plus the frame: the width stacking needs
// and the height side by side needs.
QSize BerPanel::minimumSizeHint() const {
  const QSize settings = settings_->minimumSizeHint();
  // The export buttons sit under the plot, so their height counts towards the picture, with 6
  // pixels for the gap.
  const QSize picture = plot_->minimumSizeHint() + QSize(0, export_csv_->sizeHint().height() + 6);
  const QMargins margins = arrangement_->contentsMargins();
  // The spacing is added both ways because the arrangement may run in either direction.
  const QSize frame(margins.left() + margins.right() + arrangement_->spacing(),
                    margins.top() + margins.bottom() + arrangement_->spacing());
  // Whichever arrangement is smaller in each direction: side by side is low, stacked is narrow.
  return QSize(std::max(settings.width(), picture.width()), std::max(settings.height(), picture.height())) +
         frame;
}

// Settings beside the plot or above it, whichever leaves the plot more room and fits.
void BerPanel::resizeEvent(QResizeEvent* event) {
  const QSize settings = settings_->minimumSizeHint();
  const QSize plot = plot_->minimumSizeHint();
  // Compares the areas left to the plot. With settings of 300 by 250, a panel of 900 by 500 leaves
  // 300000 beside against 225000 stacked and goes side by side; one of 500 by 900 leaves 180000
  // against 325000 and is stacked. The cast comes before the product so that it is not worked out
  // in int.
  const double side = static_cast<double>(width() - settings.width()) * height();
  const double stacked = static_cast<double>(width()) * (height() - settings.height());
  const bool side_fits = width() - settings.width() >= plot.width();
  const bool stacked_fits = height() - settings.height() >= plot.height() + export_csv_->sizeHint().height();
  // Area decides only when both fit, and a tie goes to side by side. If neither fits, the settings
  // go on top.
  const bool beside = side_fits && (!stacked_fits || side >= stacked);
  const auto direction = beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
  if (arrangement_->direction() != direction) arrangement_->setDirection(direction);
  QWidget::resizeEvent(event);
}

void BerPanel::connectSignals() {
  connect(start_, &QPushButton::clicked, this, &BerPanel::startSweep);
  connect(cancel_, &QPushButton::clicked, this, &BerPanel::cancelSweep);
  connect(runner_, &SweepRunner::pointFinished, this, &BerPanel::onPoint);
  connect(runner_, &SweepRunner::progress, this, &BerPanel::onProgress);
  // The CSV is written from what is gathered here; a point drawn through onPoint does not reach it
  // by itself.
  connect(runner_, &SweepRunner::sweepDone, this,
          [this](int, const lab::SweepResult& result) { results_.push_back(result); });
  connect(runner_, &SweepRunner::finished, this, &BerPanel::onFinished);
  connect(export_csv_, &QPushButton::clicked, this,
          [this] { exportWithDialog(tr("CSV files (*.csv)"), QStringLiteral("csv"), &BerPanel::exportCsv); });
  connect(export_png_, &QPushButton::clicked, this, [this] {
    exportWithDialog(tr("PNG images (*.png)"), QStringLiteral("png"), &BerPanel::exportPng);
  });
  connect(export_svg_, &QPushButton::clicked, this, [this] {
    exportWithDialog(tr("SVG images (*.svg)"), QStringLiteral("svg"), &BerPanel::exportSvg);
  });
  // A target's box changes which detectors can run, so the buttons are worked out anew. The
  // detector boxes are not connected, as ticking one changes nothing that updateButtons reads.
  for (const auto& [box, target] : other_targets_)
    connect(box, &QCheckBox::toggled, this, &BerPanel::updateButtons);
  // The two ends set the empty chart's axis; the step does not, so it is left out.
  for (QDoubleSpinBox* box : {snr_from_, snr_to_})
    connect(box, &QDoubleSpinBox::valueChanged, this, &BerPanel::updateButtons);
}

// Takes effect with the next sweep: one under way has its own parameters, which startSweep moved
// into the runner. The buttons follow because the target decides which detectors are on offer.
void BerPanel::setLabTarget(const lab::Target& target, std::uint64_t seed, lab::SnrDefinition definition) {
  lab_target_ = target;
  seed_ = seed;
  snr_definition_ = definition;
  chart_.snr_definition = definition;
  lab_target_box_->setText(tr("the lab's target, %1").arg(QString::fromStdString(target.name)));
  updateButtons();
}

// The lab's target comes first, so the list is never empty. A ticked built-in equal to it is
// dropped, or the same target would be swept twice.
std::vector<lab::Target> BerPanel::chosenTargets() const {
  std::vector<lab::Target> targets{lab_target_};
  for (const auto& [box, target] : other_targets_)
    if (box->isChecked() && std::find(targets.begin(), targets.end(), target) == targets.end())
      targets.push_back(target);
  return targets;
}

bool BerPanel::running() const {
  return runner_->running();
}

// Gives one entry for each chosen target that can run at least one ticked detector. An empty list
// means there is nothing to start and `why` says the reason; a filled list with a reason means
// some detectors were left out. `why` is not touched when there is nothing to say, so the caller
// passes an empty string. Either pointer may be null.
std::vector<lab::SweepParameters> BerPanel::sweepParameters(QString* why, QStringList* left_out) const {
  std::vector<lab::SweepParameters> sweeps;
  const auto say = [why](const QString& reason) {
    if (why != nullptr) *why = reason;
  };
  // Equal ends pass. On this early return `left_out` is not written.
  if (snr_to_->value() < snr_from_->value()) {
    say(tr("The highest SNR is below the lowest."));
    return sweeps;
  }
  const std::vector<double> snrs =
      lab::GridValues({.start = snr_from_->value(), .step = snr_step_->value(), .stop = snr_to_->value()});

  const std::vector<lab::Target> targets = chosenTargets();
  QStringList skipped;          // "EPR4 threshold, no precoder", ...
  QStringList skipped_targets;  // each target something was left out on, once
  for (const lab::Target& target : targets) {
    const QString name = QString::fromStdString(target.name);
    lab::SweepParameters parameters;
    parameters.target = target;
    parameters.snr_db = snrs;
    parameters.snr_definition = snr_definition_;
    // Cleared so that only ticked boxes count, whatever a fresh SweepParameters holds.
    parameters.variants.clear();
    for (const auto& [box, variant] : variants_) {
      // Goes by the tick, not by whether the box is enabled: a greyed box keeps its tick, and its
      // variant is then listed as skipped for each target.
      if (!box->isChecked()) continue;
      if (Runs(target, variant)) {
        parameters.variants.push_back(variant);
        continue;
      }
      skipped << tr("%1 %2").arg(name, VariantLabel(variant));
      if (!skipped_targets.contains(name)) skipped_targets << name;
    }
    // A target with nothing to run gets no sweep, so positions in `sweeps` can differ from those
    // in `targets`.
    if (parameters.variants.empty()) continue;
    parameters.seed = seed_;
    parameters.min_errors = static_cast<std::uint64_t>(min_errors_->value());
    parameters.min_events = static_cast<std::uint64_t>(min_events_->value());
    parameters.max_bits = max_bits_->currentData().value<qulonglong>();
    sweeps.push_back(parameters);
  }
  // Also reached when no detector is ticked at all.
  if (sweeps.empty())
    say(tr("No detector chosen fits the chosen targets."));
  else if (!skipped.isEmpty())
    say(tr("Some chosen detectors do not fit %1 and are left out there.")
            .arg(skipped_targets.join(QStringLiteral(", "))));
  if (left_out != nullptr) *left_out = skipped;
  return sweeps;
}

void BerPanel::startSweep() {
  if (runner_->running()) return;
  QString why;
  QStringList left_out;
  std::vector<lab::SweepParameters> sweeps = sweepParameters(&why, &left_out);
  // Set before the check for an empty list, since this is how a refusal reaches the user.
  status_->setText(why);
  // The status names the targets; which detectors were left out on each is one pointer away.
  status_->setToolTip(left_out.join(QLatin1Char('\n')));
  if (sweeps.empty()) return;

  // Replaced only once there is something to run, so a refused start leaves the last picture
  // standing.
  chart_ = BerChart{};
  chart_.snr_definition = snr_definition_;
  // The axis spans the range asked for, whether or not the step lands on its upper end.
  chart_.snr_min = snr_from_->value();
  // At least 0.1 dB wide, so the axis has a length when both ends are equal: 6.0 to 6.0 is shown
  // as 6.0 to 6.1.
  chart_.snr_max = std::max(snr_to_->value(), chart_.snr_min + 0.1);
  std::vector<lab::Target> targets;
  std::vector<lab::Variant> all_variants;
  for (std::size_t t = 0; t < sweeps.size(); ++t) {
    // The panel's sweeps run on the ideal channel, whose targets are fixed.
    targets.push_back(sweeps[t].target.fixed());
    for (const lab::Variant& variant : sweeps[t].variants) {
      // `t` is the sweep's place in the list given to the runner, and onPoint matches the runner's
      // sweep number against it. The series starts without points.
      chart_.series.push_back(BerSeries{targets.back(), t, variant, {}});
      // Each variant is gathered once, in order of first appearance, however many targets run it.
      if (std::find(all_variants.begin(), all_variants.end(), variant) == all_variants.end())
        all_variants.push_back(variant);
    }
  }
  AddTheory(chart_, targets, all_variants);
  // Prepended after AddTheory has run, so that the note on the bars stands first.
  chart_.notes.prepend(tr("Bars: 95 % Clopper-Pearson intervals on effective counts, errors weighted by the "
                          "sizes of the events they came in (%1).")
                           .arg(QString::fromLatin1(lab::kEventIntervalMethod)));
  progress_->setValue(0);
  results_.clear();
  // The series must exist by now, as onPoint drops a point that matches none. `sweeps` is moved
  // from and must not be read after this.
  runner_->start(std::move(sweeps));
  // cppcheck-suppress knownConditionTrueFalse ; sweepParameters() fills `why` through its pointer
  status_->setText(why.isEmpty() ? tr("Sweep running…") : why);
  // Called after the start, so that it sees the runner's new state and swaps Start for Cancel.
  updateButtons();
  plot_->update();
}

// Only asks the runner to stop. The buttons and the closing message change in onFinished.
void BerPanel::cancelSweep() {
  if (!runner_->running()) return;
  runner_->cancel();
  status_->setText(tr("Cancelling…"));
}

void BerPanel::onPoint(int sweep, const lab::PointResult& point) {
  for (BerSeries& series : chart_.series) {
    // Both must match, since several targets can run the same variant. A pair occurs once in the
    // chart, so the search ends at the first hit.
    if (series.target_index == static_cast<std::size_t>(sweep) && series.variant == point.variant) {
      series.points.push_back(point);
      break;
    }
  }
  plot_->update();
}

void BerPanel::onProgress(double fraction, double seconds_left) {
  progress_->setValue(static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 1000.0)));
  // A report that comes in after the end still moves the bar but must not write over the closing
  // message.
  if (!runner_->running()) return;
  // An estimate that is not finite counts as not known yet. Others are rounded up, so 12.2 reads
  // as 13.
  status_->setText(std::isfinite(seconds_left)
                       ? tr("Sweep running, about %1 s left").arg(std::ceil(seconds_left))
                       : tr("Sweep running, estimating the time left…"));
}

// A message means failure and takes precedence over `cancelled` in the status text.
void BerPanel::onFinished(bool cancelled, const QString& message) {
  if (!message.isEmpty())
    status_->setText(tr("Sweep failed: %1").arg(message));
  else
    status_->setText(cancelled ? tr("Sweep cancelled; the points shown so far are kept.")
                               : tr("Sweep finished."));
  // Filled up only after a full run; a cancelled or failed sweep leaves the bar where it stopped.
  if (!cancelled && message.isEmpty()) progress_->setValue(progress_->maximum());
  updateButtons();
  plot_->update();
  // Emitted last, so that a listener finds the status and buttons already up to date.
  emit sweepFinished(cancelled);
}

// Works everything out from the present state and keeps none of its own, so an extra call does no
// harm.
void BerPanel::updateButtons() {
  const bool busy = runner_->running();
  start_->setEnabled(!busy);
  cancel_->setEnabled(busy);
  bool any_points = false;
  for (const BerSeries& series : chart_.series) any_points = any_points || !series.points.empty();
  // The CSV needs at least one point, while a picture needs only a series and can be saved with no
  // points in it.
  export_csv_->setEnabled(!busy && any_points);
  export_png_->setEnabled(!busy && !chart_.series.empty());
  export_svg_->setEnabled(!busy && !chart_.series.empty());
  // A detector is offered only while some chosen target runs it, so none is skipped without a word.
  const std::vector<lab::Target> targets = chosenTargets();
  for (const auto& [box, offered] : variants_) {
    const lab::Variant& variant = offered;
    const bool runs = std::any_of(targets.begin(), targets.end(),
                                  [&](const lab::Target& target) { return Runs(target, variant); });
    // Greying a box leaves its tick alone, so the choice is back once a target that runs it is
    // chosen.
    box->setEnabled(runs);
    // Greyed with the engine's reason for the lab's target, which is always among the chosen.
    const lab::Refusal refusal = lab::VariantRefusal(lab_target_, variant);
    // A detector that the lab's target refuses but another chosen target runs gets the plain
    // label. Testing the refusal also guards the dereference below.
    box->setToolTip(runs || !refusal
                        ? VariantLabel(variant)
                        : tr("%1: %2").arg(VariantLabel(variant), QString::fromStdString(*refusal)));
  }
  // Before any sweep the empty chart's axis shows the range the controls set.
  if (!busy && chart_.series.empty()) {
    // Once a sweep has filled the series, the axis stays with that sweep's range and the controls
    // no longer move it.
    chart_.snr_min = snr_from_->value();
    chart_.snr_max = std::max(snr_to_->value(), chart_.snr_min + 0.1);
    plot_->update();
  }
}

// The three exports share one signature, so that exportWithDialog can take any of them as a member
// pointer. This one writes the gathered results; the other two draw the chart in the panel's font.
bool BerPanel::exportCsv(const QString& path, QString* error) const {
  return WriteBerCsv(results_, path, error);
}

bool BerPanel::exportPng(const QString& path, QString* error) const {
  return WriteBerPng(chart_, font(), path, error);
}

bool BerPanel::exportSvg(const QString& path, QString* error) const {
  return WriteBerSvg(chart_, font(), path, error);
}

void BerPanel::exportWithDialog(const QString& filter, const QString& suffix,
                                bool (BerPanel::*write)(const QString&, QString*) const) {
  const QString path =
      QFileDialog::getSaveFileName(this, tr("Export"), QStringLiteral("vorlund-ber.%1").arg(suffix), filter);
  // An empty path means the dialog was cancelled, which is no error and leaves the status as it
  // was.
  if (path.isEmpty()) return;
  QString error;
  // Success is told in the status line; a failure opens a message box with the text that `write`
  // put in `error`.
  if ((this->*write)(path, &error))
    status_->setText(tr("Saved %1").arg(path));
  else
    QMessageBox::warning(this, tr("Export failed"), error);
}

}  // namespace vorlund::labwindow
