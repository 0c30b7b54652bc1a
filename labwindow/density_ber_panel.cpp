/*
 * Sweeps the lab's targets over user density and shows, describes and exports the bit error rates
 * that come back. startSweep leads to launch, which turns the controls and the lab's head into
 * sweeps, empties the chart and starts the runner; the runner's signals then fill chart_ for the
 * view and results_ for the exports until onFinished closes the run. A request made during a sweep
 * only sets pending_ and cancels, and onFinished launches it; meanwhile the old run's signals are
 * dropped. A separate small widget switches between two explorer pages and keeps its focus proxy
 * on the shown one.
 */
#include "labwindow/density_ber_panel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

#include "labengine/errors.h"
#include "labengine/lab/lab_model.h"
#include "labengine/model/grid.h"
#include "labengine/pictures/density_explorer.h"
#include "labengine/results/results.h"
#include "labwindow/explorer_view.h"
#include "labwindow/sweep_runner.h"
#include "labwindow/wrapped_label.h"

namespace vorlund::labwindow {
namespace {

// The sweep offered at first: 3.5 lies exactly eight steps of 0.25 above 1.5, so both ends fall on
// the grid.
constexpr double kFirstDensity = 1.5;
constexpr double kLastDensity = 3.5;
constexpr double kDensityGridStep = 0.25;

// QSaveFile writes to a temporary file and puts it in place of `path` only in commit(), so a
// failure leaves an existing file as it was. The result of write() needs no check of its own,
// because commit() fails after a failed write. `error` may be null.
bool WriteWhole(const QString& path, const std::string& text, QString* error) {
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly)) {
    file.write(text.data(), static_cast<qint64>(text.size()));
    if (file.commit()) return true;
  }
  if (error != nullptr) *error = QObject::tr("Could not write %1: %2").arg(path, file.errorString());
  return false;
}

}  // namespace

// The view is given chart_ itself, which the header declares ahead of view_, so it is constructed
// by the time the initialiser list reaches the view. Later changes to chart_ show once update() is
// called on the view.
DensityBerPanel::DensityBerPanel(LabFrame frame, QWidget* parent)
    : QWidget(parent),
      from_(new QDoubleSpinBox(this)),
      to_(new QDoubleSpinBox(this)),
      step_(new QDoubleSpinBox(this)),
      min_errors_(new QSpinBox(this)),
      min_events_(new QSpinBox(this)),
      max_bits_(new QComboBox(this)),
      run_(new QPushButton(tr("Ru&n"), this)),
      cancel_(new QPushButton(tr("&Cancel"), this)),
      export_csv_(new QPushButton(tr("Export CS&V…"), this)),
      export_json_(new QPushButton(tr("Export JS&ON…"), this)),
      progress_(new QProgressBar(this)),
      status_(new WrappedLabel(this)),
      readout_(new WrappedLabel(this)),
      view_(new DensityBerView(std::move(frame), chart_, this)),
      runner_(new SweepRunner(this)) {
  setAccessibleName(tr("BER against density panel"));
  // A thousand steps let the bar move by tenths of a percent; the progress handler scales its
  // fraction to match.
  progress_->setRange(0, 1000);
  progress_->setValue(0);
  progress_->setAccessibleName(tr("Density sweep progress"));
  status_->setAccessibleName(tr("Density sweep status"));
  // Two lines kept from the start, so a longer message moves nothing.
  for (QLabel* label : {status_, readout_}) {
    label->setWordWrap(true);
    label->setMinimumHeight(2 * label->fontMetrics().lineSpacing());
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }
  readout_->setAccessibleName(tr("Best target by BER at the density"));
  readout_->setText(view_->describeMarked());
  auto* footer = new QHBoxLayout;
  footer->addWidget(readout_, 1);
  footer->addWidget(export_csv_);
  footer->addWidget(export_json_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(buildControls());
  layout->addWidget(view_, 1);
  layout->addLayout(footer);

  connect(run_, &QPushButton::clicked, this, &DensityBerPanel::startSweep);
  connect(cancel_, &QPushButton::clicked, this, &DensityBerPanel::cancelSweep);
  connect(runner_, &SweepRunner::pointFinished, this, [this](int sweep, const lab::PointResult& point) {
    if (pending_) return;  // the superseded sweep's last points
    chart_.add(static_cast<std::size_t>(sweep), point);
    view_->update();
    readout_->setText(view_->describeMarked());
  });
  // Adding the whole result again only overwrites slots its points already fill, since the chart
  // finds a slot by density. results_ grows here alone, by one entry for each sweep that reports
  // itself done.
  connect(runner_, &SweepRunner::sweepDone, this, [this](int sweep, const lab::SweepResult& result) {
    if (pending_) return;
    chart_.add(static_cast<std::size_t>(sweep), result);
    results_.push_back(result);
  });
  // Progress that arrives after the run has ended is ignored, or it would overwrite the closing
  // status. A fraction of 0.4567 sets the bar to 457, and 12.3 seconds are shown as 13; a time
  // that is not finite means there is no estimate yet.
  connect(runner_, &SweepRunner::progress, this, [this](double fraction, double seconds_left) {
    if (pending_ || !runner_->running()) return;
    progress_->setValue(static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 1000.0)));
    status_->setText(std::isfinite(seconds_left)
                         ? tr("Sweep running, about %1 s left").arg(std::ceil(seconds_left))
                         : tr("Sweep running, estimating the time left…"));
  });
  connect(runner_, &SweepRunner::finished, this, &DensityBerPanel::onFinished);
  connect(view_, &DensityBerView::describedChanged, readout_, &QLabel::setText);
  // The view sends this for every new frame, whatever changed in it, so onSettingsChanged does the
  // comparing.
  connect(view_, &DensityBerView::settingsChanged, this, &DensityBerPanel::onSettingsChanged);
  connect(export_csv_, &QPushButton::clicked, this, [this] { exportWithDialog(false); });
  connect(export_json_, &QPushButton::clicked, this, [this] { exportWithDialog(true); });
  updateButtons();
}

// Sets the fields' ranges and starting values and lays them out. The fields were created as the
// panel's children; the grid moves them into the returned widget.
QWidget* DensityBerPanel::buildControls() {
  for (QDoubleSpinBox* box : {from_, to_, step_}) {
    box->setDecimals(2);
    box->setSingleStep(0.05);
    box->setRange(lab::kLabMinDensity, lab::kLabMaxDensity);
  }
  // Replaces the range the loop gave step_: a step is a distance, not a density, and must stay
  // above zero. Ranges come before values because setValue clamps to the range in force.
  step_->setRange(0.05, lab::kLabMaxDensity - lab::kLabMinDensity);
  from_->setValue(kFirstDensity);
  to_->setValue(kLastDensity);
  step_->setValue(kDensityGridStep);
  from_->setAccessibleName(tr("Lowest swept density"));
  to_->setAccessibleName(tr("Highest swept density"));
  step_->setAccessibleName(tr("Density step"));
  min_errors_->setRange(1, 1'000'000);
  min_errors_->setValue(static_cast<int>(lab::kDefaultMinErrors));
  min_errors_->setAccessibleName(tr("Bit errors per density point"));
  min_events_->setRange(1, 1'000'000);
  min_events_->setValue(static_cast<int>(lab::kDefaultMinEvents));
  min_events_->setAccessibleName(tr("Error events per density point"));
  // Six choices, 1e4 to 1e9. The label is for reading only; parameters() takes the number from the
  // item's data, so both must be built from the same exponent.
  for (int exponent = 4; exponent <= 9; ++exponent)
    max_bits_->addItem(QStringLiteral("1e%1").arg(exponent),
                       QVariant::fromValue<qulonglong>(static_cast<qulonglong>(std::pow(10.0, exponent))));
  // Looked up by its label, so the default stays 1e6 if the list of exponents is changed at either
  // end.
  max_bits_->setCurrentIndex(max_bits_->findText(QStringLiteral("1e6")));
  max_bits_->setAccessibleName(tr("Most bits per density point"));
  run_->setAccessibleName(tr("Run density sweep"));
  cancel_->setAccessibleName(tr("Cancel density sweep"));
  export_csv_->setAccessibleName(tr("Export density results as CSV"));
  export_json_->setAccessibleName(tr("Export density results as JSON"));

  auto* controls = new QWidget(this);
  auto* grid = new QGridLayout(controls);
  grid->setContentsMargins(0, 0, 0, 0);
  // Each caption and field pair takes two grid columns: pair 2 puts its label in column 4 and its
  // field in column 5. The buddy makes a caption's mnemonic move focus to the field.
  const auto add = [controls, grid](int row, int column, const QString& caption, QWidget* field) {
    auto* label = new QLabel(caption, controls);
    label->setBuddy(field);
    grid->addWidget(label, row, column * 2, Qt::AlignRight);
    grid->addWidget(field, row, column * 2 + 1);
  };
  add(0, 0, tr("Du from"), from_);
  add(0, 1, tr("to"), to_);
  add(0, 2, tr("step"), step_);
  add(1, 0, tr("&Wanted errors"), min_errors_);
  add(1, 1, tr("events"), min_events_);
  add(1, 2, tr("Ma&x bits"), max_bits_);
  auto* run = new QHBoxLayout;
  run->addWidget(progress_, 1);
  run->addWidget(run_);
  run->addWidget(cancel_);
  grid->addLayout(run, 2, 0, 1, 6);
  grid->addWidget(status_, 3, 0, 1, 6);
  // Column 6 holds nothing and takes the spare width, so the fields stay together on the left.
  grid->setColumnStretch(6, 1);
  return controls;
}

// Joins two sources: the targets, the head and the seed come from the lab settings the view holds,
// the densities and stopping limits from the controls. It is worked out afresh on each call, so a
// running sweep must be compared with chart_.parameters instead.
lab::DensityBerParameters DensityBerPanel::parameters() const {
  const lab::LabSettings& settings = view_->settings();
  const lab::DensityExplorerParameters head = lab::ExplorerParameters(settings);
  // An upper end below the lower one is raised to it: from 3.0 to 2.0 becomes a grid that starts
  // and stops at 3.0.
  const std::vector<double> densities = lab::GridValues(
      {.start = from_->value(), .step = step_->value(), .stop = std::max(to_->value(), from_->value())});
  return {.user_densities = densities,
          .targets = head.targets,
          .jitter = head.jitter,
          .head_snr_db = head.head_snr_db,
          .equalizer_taps = head.equalizer_taps,
          .seed = settings.seed,
          .min_errors = static_cast<std::uint64_t>(min_errors_->value()),
          .min_events = static_cast<std::uint64_t>(min_events_->value()),
          .max_bits = max_bits_->currentData().value<qulonglong>()};
}

bool DensityBerPanel::running() const {
  return runner_->running();
}

// pending_ records only that a request exists, not what it asked for. launch() reads the controls
// when the old sweep has stopped, so edits made in the meantime count.
void DensityBerPanel::startSweep() {
  if (runner_->running()) {
    // The latest request wins: it starts once the running sweep has stopped.
    pending_ = true;
    runner_->cancel();
    status_->setText(tr("Stopping the sweep for the new request…"));
    return;
  }
  launch();
}

// Everything that can be refused comes first: when the parameters are rejected, the chart, the
// results and the progress bar keep the previous run.
void DensityBerPanel::launch() {
  const lab::DensityBerParameters asked = parameters();
  std::vector<lab::SweepParameters> sweeps;
  try {
    sweeps = lab::DensityBerSweeps(asked);
  } catch (const lab::InputError& error) {
    status_->setText(tr("Cannot sweep: %1").arg(QString::fromStdString(error.what())));
    return;
  }
  // The chart must have its empty slots before the runner starts, because add() drops points that
  // have no slot.
  chart_.start(asked);
  results_.clear();
  progress_->setValue(0);
  runner_->start(std::move(sweeps));
  status_->setText(tr("Sweep running…"));
  updateButtons();
  view_->update();
  readout_->setText(view_->describeMarked());
}

// Clearing pending_ makes Cancel win over a waiting request: onFinished then reports a cancelled
// sweep instead of launching a new one.
void DensityBerPanel::cancelSweep() {
  if (!runner_->running()) return;
  pending_ = false;
  runner_->cancel();
  status_->setText(tr("Cancelling…"));
}

void DensityBerPanel::onFinished(bool cancelled, const QString& message) {
  // A superseded sweep ends without a status text or a sweepFinished signal. pending_ has to be
  // cleared before launch(), or the handlers would drop the new sweep's points too.
  if (pending_) {
    pending_ = false;
    // launch() sets this again when the new sweep starts; when it refuses the request, the chart
    // is left marked as stopped. launch() also returns before its own updateButtons() in that
    // case, hence the call after it.
    chart_.running = false;
    launch();
    updateButtons();
    return;
  }
  chart_.running = false;
  // A failure counts as cut short just like a cancellation; the view's title and the export
  // message both go by this flag.
  chart_.cut_short = cancelled || !message.isEmpty();
  if (!message.isEmpty())
    status_->setText(tr("Sweep failed: %1").arg(message));
  else if (cancelled)
    status_->setText(tr("Sweep cancelled: the curves are cut short; the points done are kept."));
  else
    status_->setText(tr("Sweep finished."));
  // Progress signals are ignored once the runner has stopped, so the bar is filled here. After a
  // cancelled or failed sweep it stays where it was.
  if (!chart_.cut_short) progress_->setValue(progress_->maximum());
  updateButtons();
  view_->update();
  readout_->setText(view_->describeMarked());
  // Sent last, so that a listener finds the chart, buttons and texts already in their final state.
  emit sweepFinished(cancelled);
}

// Only a change of jitter, equalizer taps, head SNR or seed restarts a running sweep; moving the
// density marker from 2.0 to 2.5 leaves it alone. With a request already pending nothing is
// needed, since launch() will read the new settings. With no sweep running the old curves stay,
// and the view's title says that the head has changed.
void DensityBerPanel::onSettingsChanged() {
  // A sweep for a head no longer wanted gives way to one for the new head.
  if (!runner_->running() || pending_ || !chart_.parameters) return;
  const lab::DensityBerParameters wanted = parameters();
  const lab::DensityBerParameters& shown = *chart_.parameters;
  if (wanted.jitter != shown.jitter || wanted.equalizer_taps != shown.equalizer_taps ||
      wanted.head_snr_db != shown.head_snr_db || wanted.seed != shown.seed)
    startSweep();
}

// Run is not touched, because startSweep also accepts it during a sweep. Exports wait until the
// runner is idle and at least one sweep has delivered its result.
void DensityBerPanel::updateButtons() {
  const bool busy = runner_->running();
  cancel_->setEnabled(busy);
  export_csv_->setEnabled(!busy && !results_.empty());
  export_json_->setEnabled(!busy && !results_.empty());
}

bool DensityBerPanel::exportCsv(const QString& path, QString* error) const {
  return WriteWhole(path, lab::ResultsCsv(results_), error);
}

// For "out/run.v2.json" and a target named "PR4" the file is "out/run.v2-pr4.json"; a path without
// a suffix gets "json".
bool DensityBerPanel::exportJson(const QString& path, QString* error, QStringList* written) const {
  const QFileInfo info(path);
  const QString suffix = info.suffix().isEmpty() ? QStringLiteral("json") : info.suffix();
  const QString stem = info.dir().filePath(info.completeBaseName());
  QStringList paths;
  // Results and targets are paired by position, so results_ has to be in target order.
  // chart_.parameters is set whenever results_ has entries, as launch() fills it before any sweep
  // can report.
  for (std::size_t t = 0; t < results_.size(); ++t) {
    const QString name = QString::fromStdString(chart_.parameters->targets[t].name).toLower();
    const QString target_path = QStringLiteral("%1-%2.%3").arg(stem, name, suffix);
    // The first failure ends the export: files already written stay on disk and `written` is left
    // unchanged.
    if (!WriteWhole(target_path, lab::ResultsJson(results_[t]), error)) return false;
    paths << target_path;
  }
  if (written != nullptr) *written = paths;
  return true;
}

void DensityBerPanel::exportWithDialog(bool json) {
  const QString path = QFileDialog::getSaveFileName(
      this, tr("Export"),
      json ? QStringLiteral("vorlund-density.json") : QStringLiteral("vorlund-density.csv"),
      json ? tr("JSON files (*.json)") : tr("CSV files (*.csv)"));
  if (path.isEmpty()) return;
  QString error;
  // Starts as the chosen path, which is right for CSV; exportJson replaces it with the names it
  // really wrote.
  QStringList written{path};
  const bool saved = json ? exportJson(path, &error, &written) : exportCsv(path, &error);
  if (!saved) {
    QMessageBox::warning(this, tr("Export failed"), error);
    return;
  }
  QString text = tr("Saved %1").arg(written.join(QStringLiteral(", ")));
  if (chart_.cut_short)
    text +=
        tr("; the sweep was cancelled: its results are marked partial and the targets it did not reach "
           "are missing");
  status_->setText(text);
}

ExplorerModes::ExplorerModes(QWidget* fom, QWidget* fom_focus, QWidget* ber, QWidget* ber_focus,
                             QWidget* parent)
    : QWidget(parent) {
  auto* fom_button = new QRadioButton(tr("&FoM"), this);
  auto* ber_button = new QRadioButton(tr("BE&R"), this);
  auto* stack = new QStackedWidget(this);
  fom_button->setAccessibleName(tr("Explorer shows FoM"));
  ber_button->setAccessibleName(tr("Explorer shows BER"));
  fom_button->setToolTip(tr("The design's figure of merit against density"));
  ber_button->setToolTip(tr("The simulated bit error rate against density"));
  fom_button->setChecked(true);
  auto* group = new QButtonGroup(this);
  group->addButton(fom_button);
  group->addButton(ber_button);
  // The order fixes the page numbers the switch below uses: 0 for FoM, 1 for BER. The first page
  // added becomes the current one, which matches the button checked above.
  stack->addWidget(fom);
  stack->addWidget(ber);
  setFocusProxy(fom_focus);
  auto* switches = new QHBoxLayout;
  switches->addWidget(new QLabel(tr("Show"), this));
  switches->addWidget(fom_button);
  switches->addWidget(ber_button);
  switches->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(switches);
  layout->addWidget(stack, 1);
  // One connection serves both buttons: they exclude each other, so choosing FoM unchecks BER and
  // arrives here as false.
  connect(ber_button, &QRadioButton::toggled, stack, [this, stack, fom_focus, ber_focus](bool shows_ber) {
    stack->setCurrentIndex(shows_ber ? 1 : 0);
    setFocusProxy(shows_ber ? ber_focus : fom_focus);
  });
}

}  // namespace vorlund::labwindow
