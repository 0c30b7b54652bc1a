/*
 * Builds the lab's column of controls and the rows of head settings, and keeps them in step with
 * the settings. An edit travels one way: a control's signal copies wish_, changes its field in the
 * copy and passes that to choose(). showSettings goes the other way and writes the settings into
 * the controls with their signals blocked, so that showing a value does not count as choosing it.
 * The rows must exist before connectControls runs. On the Lorentzian channel the target, precoder
 * and detector boxes are locked and show what the design uses.
 */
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
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>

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
#include "labwindow/lab_worker.h"
#include "labwindow/plot_frame.h"
#include "labwindow/title_lines.h"
#include "labwindow/wrapped_label.h"

namespace vorlund::labwindow {
namespace {

// Both strings go in through one arg call, which fills the two markers in a single pass, so a
// percent sign in a name is not taken for a marker.
QString TargetItemText(const lab::Target& target) {
  return QStringLiteral("%1  [%2]")
      .arg(QString::fromStdString(target.name), QString::fromStdString(lab::FormatCoefficients(target)));
}

// A spin box that says when the typed number lies outside its range, where a plain one keeps the old value
// without a word. The text stays as typed until the box loses focus.
class BoundedSpinBox : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;
  // Called on each check, with false as well as true, so that the receiver can take its message
  // back. It may be left unset.
  std::function<void(bool outside)> on_checked;

 protected:
  // Judges the number before the base class does. With a range of 16 to 4096, "5000 bits" is read
  // as 5000, reported as outside and kept as Intermediate, which lets the typing go on; for text
  // inside the range the base class decides.
  QValidator::State validate(QString& text, int& pos) const override {
    // Works on a copy, as the base class needs the text with its suffix and the cursor position
    // that belongs to it.
    QString digits = text;
    digits.remove(suffix()).remove(prefix());
    bool number = false;
    // Read by the box's own locale. Text that is no number, such as an empty box, leaves `number`
    // false; it is not reported as outside, and an earlier message goes away.
    const int value = locale().toInt(digits.trimmed(), &number);
    const bool outside = number && (value < minimum() || value > maximum());
    if (on_checked) on_checked(outside);
    return outside ? QValidator::Intermediate : QSpinBox::validate(text, pos);
  }
};

// Text that may come and go without moving the rows under it: it keeps room for `lines` lines.
QLabel* MessageLabel(QWidget* parent, const QString& name, int lines) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  label->setAccessibleName(name);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The height is reserved even while the text is empty. Text that wraps to more lines than this
  // can still push the rows below.
  label->setMinimumHeight(lines * label->fontMetrics().lineSpacing());
  // Starts from the label's own palette and replaces the text colour alone, leaving its other
  // colours as they were.
  QPalette warning = label->palette();
  warning.setColor(QPalette::WindowText, colours::kWrong);
  label->setPalette(warning);
  return label;
}

// The head's boxes, their accessible names starting with `prefix`; the LMS step's only with `with_lms_step`.
// Read through a structured binding, which cppcheck does not see.
struct HeadBoxes {
  QDoubleSpinBox* density;   // cppcheck-suppress unusedStructMember
  QDoubleSpinBox* jitter;    // cppcheck-suppress unusedStructMember
  QSpinBox* taps;            // cppcheck-suppress unusedStructMember
  // Null in a row made without the LMS step, so whoever reads it must test it or know how the row
  // was made.
  QDoubleSpinBox* lms_step;  // cppcheck-suppress unusedStructMember
};

// Only creates the boxes and sets their limits; addHeadRow places and connects them, and
// showHeadRows fills in the values. The page owns them. Outside the class, tr needs the LabWindow
// prefix to look texts up in the window's translations.
HeadBoxes MakeHeadBoxes(QWidget* page, const QString& prefix, bool with_lms_step) {
  auto* density = new QDoubleSpinBox(page);
  density->setRange(lab::kLabMinDensity, lab::kLabMaxDensity);
  density->setSingleStep(lab::kLabDensityStep);
  // The box rounds to two decimals whatever it is given, so a finer density would be shown
  // rounded.
  density->setDecimals(2);
  density->setAccessibleName(prefix + LabWindow::tr("Density"));
  density->setToolTip(LabWindow::tr("PW50 / T, the head's pulse width at half height in bit periods"));
  auto* jitter = new QDoubleSpinBox(page);
  jitter->setRange(0.0, lab::kMaxJitter);
  jitter->setSingleStep(0.01);
  jitter->setDecimals(2);
  jitter->setAccessibleName(prefix + LabWindow::tr("Jitter"));
  jitter->setToolTip(LabWindow::tr("σj / T, the standard deviation of each transition's position"));
  auto* taps = new QSpinBox(page);
  taps->setRange(3, 63);
  taps->setAccessibleName(prefix + LabWindow::tr("Equalizer taps"));
  QDoubleSpinBox* lms_step = nullptr;
  if (with_lms_step) {
    lms_step = new QDoubleSpinBox(page);
    lms_step->setRange(lab::kMinLmsStep, lab::kMaxLmsStep);
    lms_step->setDecimals(4);
    // The step follows the value, one power of ten below it: at 0.02 an arrow click moves it by
    // 0.001. A fixed step would be too coarse for small values or too fine for large ones.
    lms_step->setStepType(QAbstractSpinBox::AdaptiveDecimalStepType);
    lms_step->setAccessibleName(prefix + LabWindow::tr("LMS step"));
    lms_step->setToolTip(
        LabWindow::tr("μ of the LMS learning curve; near the bound 2 / (L·E[r²]) and past it the LMS "
                      "diverges"));
  }
  // Without keyboard tracking a box reports a typed value only when it is finished. Otherwise
  // typing 2.75 would pass 2 and 2.7 to choose() on the way. The list may hold a null LMS box,
  // hence the test.
  for (QAbstractSpinBox* box : std::initializer_list<QAbstractSpinBox*>{density, jitter, taps, lms_step})
    if (box != nullptr) box->setKeyboardTracking(false);
  return {density, jitter, taps, lms_step};
}

}  // namespace

// Returns a scroll area without a parent, so the caller takes it over; the area owns the panel,
// and the panel the controls.
QWidget* LabWindow::buildControls() {
  auto* panel = new QWidget;
  auto* form = new QFormLayout(panel);
  // The order of these calls is the order of the rows on screen, and since controls are created
  // along the way, also the default tab order.
  addTargetRows(panel, form);
  addNoiseRows(panel, form);
  addBlockRows(panel, form);
  all_views_ = new QCheckBox(tr("&All views at once"), panel);
  all_views_->setAccessibleName(tr("Show all views at once"));
  form->addRow(all_views_);
  // Counts the views when the text is made, so views_ has to be filled before this method is
  // called.
  auto* hint = new QLabel(tr("Alt+1 … Alt+%1 show the views.").arg(views_.size()), panel);
  hint->setWordWrap(true);
  form->addRow(hint);
  // Comes after all rows are built, because it connects the control pointers that the calls above
  // set.
  connectControls();

  auto* scroll = new QScrollArea;
  scroll->setWidget(panel);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Measured once the rows are in place, as the size hint depends on them. Equal minimum and
  // maximum fix the column's width, so later, longer texts have to wrap or be cut instead of
  // widening it.
  scroll->setMinimumWidth(panel->sizeHint().width() + 24);
  scroll->setMaximumWidth(panel->sizeHint().width() + 24);
  scroll->setFrameShape(QFrame::NoFrame);
  return scroll;
}

void LabWindow::addTargetRows(QWidget* panel, QFormLayout* form) {
  channel_ = new QComboBox(panel);
  // The enum value travels as item data. Handlers read it back with currentData and showSettings
  // looks it up with findData, so these entries can be reordered freely.
  channel_->addItem(tr("Ideal"), static_cast<int>(lab::LabChannel::kIdeal));
  channel_->addItem(tr("Lorentzian head"), static_cast<int>(lab::LabChannel::kLorentzian));
  channel_->setAccessibleName(tr("Channel"));
  channel_->setToolTip(
      tr("Ideal: the target's samples with white noise. Lorentzian head: the head view's density, jitter, "
         "equalizer and target, with the SNR as head SNR Et/N0"));
  // The box asks for room for 12 characters instead of its longest entry, which would otherwise
  // set the width of the whole column.
  channel_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  channel_->setMinimumContentsLength(12);
  auto* channel_label = new QLabel(tr("C&hannel"), panel);
  // The buddy gets the focus when the label's mnemonic is pressed, here Alt+H.
  channel_label->setBuddy(channel_);
  form->addRow(channel_label, channel_);
  target_ = new QComboBox(panel);
  // Entry i must be built-in target i: onTargetChosen and showTarget use the box's index as an
  // index into this list.
  for (const lab::Target& target : lab::BuiltInTargets())
    target_->addItem(TargetItemText(target), QString::fromStdString(lab::FormatCoefficients(target)));
  // Has to stay last, as the handlers recognise it by count() - 1. Its text is rewritten later,
  // with a custom list's coefficients or the name of the designed target.
  target_->addItem(tr("Custom list"));
  target_->setAccessibleName(tr("Target"));
  target_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  target_->setMinimumContentsLength(12);
  custom_ = new QLineEdit(panel);
  custom_->setPlaceholderText(tr("for example 1,2,0,-2,-1"));
  custom_->setAccessibleName(tr("Custom target coefficients"));
  // Opened by onTargetChosen or showTarget once the custom entry is current. onCustomTarget
  // ignores the field while it is disabled.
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
  // The slider counts whole tenths of a dB: 123 stands for 12.3 dB, an arrow key moves it by 0.1
  // dB and a page by 1 dB.
  snr_slider_->setRange(kSnrTenthsMin, kSnrTenthsMax);
  snr_slider_->setSingleStep(1);
  snr_slider_->setPageStep(10);
  snr_slider_->setAccessibleName(tr("SNR slider"));
  snr_box_ = new QDoubleSpinBox(panel);
  // The same limits as the slider's, divided by ten, so a value one of them can hold the other can
  // show too.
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
  sigma_ = new WrappedLabel(panel);
  sigma_->setWordWrap(true);
  sigma_->setMinimumHeight(2 * sigma_->fontMetrics().lineSpacing());
  sigma_->setAccessibleName(tr("Noise standard deviation"));
  detector_ = new QComboBox(panel);
  // The order matters here, unlike in the other boxes with enum data: showNoise disables item 0 as
  // the threshold detector and selects by index 0 or 1.
  detector_->addItem(tr("Threshold"), static_cast<int>(lab::DetectorKind::kThreshold));
  detector_->addItem(tr("Viterbi"), static_cast<int>(lab::DetectorKind::kViterbi));
  detector_->setAccessibleName(tr("Detector"));

  auto* snr_row = new QHBoxLayout;
  snr_row->addWidget(snr_slider_, 1);
  snr_row->addWidget(snr_box_);
  auto* snr_label = new QLabel(tr("&SNR"), panel);
  // The mnemonic leads to the slider, the first field of the row; the box beside it is reached
  // with Tab.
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
  // The settings hold a 64-bit seed, but the box an int. Starting at 0 rules out negative values,
  // which would become huge seeds in the unsigned conversion.
  seed_->setRange(0, INT_MAX);
  seed_->setAccessibleName(tr("Seed"));
  auto* block_bits = new BoundedSpinBox(panel);
  block_bits->setRange(lab::kMinBlockBits, lab::kMaxTrellisBits);
  block_bits->setSuffix(tr(" bits"));
  block_bits->setAccessibleName(tr("Block length"));
  // "100" passes through "10" on its way: only the finished number counts.
  block_bits->setKeyboardTracking(false);
  // Must exist before the callback below is made, which captures it.
  block_message_ = MessageLabel(panel, tr("Block length message"), 1);
  // The box checks its text again when it loses focus, which can happen while the window is torn down:
  // the message is reached through a guard, never through the window.
  block_bits->on_checked = [message = QPointer<QLabel>(block_message_)](bool outside) {
    // QPointer turns null when the label is deleted, so a late check ends here.
    if (!message) return;
    // Runs on each check: a number back in range clears the message.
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
  // Wraps an edit of one field into a slot. wish_ is not touched: the slot changes a copy and
  // offers it whole to choose(), so the other fields keep their wished values. The generic
  // parameter lets one wrapper serve int and double signals.
  const auto change = [this](auto edit) {
    return [this, edit](auto value) {
      lab::LabSettings wish = wish_;
      edit(wish, value);
      choose(wish);
    };
  };
  // The signal's index is ignored in favour of the item data, which holds the enum value itself.
  connect(channel_, &QComboBox::currentIndexChanged, this, change([this](lab::LabSettings& s, int) {
            s.channel = static_cast<lab::LabChannel>(channel_->currentData().toInt());
          }));
  connect(target_, &QComboBox::currentIndexChanged, this, &LabWindow::onTargetChosen);
  // Fires on Enter or when the field loses focus, so a half-typed list is not parsed.
  connect(custom_, &QLineEdit::editingFinished, this, &LabWindow::onCustomTarget);
  connect(precoder_, &QComboBox::currentIndexChanged, this, change([this](lab::LabSettings& s, int) {
            s.precoder = static_cast<lab::Precoder>(precoder_->currentData().toInt());
          }));
  connect(snr_definition_, &QComboBox::currentIndexChanged, this, change([this](lab::LabSettings& s, int) {
            s.snr_definition = static_cast<lab::SnrDefinition>(snr_definition_->currentData().toInt());
          }));
  connect(snr_slider_, &QSlider::valueChanged, this,
          change([](lab::LabSettings& s, int tenths) { s.snr_db = tenths / 10.0; }));
  // Rounded to a tenth and divided as the slider does: if stepping leaves 12.299999, it becomes
  // 123 / 10.0, exactly the number the slider gives for the same setting.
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
  // How many views are shown is not part of LabSettings, so this goes straight to its own method
  // and not through choose().
  connect(all_views_, &QCheckBox::toggled, this, &LabWindow::setAllViews);
}

// The head's channel and equalizer: a row of density, jitter and taps (and the target, where `target`
// names it), each box kept in step with the settings by showSettings. The accessible names start with
// `prefix`, as the same row stands on more than one page.
void LabWindow::addHeadRow(QWidget* page, QGridLayout* row, int per_line, const QString& prefix,
                           bool with_target) {
  // The LMS step comes with the target: a row without a target has a null lms_step.
  const auto [density, jitter, taps, lms_step] = MakeHeadBoxes(page, prefix, with_target);
  // The pointers are kept so that showHeadRows can refresh this row, so the boxes must live as
  // long as it may be called.
  head_rows_.push_back({density, jitter, taps, lms_step});

  int placed = 0;
  // Puts a caption and its field into the next free pair of grid columns. With per_line = 2 the
  // fourth field (placed = 3) lands in row 1, its label in column 2 and its box in column 3.
  // per_line must be at least 1, as it divides.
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
  // Ends here for a plain row; the code below uses lms_step, which is null in that case.
  if (!with_target) return;
  auto* target = new QComboBox(page);
  // The item data keeps the name as the settings spell it, while the text is made readable: gpr3
  // would show as GPR 3.
  for (const char* name : lab::kHeadTargets)
    target->addItem(
        QString::fromLatin1(name).toUpper().replace(QStringLiteral("GPR"), QStringLiteral("GPR ")),
        QString::fromLatin1(name));
  target->setAccessibleName(prefix + tr("Equalizer target"));
  target->setToolTip(tr("A fixed target, or GPR n: n coefficients the design chooses (g0 = 1)"));
  // findData gives -1 for an unknown name, which the max turns into the first entry. This runs
  // before the box is connected below, so the initial choice does not reach choose().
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

void LabWindow::onTargetChosen(int index) {
  // The custom entry is the last one; every index before it is a built-in target.
  const bool custom = index == target_->count() - 1;
  custom_->setEnabled(custom);
  if (custom) {
    // With nothing typed yet there is no target to choose: the lab keeps the one it has and the
    // focus moves to the field. That needs the field enabled first, as a disabled widget does not
    // take the focus.
    if (custom_->text().trimmed().isEmpty()) {
      target_message_->setText(tr("Type the coefficients h0, h1, … separated by commas."));
      custom_->setFocus(Qt::OtherFocusReason);
    } else {
      // Text left from an earlier visit is applied at once, without waiting for another edit.
      onCustomTarget();
    }
    return;
  }
  // Removes a refusal or hint left by the custom list, which no longer applies.
  target_message_->clear();
  lab::LabSettings wish = wish_;
  wish.target = lab::BuiltInTargets()[static_cast<std::size_t>(index)];
  choose(wish);
}

void LabWindow::onCustomTarget() {
  // The field can finish editing after a built-in target has been chosen or the head's channel has
  // locked it; its text must not replace that target then.
  if (!custom_->isEnabled()) return;
  try {
    // Parsed before anything else is changed: when this throws, the old message has not been
    // cleared and choose() has not been called.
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

// Every control shows the settings in force, without feeding back into choose().
void LabWindow::showSettings(const lab::LabSettings& settings) {
  // The blockers last until the method returns. Without them, each setter that changes a value
  // would send its control's signal and call choose() from within the update.
  const QSignalBlocker b0(channel_), b1(target_), b2(precoder_), b3(snr_slider_), b4(snr_box_), b5(detector_),
      b6(seed_), b7(block_bits_), b8(snr_definition_);
  const bool head = settings.channel == lab::LabChannel::kLorentzian;
  channel_->setCurrentIndex(channel_->findData(static_cast<int>(settings.channel)));
  // On the head's channel the equalizer's design sets the target, its precoder and the detector.
  for (QWidget* control : std::initializer_list<QWidget*>{target_, precoder_, snr_definition_, detector_})
    control->setEnabled(!head);
  // Comes before showSimulatedTarget at the end, which on the head's channel overwrites the target
  // text and the precoder set here.
  showTarget(settings, head);
  showNoise(settings, head);
  seed_->setValue(static_cast<int>(settings.seed));
  block_bits_->setValue(settings.block_bits);
  showHeadRows(settings);
  // A block longer than one run goes on into the next: with run 3 the label names runs 3 and 4.
  run_label_->setText(settings.block_bits > lab::kWindowRunBits
                          ? tr("Block: the bits of the main window's run %1, continued by run %2")
                                .arg(settings.run)
                                .arg(settings.run + 1)
                          : tr("Block: the bits of the main window's run %1").arg(settings.run));
  ber_->setLabTarget(settings.target, settings.seed, settings.snr_definition);
  showSimulatedTarget();
}

// The target box, the custom list and the precoders the target allows.
void LabWindow::showTarget(const lab::LabSettings& settings, bool head) {
  // Held in a local, so that begin, end and the found position all belong to the same vector.
  const std::vector<lab::Target> builtins = lab::BuiltInTargets();
  const auto builtin = std::find(builtins.begin(), builtins.end(), settings.target);
  const int custom = target_->count() - 1;
  if (builtin != builtins.end()) {
    // The position in the list is the box's index, as the entries were added in that order. The
    // last entry gets its plain name back, because it may still show older coefficients or a
    // designed target.
    target_->setCurrentIndex(static_cast<int>(builtin - builtins.begin()));
    target_->setItemText(custom, tr("Custom list"));
  } else {
    target_->setItemText(
        custom, tr("Custom  [%1]").arg(QString::fromStdString(lab::FormatCoefficients(settings.target))));
    target_->setCurrentIndex(custom);
  }
  // Read after the index has been set above. On the head's channel the field stays closed
  // whichever entry is current.
  custom_->setEnabled(!head && target_->currentIndex() == custom);
  // QComboBox has no switch for a single entry; the standard item model it uses by default does.
  auto* precoders = qobject_cast<QStandardItemModel*>(precoder_->model());
  for (int i = 0; i < precoder_->count(); ++i) {
    // A refusal carries its reason, which becomes the entry's tooltip; an empty one means the
    // precoder fits the target. Refused entries stay in the list, greyed out.
    const lab::Refusal refusal =
        lab::PrecoderRefusal(settings.target, static_cast<lab::Precoder>(precoder_->itemData(i).toInt()));
    precoders->item(i)->setEnabled(!refusal);
    precoders->item(i)->setToolTip(refusal ? QString::fromStdString(*refusal) : QString());
  }
  precoder_->setCurrentIndex(precoder_->findData(static_cast<int>(settings.precoder)));
}

// The SNR, what it means with the σ it gives, and the detectors that fit.
void LabWindow::showNoise(const lab::LabSettings& settings, bool head) {
  snr_definition_->setCurrentIndex(snr_definition_->findData(static_cast<int>(settings.snr_definition)));
  // Slider and box are both set from the same rounded tenths and cannot disagree: 12.34 dB gives
  // 123, and the box shows 12.3.
  const int tenths = static_cast<int>(std::lround(settings.snr_db * 10.0));
  snr_slider_->setValue(tenths);
  snr_box_->setValue(tenths / 10.0);
  // On the head's channel σ follows from the SNR and the density; otherwise it depends on the
  // chosen definition and the target.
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
  // Asks whether a threshold detector can work with this target and precoder. Only entry 0 depends
  // on the answer; Viterbi stays available.
  const lab::Refusal slicer =
      lab::VariantRefusal(settings.target, {lab::DetectorKind::kThreshold, settings.precoder});
  items->item(0)->setEnabled(!slicer);
  items->item(0)->setToolTip(slicer ? QString::fromStdString(*slicer) : QString());
  // The head's channel shows Viterbi whatever settings.detector holds. The setting itself is not
  // changed, so the user's choice is back when the channel is.
  detector_->setCurrentIndex(!head && settings.detector == lab::DetectorKind::kThreshold ? 0 : 1);
}

void LabWindow::showHeadRows(const lab::LabSettings& settings) {
  for (const HeadRow& row : head_rows_) {
    // QSignalBlocker accepts a null pointer and then does nothing, so a row without an LMS step
    // needs a test only before its setValue.
    const QSignalBlocker d(row.density), j(row.jitter), t(row.taps), m(row.lms_step);
    row.density->setValue(settings.density);
    row.jitter->setValue(settings.jitter);
    row.taps->setValue(settings.equalizer_taps);
    if (row.lms_step != nullptr) row.lms_step->setValue(settings.lms_step);
  }
}

// On the head's channel the Target box names the designed target, once the worker has designed it.
void LabWindow::showSimulatedTarget() {
  const lab::LabSettings& wanted = worker_->requested();
  // On the ideal channel the entries showTarget wrote are already right.
  if (wanted.channel != lab::LabChannel::kLorentzian) return;
  // Has its own blockers and so does not rely on the ones in showSettings. Nesting them is
  // harmless: each restores the state it found.
  const QSignalBlocker blocker(target_);
  const lab::LabPictures& shown = *worker_->frame().pictures;
  const QString name = QString::fromStdString(wanted.head_target)
                           .toUpper()
                           .replace(QStringLiteral("GPR"), QStringLiteral("GPR "));
  // The picture on show may lag behind the request. It counts as designed only if it was made for
  // the head's channel and with the same head settings as wanted now.
  const bool designed = shown.head_channel() && !lab::HeadChanged(shown.settings, wanted);
  // Borrows the custom entry for the designed target; showTarget gives it its usual text again
  // when the settings are next shown.
  target_->setItemText(target_->count() - 1,
                       designed
                           ? tr("%1 designed  [%2]").arg(name, CoefficientsText(shown.target().coefficients))
                           : tr("%1, being designed").arg(name));
  target_->setCurrentIndex(target_->count() - 1);
  if (designed) {
    // The precoder is read from the finished design's trellis. Until there is one, the box keeps
    // what showTarget selected.
    const QSignalBlocker precoder_blocker(precoder_);
    precoder_->setCurrentIndex(precoder_->findData(static_cast<int>(shown.trellis.precoder())));
  }
}

}  // namespace vorlund::labwindow
