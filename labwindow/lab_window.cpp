#include "labwindow/lab_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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

#include "labengine/errors.h"
#include "labengine/model/noise.h"
#include "labengine/model/sources.h"
#include "labwindow/ber_panel.h"
#include "labwindow/eye_view.h"
#include "labwindow/plot_frame.h"
#include "labwindow/readback_view.h"
#include "labwindow/response_view.h"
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

}  // namespace

LabWindow::LabWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(tr("Vorlund Channel Lab"));
  setObjectName(QStringLiteral("channelLab"));
  setAccessibleName(tr("Channel Lab"));
  buildViews();
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(buildControls());
  layout->addWidget(views_, 1);
  apply(model_.settings());

  const QString views[] = {tr("Readback"), tr("Eye diagram"), tr("Trellis"), tr("Spectrum"), tr("BER curve")};
  for (int i = 0; i < 5; ++i) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(Qt::Key_1 + i)), this);
    shortcut->setWhatsThis(views[i]);
    connect(shortcut, &QShortcut::activated, this, [this, i] { showView(i); });
  }
  auto* close = new QShortcut(QKeySequence::Close, this);
  connect(close, &QShortcut::activated, this, &QWidget::close);
  const QRect available = screen()->availableGeometry();
  resize(std::min(1180, available.width()), std::min(780, available.height()));
}

QWidget* LabWindow::buildControls() {
  auto* panel = new QWidget;
  auto* form = new QFormLayout(panel);

  target_ = new QComboBox(panel);
  for (const lab::Target& target : lab::BuiltInTargets())
    target_->addItem(TargetItemText(target), QString::fromStdString(lab::FormatCoefficients(target)));
  target_->addItem(tr("Custom list"));
  target_->setAccessibleName(tr("Target"));
  custom_ = new QLineEdit(panel);
  custom_->setPlaceholderText(tr("for example 1,2,0,-2,-1 or 1 -0.09 -0.68"));
  custom_->setAccessibleName(tr("Custom target coefficients"));
  custom_->setEnabled(false);
  target_message_ = new QLabel(panel);
  target_message_->setWordWrap(true);
  target_message_->setAccessibleName(tr("Target message"));
  QPalette warning = target_message_->palette();
  warning.setColor(QPalette::WindowText, colours::kWrong);
  target_message_->setPalette(warning);

  precoder_ = new QComboBox(panel);
  precoder_->addItem(tr("None"), static_cast<int>(lab::Precoder::kOff));
  precoder_->addItem(tr("NRZI 1/(1 ⊕ D)"), static_cast<int>(lab::Precoder::kNrzi));
  precoder_->addItem(tr("Target's 1/(h(D) mod 2)"), static_cast<int>(lab::Precoder::kTarget));
  precoder_->setAccessibleName(tr("Precoder"));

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
  sigma_ = new QLabel(panel);
  sigma_->setAccessibleName(tr("Noise standard deviation"));

  detector_ = new QComboBox(panel);
  detector_->addItem(tr("Threshold"), static_cast<int>(lab::DetectorKind::kThreshold));
  detector_->addItem(tr("Viterbi"), static_cast<int>(lab::DetectorKind::kViterbi));
  detector_->setAccessibleName(tr("Detector"));

  seed_ = new QSpinBox(panel);
  seed_->setRange(0, INT_MAX);
  seed_->setAccessibleName(tr("Seed"));
  block_bits_ = new QSpinBox(panel);
  block_bits_->setRange(kMinBlockBits, lab::kMaxTrellisBits);
  block_bits_->setSuffix(tr(" bits"));
  block_bits_->setAccessibleName(tr("Block length"));
  run_label_ = new QLabel(panel);
  run_label_->setObjectName(QStringLiteral("runLabel"));
  run_label_->setWordWrap(true);
  run_label_->setAccessibleName(tr("Run"));

  all_views_ = new QCheckBox(tr("&All views at once"), panel);
  all_views_->setAccessibleName(tr("Show all views at once"));

  auto* snr_row = new QHBoxLayout;
  snr_row->addWidget(snr_slider_, 1);
  snr_row->addWidget(snr_box_);
  snr_row->addWidget(snr_definition_);
  auto add_row = [form, panel](const QString& caption, QWidget* field) {
    auto* label = new QLabel(caption, panel);
    label->setBuddy(field);
    form->addRow(label, field);
  };
  add_row(tr("&Target"), target_);
  add_row(tr("C&ustom"), custom_);
  form->addRow(target_message_);
  add_row(tr("&Precoder"), precoder_);
  auto* snr_label = new QLabel(tr("&SNR"), panel);
  snr_label->setBuddy(snr_slider_);
  form->addRow(snr_label, snr_row);
  form->addRow(QString(), sigma_);
  add_row(tr("&Detector"), detector_);
  add_row(tr("S&eed"), seed_);
  add_row(tr("&Block length"), block_bits_);
  form->addRow(run_label_);
  form->addRow(all_views_);
  form->addRow(new QLabel(tr("Alt+1 … Alt+5 show the views."), panel));

  connect(target_, &QComboBox::currentIndexChanged, this, &LabWindow::onTargetChosen);
  connect(custom_, &QLineEdit::editingFinished, this, &LabWindow::onCustomTarget);
  connect(precoder_, &QComboBox::currentIndexChanged, this, [this] {
    LabSettings s = model_.settings();
    s.precoder = static_cast<lab::Precoder>(precoder_->currentData().toInt());
    apply(s);
  });
  connect(snr_definition_, &QComboBox::currentIndexChanged, this, [this] {
    LabSettings s = model_.settings();
    s.snr_definition = static_cast<lab::SnrDefinition>(snr_definition_->currentData().toInt());
    apply(s);
  });
  connect(snr_slider_, &QSlider::valueChanged, this, &LabWindow::onSnrTenths);
  connect(snr_box_, &QDoubleSpinBox::valueChanged, this,
          [this](double db) { onSnrTenths(static_cast<int>(std::lround(db * 10.0))); });
  connect(detector_, &QComboBox::currentIndexChanged, this, [this] {
    LabSettings s = model_.settings();
    s.detector = static_cast<lab::DetectorKind>(detector_->currentData().toInt());
    apply(s);
  });
  connect(seed_, &QSpinBox::valueChanged, this, [this](int seed) {
    LabSettings s = model_.settings();
    s.seed = static_cast<std::uint64_t>(seed);
    apply(s);
  });
  connect(block_bits_, &QSpinBox::valueChanged, this, [this](int bits) {
    LabSettings s = model_.settings();
    s.block_bits = bits;
    apply(s);
  });
  connect(all_views_, &QCheckBox::toggled, this, &LabWindow::setAllViews);

  auto* scroll = new QScrollArea;
  scroll->setWidget(panel);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setMinimumWidth(panel->sizeHint().width() + 24);
  scroll->setFrameShape(QFrame::NoFrame);
  return scroll;
}

void LabWindow::buildViews() {
  readback_ = new ReadbackView(model_);
  eye_ = new EyeView(model_);
  trellis_ = new TrellisView(model_);
  response_ = new ResponseView(model_);
  ber_ = new BerPanel;
  trellis_page_ = new QWidget;
  trellis_readout_ = new QLabel(trellis_page_);
  trellis_readout_->setAccessibleName(tr("Trellis state"));
  trellis_readout_->setText(tr("Point at a state, or focus the trellis and use the arrow keys."));
  auto* trellis_layout = new QVBoxLayout(trellis_page_);
  trellis_layout->setContentsMargins(0, 0, 0, 0);
  trellis_layout->addWidget(trellis_, 1);
  trellis_layout->addWidget(trellis_readout_);
  connect(trellis_, &TrellisView::currentChanged, trellis_readout_, &QLabel::setText);

  views_ = new QStackedWidget;
  tabs_ = new QTabWidget;
  tabs_->setAccessibleName(tr("Views"));
  tiles_ = new QWidget;
  tile_grid_ = new QGridLayout(tiles_);
  tile_grid_->setRowStretch(0, 2);
  tile_grid_->setRowStretch(1, 2);
  tile_grid_->setRowStretch(2, 3);
  // On a screen too small for every view at once the tiles scroll, rather than the window outgrowing it.
  tile_scroll_ = new QScrollArea;
  tile_scroll_->setWidget(tiles_);
  tile_scroll_->setWidgetResizable(true);
  tile_scroll_->setFrameShape(QFrame::NoFrame);
  views_->addWidget(tabs_);
  views_->addWidget(tile_scroll_);
  setAllViews(false);
}

void LabWindow::setAllViews(bool all) {
  QWidget* pages[] = {readback_, eye_, trellis_page_, response_, ber_};
  const QString titles[] = {tr("1 Readback"), tr("2 Eye diagram"), tr("3 Trellis"), tr("4 Spectrum"),
                            tr("5 BER curve")};
  while (tabs_->count() > 0) tabs_->removeTab(0);
  if (all) {
    tile_grid_->addWidget(readback_, 0, 0);
    tile_grid_->addWidget(eye_, 0, 1);
    tile_grid_->addWidget(trellis_page_, 1, 0);
    tile_grid_->addWidget(response_, 1, 1);
    tile_grid_->addWidget(ber_, 2, 0, 1, 2);
    for (QWidget* page : pages) page->show();
    views_->setCurrentWidget(tile_scroll_);
  } else {
    for (int i = 0; i < 5; ++i) tabs_->addTab(pages[i], titles[i]);
    views_->setCurrentWidget(tabs_);
  }
  if (all_views_ != nullptr && all_views_->isChecked() != all) all_views_->setChecked(all);
}

void LabWindow::showView(int index) {
  QWidget* pages[] = {readback_, eye_, trellis_page_, response_, ber_};
  if (views_->currentWidget() == tabs_) tabs_->setCurrentIndex(index);
  QWidget* focus = index == 2 ? static_cast<QWidget*>(trellis_) : pages[index];
  focus->setFocus(Qt::ShortcutFocusReason);
}

void LabWindow::setRun(int run) {
  LabSettings s = model_.settings();
  s.run = std::max(run, 1);
  apply(s);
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
  LabSettings s = model_.settings();
  s.target = lab::BuiltInTargets()[static_cast<std::size_t>(index)];
  apply(s);
}

void LabWindow::onCustomTarget() {
  if (!custom_->isEnabled()) return;
  try {
    lab::Target target = lab::ParseTarget(custom_->text().toStdString());
    target_message_->clear();
    LabSettings s = model_.settings();
    s.target = std::move(target);
    apply(s);
  } catch (const lab::InputError& error) {
    // The lab keeps the target it has; the message says why the list was refused.
    target_message_->setText(QString::fromStdString(error.what()));
  }
}

void LabWindow::onSnrTenths(int tenths) {
  LabSettings s = model_.settings();
  s.snr_db = tenths / 10.0;
  apply(s);
}

void LabWindow::apply(LabSettings settings) {
  if (lab::PrecoderRefusal(settings.target, settings.precoder)) settings.precoder = lab::Precoder::kOff;
  if (!ThresholdFits(settings.target, settings.precoder)) settings.detector = lab::DetectorKind::kViterbi;
  model_.setSettings(settings);

  // Every control shows the settings in force, without feeding back into apply().
  const QSignalBlocker b1(target_), b2(precoder_), b3(snr_slider_), b4(snr_box_), b5(detector_), b6(seed_),
      b7(block_bits_), b8(snr_definition_);
  const std::vector<lab::Target> builtins = lab::BuiltInTargets();
  const auto builtin = std::find(builtins.begin(), builtins.end(), settings.target);
  if (builtin != builtins.end()) target_->setCurrentIndex(static_cast<int>(builtin - builtins.begin()));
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
  sigma_->setText(tr("σ = %1 (%2)")
                      .arg(model_.sigma(), 0, 'f', 4)
                      .arg(QString::fromUtf8(lab::SnrDefinitionFormula(settings.snr_definition))));
  auto* items = qobject_cast<QStandardItemModel*>(detector_->model());
  items->item(0)->setEnabled(ThresholdFits(settings.target, settings.precoder));
  detector_->setCurrentIndex(settings.detector == lab::DetectorKind::kThreshold ? 0 : 1);
  seed_->setValue(static_cast<int>(settings.seed));
  block_bits_->setValue(settings.block_bits);
  run_label_->setText(settings.block_bits > lab::kWindowRunBits
                          ? tr("Block: the bits of the main window's run %1, continued by run %2")
                                .arg(settings.run)
                                .arg(settings.run + 1)
                          : tr("Block: the bits of the main window's run %1").arg(settings.run));
  ber_->setLabTarget(settings.target, settings.seed, settings.snr_definition);
  refreshViews();
}

void LabWindow::refreshViews() {
  readback_->update();
  eye_->refresh();
  trellis_->refresh();
  response_->update();
}

}  // namespace vorlund::labwindow
