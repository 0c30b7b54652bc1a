/*
 * Drives the lab's window as a user would and checks that the engine gets the chosen settings,
 * that the pictures are the engine's for them, and that layout, repaints and texts hold on a
 * laptop's and on a small screen. Controls are found by accessible name. Results are computed by a
 * worker, so a test first changes controls, then calls ShownPictures, which waits until the window
 * has caught up, and only then compares. The Expect helpers are shared by the layout tests and
 * read painted texts through TextRecorder, because the views draw their texts themselves and have
 * no labels to ask.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "labengine/chain/ideal_chain.h"
#include "labengine/errors.h"
#include "labengine/pictures/pictures.h"
#include "labwindow/ber_panel.h"
#include "labwindow/density_ber_panel.h"
#include "labwindow/head_view.h"
#include "labwindow/lab_window.h"
#include "labwindow/picture_view.h"
#include "labwindow/plot_frame.h"
#include "labwindow/readback_view.h"
#include "labwindow/trellis_view.h"
#include "tests/labwindow/lab_test_support.h"
#include "tests/labwindow/text_recorder.h"

namespace vorlund::labwindow {
namespace {

// One user action with its effect, stated as a difference from the default settings, so a case
// also fails when a compared setting moves that should have stayed.
struct ControlCase {
  const char* what;
  std::function<void(LabWindow&)> act;            // what the user does
  std::function<void(lab::LabSettings&)> expect;  // how the settings the engine gets change from the defaults
};

// The index is the place in the box: 1 is PR4, the default, 2 is EPR4 and 3 is E2PR4. Reordering
// the box changes what the tests choose.
void ChooseTarget(LabWindow& lab, int index) {
  Control<QComboBox>(lab, "Target")->setCurrentIndex(index);
}

// Chooses the custom entry, which is the last in the box, before typing. Selecting the old text
// makes the new list replace it instead of being added to it, and Return commits the list.
void TypeCustom(LabWindow& lab, const char* text) {
  ChooseTarget(lab, Control<QComboBox>(lab, "Target")->count() - 1);
  QLineEdit* custom = Control<QLineEdit>(lab, "Custom target coefficients");
  custom->setFocus();
  custom->selectAll();
  QTest::keyClicks(custom, text);
  QTest::keyClick(custom, Qt::Key_Return);
}

// Each case acts on a window of its own. An empty expectation means that the settings end at the
// defaults, either because the input was refused or because a detour was undone.
const ControlCase kControlCases[] = {
    {"EPR4 has no threshold detector, so the Viterbi decides",
     [](LabWindow& lab) {
       // The threshold detector is asked for first, so the switch to EPR4 has to override a choice
       // the user made, not just keep the default.
       Control<QComboBox>(lab, "Detector")->setCurrentIndex(0);
       ChooseTarget(lab, 2);
     },
     [](lab::LabSettings& s) {
       s.target = lab::Epr4();
       s.detector = lab::DetectorKind::kViterbi;
     }},
    {"precoder off", [](LabWindow& lab) { Control<QComboBox>(lab, "Precoder")->setCurrentIndex(0); },
     [](lab::LabSettings& s) { s.precoder = lab::Precoder::kOff; }},
    {"NRZI precoder", [](LabWindow& lab) { Control<QComboBox>(lab, "Precoder")->setCurrentIndex(1); },
     [](lab::LabSettings& s) { s.precoder = lab::Precoder::kNrzi; }},
    {"SNR normalised to the target's energy",
     [](LabWindow& lab) { Control<QComboBox>(lab, "SNR definition")->setCurrentIndex(2); },
     [](lab::LabSettings& s) { s.snr_definition = lab::SnrDefinition::kEnergy; }},
    {"SNR slider dragged to 7.3 dB",
     [](LabWindow& lab) { Control<QSlider>(lab, "SNR slider")->setValue(73); },
     [](lab::LabSettings& s) { s.snr_db = 7.3; }},
    {"SNR slider stepped with the keyboard",
     [](LabWindow& lab) {
       // The slider counts tenths of a decibel, so two key presses add 0.2 dB. The expectation
       // rounds the default to tenths and adds 2 there: 14.0 dB would go from 140 to 142 and come
       // out as 14.2.
       QSlider* slider = Control<QSlider>(lab, "SNR slider");
       slider->setFocus();
       QTest::keyClick(slider, Qt::Key_Right);
       QTest::keyClick(slider, Qt::Key_Right);
     },
     [](lab::LabSettings& s) { s.snr_db = static_cast<double>(std::lround(s.snr_db * 10.0) + 2) / 10.0; }},
    {"SNR typed in the box", [](LabWindow& lab) { Control<QDoubleSpinBox>(lab, "SNR")->setValue(-2.5); },
     [](lab::LabSettings& s) { s.snr_db = -2.5; }},
    {"threshold detector", [](LabWindow& lab) { Control<QComboBox>(lab, "Detector")->setCurrentIndex(0); },
     [](lab::LabSettings& s) { s.detector = lab::DetectorKind::kThreshold; }},
    {"seed", [](LabWindow& lab) { Control<QSpinBox>(lab, "Seed")->setValue(99); },
     [](lab::LabSettings& s) { s.seed = 99; }},
    {"longest block", [](LabWindow& lab) { Control<QSpinBox>(lab, "Block length")->setValue(64); },
     [](lab::LabSettings& s) { s.block_bits = 64; }},
    {"a custom list", [](LabWindow& lab) { TypeCustom(lab, "2, 1"); },
     [](lab::LabSettings& s) {
       s.target = lab::ParseTarget("2, 1");
       s.precoder = lab::Precoder::kOff;  // an even h0 has no target precoder
     }},
    {"a real custom list", [](LabWindow& lab) { TypeCustom(lab, "1 -0.09 -0.68"); },
     [](lab::LabSettings& s) {
       s.target = lab::MakeTarget({1, -0.09, -0.68});
       s.precoder = lab::Precoder::kOff;  // nor has a real target
     }},
    {"a bad custom list keeps the target", [](LabWindow& lab) { TypeCustom(lab, "0,1,1"); },
     [](lab::LabSettings&) {}},
    {"the precoder comes back after a target without one",
     [](LabWindow& lab) {
       // The custom list switches the precoder off, as the case for the same list above shows.
       // Going back to PR4 has to restore it, so nothing differs from the defaults at the end.
       TypeCustom(lab, "2, 1");
       ChooseTarget(lab, 1);
     },
     [](lab::LabSettings&) {}},
    {"the threshold detector comes back after a target without one",
     [](LabWindow& lab) {
       // EPR4 forces the Viterbi detector in between. The earlier choice has to be remembered and
       // return with PR4, so the expected end is the threshold detector and not the default.
       Control<QComboBox>(lab, "Detector")->setCurrentIndex(0);
       ChooseTarget(lab, 2);
       ChooseTarget(lab, 1);
     },
     [](lab::LabSettings& s) { s.detector = lab::DetectorKind::kThreshold; }},
};

// Runs each control case and compares three stages in turn: the settings the window holds, the
// block the worker computed, and the widgets and BER panel that have to agree with them.
TEST(LabControls, DriveTheEnginesParameters) {
  for (const ControlCase& c : kControlCases) {
    SCOPED_TRACE(c.what);
    LabWindow lab;
    lab.show();
    c.act(lab);
    lab::LabSettings expected;
    c.expect(expected);
    // Waits for the worker, so it has to come after the action; the pictures read before would
    // still be those of the defaults.
    const lab::LabPictures& shown = ShownPictures(lab);
    const lab::LabSettings& got = lab.settings();
    // Ties the pictures to the controls: if they had been computed for an earlier request, the
    // comparisons of the block below would say little.
    EXPECT_EQ(shown.settings, got);
    EXPECT_EQ(got.target, expected.target);
    EXPECT_EQ(got.precoder, expected.precoder);
    EXPECT_DOUBLE_EQ(got.snr_db, expected.snr_db);
    EXPECT_EQ(got.detector, expected.detector);
    EXPECT_EQ(got.seed, expected.seed);
    EXPECT_EQ(got.block_bits, expected.block_bits);

    // The pictures are the engine's for exactly these settings.
    EXPECT_EQ(got.snr_definition, expected.snr_definition);
    // Built from the expected settings and not from those the window reports, so a setting that is
    // lost on its way to the worker shows as a different wave. The same seed gives the same noise,
    // which allows exact comparison.
    const lab::ReadbackBlock reference = lab::MakeReadback(
        lab::IdealChain(lab::Trellis(expected.target, expected.precoder),
                        lab::SigmaFromSnr(expected.snr_db, expected.snr_definition, expected.target)),
        lab::LabModel::BlockData(expected.run, expected.block_bits), expected.seed);
    EXPECT_EQ(shown.block.noisy_wave, reference.noisy_wave);
    EXPECT_EQ(shown.block.viterbi_decisions, reference.viterbi_decisions);
    EXPECT_EQ(shown.block.threshold_decisions, reference.threshold_decisions);
    // Slider and box show the same SNR.
    EXPECT_EQ(Control<QSlider>(lab, "SNR slider")->value(),
              static_cast<int>(std::lround(expected.snr_db * 10)));
    EXPECT_DOUBLE_EQ(Control<QDoubleSpinBox>(lab, "SNR")->value(), expected.snr_db);
    // The BER panel sweeps the lab's target with the lab's seed.
    const auto sweeps = lab.berPanel().sweepParameters();
    // Fatal because front() on an empty list is undefined.
    ASSERT_FALSE(sweeps.empty());
    EXPECT_EQ(sweeps.front().target, expected.target);
    EXPECT_EQ(sweeps.front().seed, expected.seed);
  }
}

// The expected text is taken from the engine's parser at run time, so rewording its message does
// not break the test. The refused list must also leave the target at PR4.
TEST(LabControls, RefusedCustomListShowsTheEnginesMessage) {
  LabWindow lab;
  lab.show();
  TypeCustom(lab, "1, x, 2");
  std::string message;
  try {
    lab::ParseTarget("1, x, 2");
  } catch (const lab::InputError& error) {
    message = error.what();
  }
  // If the parser accepted the text, the message would be empty and could match an empty label;
  // this rules that out.
  ASSERT_FALSE(message.empty());
  EXPECT_EQ(Control<QLabel>(lab, "Target message")->text().toStdString(), message);
  EXPECT_EQ(lab.settings().target, lab::Pr4());
}

// The Target box names what runs: a custom list that is a built-in target shows that target, any other
// shows its coefficients, whatever the box showed before.
TEST(LabControls, TargetBoxShowsWhatIsSimulated) {
  const struct {
    const char* typed;
    QString shown;
  } cases[] = {{"1,2,1", QStringLiteral("1,2,1")}, {"1, 0, -1", QStringLiteral("PR4")}};
  for (const auto& c : cases) {
    LabWindow lab;
    lab.show();
    ChooseTarget(lab, 3);  // E2PR4
    TypeCustom(lab, c.typed);
    EXPECT_TRUE(Control<QComboBox>(lab, "Target")->currentText().contains(c.shown))
        << c.typed << " shows " << Control<QComboBox>(lab, "Target")->currentText().toStdString();
  }
}

// Types 100 where 64 is the most. The value must not be clamped: after Return the block still has
// its 40 bits. A valid 48 afterwards is taken and clears the message.
TEST(LabControls, OutOfRangeBlockLengthIsSaidAndNotTaken) {
  LabWindow lab;
  lab.show();
  QSpinBox* bits = Control<QSpinBox>(lab, "Block length");
  QLabel* message = Control<QLabel>(lab, "Block length message");
  // Measured while there is no message, to show later that the label keeps room for one from the
  // start.
  const int height = message->height();
  bits->setFocus();
  bits->selectAll();
  QTest::keyClicks(bits, "100");
  EXPECT_TRUE(message->text().contains(QStringLiteral("64"))) << message->text().toStdString();
  QTest::keyClick(bits, Qt::Key_Return);
  EXPECT_EQ(lab.settings().block_bits, 40);
  EXPECT_EQ(message->height(), height) << "the message moved the rows under it";
  bits->selectAll();
  QTest::keyClicks(bits, "48");
  QTest::keyClick(bits, Qt::Key_Return);
  EXPECT_TRUE(message->text().isEmpty());
  EXPECT_EQ(lab.settings().block_bits, 48);
}

// The head view's controls reach the engine's design: the shown picture is the one for their values.
TEST(LabControls, HeadControlsDriveTheDesign) {
  LabWindow lab;
  lab.show();
  Control<QDoubleSpinBox>(lab, "Density")->setValue(2.5);
  Control<QSpinBox>(lab, "Equalizer taps")->setValue(15);
  QComboBox* target = Control<QComboBox>(lab, "Equalizer target");
  // The entry is found by the data behind it, so its caption can be reworded freely.
  target->setCurrentIndex(target->findData(QStringLiteral("gpr4")));
  const lab::LabPictures& shown = ShownPictures(lab);
  // Only the three values set in the window are filled in. The rest are the engine's defaults, so
  // the test also needs the lab's head settings to start from the same ones.
  lab::DesignParameters parameters;
  parameters.channel.density = 2.5;
  parameters.equalizer_taps = 15;
  parameters.target = lab::ParseTargetChoice("gpr4");
  const lab::HeadPicture expected = lab::MakeHeadPicture(parameters);
  EXPECT_EQ(shown.head.density, 2.5);
  EXPECT_EQ(shown.head.design.equalizer, expected.design.equalizer);
  EXPECT_EQ(shown.head.design.target, expected.design.target);
  // The designed gpr4 target has four coefficients; a fixed target left in place would probably
  // differ in length.
  EXPECT_EQ(shown.head.design.target.size(), 4u);
}

// On the Lorentzian channel the block is the head's chain at the lab's SNR as head SNR; the controls the
// design decides are greyed, and the Target box names the designed target. Back on the ideal channel all
// returns.
TEST(LabControls, LorentzianChannelRunsTheHeadsChain) {
  LabWindow lab;
  lab.show();
  Control<QDoubleSpinBox>(lab, "Density")->setValue(2.5);
  QComboBox* head_target = Control<QComboBox>(lab, "Equalizer target");
  head_target->setCurrentIndex(head_target->findData(QStringLiteral("gpr4")));
  // 200 tenths are 20 dB, which the expected chain below takes as its head SNR.
  Control<QSlider>(lab, "SNR slider")->setValue(200);
  QComboBox* channel = Control<QComboBox>(lab, "Channel");
  channel->setCurrentIndex(channel->findData(static_cast<int>(lab::LabChannel::kLorentzian)));

  const lab::LabPictures& shown = ShownPictures(lab);
  ASSERT_TRUE(shown.head_channel());
  // The chain is built without a precoder and with the Viterbi detector, though the lab's controls
  // were left at their defaults: on this channel the design settles both.
  const lab::PhysicalChain expected({.channel = {.density = 2.5, .jitter = 0.0, .head_snr_db = 20.0},
                                     .equalizer_taps = lab::kDefaultEqualizerTaps,
                                     .target = lab::ParseTargetChoice("gpr4"),
                                     .delay = std::nullopt},
                                    {lab::DetectorKind::kViterbi, lab::Precoder::kOff});
  EXPECT_EQ(shown.target(), expected.trellis().target());
  // Run 1 and 40 bits are the lab's defaults, which this test has not touched.
  const lab::ReadbackBlock block =
      lab::MakeReadback(expected, lab::LabModel::BlockData(1, 40), lab.settings().seed);
  EXPECT_EQ(shown.block.noisy_samples, block.noisy_samples);
  EXPECT_EQ(shown.head.design.target, expected.design().target) << "the head view shows another design";
  // The designed target has no threshold detector, so its decisions have to be empty and not left
  // over from the ideal channel.
  EXPECT_TRUE(shown.block.threshold_decisions.empty());

  QComboBox* target = Control<QComboBox>(lab, "Target");
  EXPECT_TRUE(target->currentText().startsWith(QStringLiteral("GPR 4 designed")))
      << target->currentText().toStdString();
  for (const char* name : {"Target", "Precoder", "SNR definition", "Detector"})
    EXPECT_FALSE(Control<QWidget>(lab, name)->isEnabled()) << name;
  EXPECT_TRUE(Control<QLabel>(lab, "Noise standard deviation")->text().contains(QStringLiteral("Et/N0")));

  channel->setCurrentIndex(channel->findData(static_cast<int>(lab::LabChannel::kIdeal)));
  // A new reference is taken because the earlier one belongs to the frame of the other channel.
  const lab::LabPictures& ideal = ShownPictures(lab);
  EXPECT_FALSE(ideal.head_channel());
  EXPECT_EQ(ideal.target(), lab::Pr4());
  EXPECT_TRUE(target->isEnabled());
  EXPECT_TRUE(target->currentText().contains(QStringLiteral("PR4"))) << target->currentText().toStdString();
}

// Looks at one drawn text at a time, so a phrase that a view draws in two pieces is not found.
// Searching for a part of the text leaves numbers and units around it free to change.
bool Painted(QWidget& view, const QString& wanted) {
  for (const TextRecorder::Text& text : TextRecorder::Painted(view))
    if (text.text.contains(wanted)) return true;
  return false;
}

// The window opens with the head view saying it is computing, and the worker, not the GUI thread, runs the
// design and the LMS; the view shows the picture once it arrives.
TEST(LabHead, FirstPictureComesFromTheWorker) {
  LabWindow lab;
  lab.show();
  QWidget* view = Control<QWidget>(lab, "Head and equalizer");
  ASSERT_NE(view, nullptr);
  view->resize(720, 420);
  // These three checks stand before the first wait for the worker. Moved below ShownPictures they
  // would meet the finished picture.
  EXPECT_TRUE(lab.frame().pictures->head_pending);
  EXPECT_TRUE(Painted(*view, QStringLiteral("Computing")));
  EXPECT_FALSE(Painted(*view, QStringLiteral("LMS from zero taps")));

  const lab::LabPictures& shown = ShownPictures(lab);
  EXPECT_FALSE(shown.head_pending);
  // The picture records the thread that computed it, and this test runs on the GUI thread, so
  // equal ids would mean that the window was blocked by the design.
  EXPECT_NE(shown.head_thread, std::this_thread::get_id());
  // The error curve has one value for each window of symbols, hence the quotient.
  EXPECT_EQ(shown.head.lms_error.size(), lab::kHeadLmsSymbols / lab::kHeadLmsWindow);
  EXPECT_FALSE(Painted(*view, QStringLiteral("Computing")));
  EXPECT_TRUE(Painted(*view, QStringLiteral("LMS from zero taps")));
}

// The LMS step box reaches the model and the curve; a step past the engine's bound is said to diverge in the
// curve's status and axis, and the curve and its arrow stay on the chart.
TEST(LabHead, LmsStepDrivesTheCurveAndDivergenceIsSaid) {
  LabWindow lab;
  lab.show();
  QWidget* view = Control<QWidget>(lab, "Head and equalizer");
  QDoubleSpinBox* step = Control<QDoubleSpinBox>(lab, "LMS step");
  ASSERT_NE(view, nullptr);
  ASSERT_NE(step, nullptr);
  view->resize(720, 420);
  const double bound = ShownPictures(lab).head.design.lms_step_bound;
  ASSERT_GT(bound, 0.0);
  // The spin box would clamp a step above its maximum, and the diverging case would then quietly
  // test a smaller one.
  ASSERT_LT(1.5 * bound, step->maximum());

  // The middle step is one and a half times the bound, rounded to four decimals so that the box
  // can hold it unchanged: a bound of 0.03117 gives 0.046755, then 467.55, then 468 and so 0.0468.
  // The last case returns to a small step, to show that the notice of divergence goes away again.
  const struct {
    double step;
    bool diverges;
  } cases[] = {{0.02, false}, {std::round(1.5 * bound * 1e4) / 1e4, true}, {0.001, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    step->setValue(c.step);
    const lab::LabPictures& shown = ShownPictures(lab);
    EXPECT_EQ(shown.settings.lms_step, c.step);
    EXPECT_EQ(shown.head.lms_step, c.step);
    EXPECT_EQ(shown.head.lms_diverged, c.diverges);
    // Compared with the flag in both directions, so the words also have to be absent when the step
    // converges.
    EXPECT_EQ(Painted(*view, QStringLiteral("diverges after")), c.diverges);
    EXPECT_EQ(Painted(*view, QStringLiteral("MSE → ∞")), c.diverges);
    EXPECT_TRUE(Painted(*view, QStringLiteral("μ = %1 (").arg(c.step, 0, 'g', 3)));
    // A diverging curve grows upwards and to the right; a NaN fails every comparison.
    for (const QRectF& stroke : TextRecorder::Strokes(*view))
      EXPECT_TRUE(stroke.top() >= -2.0 && stroke.left() >= -2.0 && stroke.right() <= view->width() + 2.0)
          << stroke.x() << "," << stroke.y() << " " << stroke.width() << " x " << stroke.height();
  }
}

// Counts the paints of every picture view, by accessible name.
class PaintCounter : public QObject {
 public:
  // Filters the picture views that exist now; one created later would not be counted. Declared
  // after the window in the test, the counter is destroyed before it.
  explicit PaintCounter(LabWindow& lab) {
    for (PictureView* view : lab.findChildren<PictureView*>()) view->installEventFilter(this);
  }
  // A view has no entry until its first paint, so a missing name means zero.
  std::map<QString, int> counts;

 protected:
  // Returning false lets the paint go on to the view; true would swallow it, and the views would
  // stay unpainted while being counted.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++counts[static_cast<QWidget*>(watched)->accessibleName()];
    return false;
  }
};

// A change and the views it may touch. Each name under repainted needs at least one paint and each
// under untouched none; setup may be empty when the default window will do.
struct RepaintCase {
  const char* what;
  std::function<void(LabWindow&)> setup;  // before the window has caught up
  std::function<void(LabWindow&)> act;
  std::vector<QString> repainted;
  std::vector<QString> untouched;
};

// With every view at once a change repaints the views that show it, no other, and never two in one turn of
// the event loop, so input waits for one view's paint at most.
TEST(LabWindow, AChangeRepaintsItsViewsOneATurn) {
  const QString readback = QStringLiteral("Readback"), eye = QStringLiteral("Eye diagram"),
                trellis = QStringLiteral("Trellis"), response = QStringLiteral("Frequency response"),
                head = QStringLiteral("Head and equalizer");
  const RepaintCase kCases[] = {
      {"a target",
       {},
       [](LabWindow& lab) { ChooseTarget(lab, 3); },
       {readback, eye, trellis, response},
       {head}},
      {"an SNR step",
       {},
       [](LabWindow& lab) { Control<QSlider>(lab, "SNR slider")->setValue(141); },
       {readback, eye, trellis},
       {response, head}},
      {"a density",
       {},
       [](LabWindow& lab) { Control<QDoubleSpinBox>(lab, "Density")->setValue(2.5); },
       {head},
       {readback, eye, trellis, response}},
      {"a density on the head's channel, which designs a GPR target anew",
       [](LabWindow& lab) {
         // With the head's channel and a designed target, a new density changes the target itself,
         // and through it all five views. In the case before, on the ideal channel, it reaches the
         // head view alone.
         QComboBox* channel = Control<QComboBox>(lab, "Channel");
         channel->setCurrentIndex(channel->findData(static_cast<int>(lab::LabChannel::kLorentzian)));
         QComboBox* design = Control<QComboBox>(lab, "Equalizer target");
         design->setCurrentIndex(design->findData(QStringLiteral("gpr5")));
       },
       [](LabWindow& lab) { Control<QDoubleSpinBox>(lab, "Density")->setValue(2.5); },
       {readback, eye, trellis, response, head},
       {}},
  };
  for (const RepaintCase& c : kCases) {
    LabWindow lab;
    lab.setAllViews(true);
    lab.resize(1280, 800);
    lab.show();
    if (c.setup) c.setup(lab);
    // The window has to be idle before the counter is installed, or paints of the opening and the
    // setup would be charged to the change.
    ShownPictures(lab);
    QApplication::processEvents();
    PaintCounter counter(lab);
    c.act(lab);
    int most_in_a_turn = 0;
    // Runs the event loop once and counts the views whose number of paints grew. A view that
    // paints twice in a turn counts once, because the rule is about different views sharing a
    // turn.
    const auto turn = [&] {
      const std::map<QString, int> before = counter.counts;
      QApplication::processEvents();
      int views = 0;
      for (const auto& [name, count] : counter.counts)
        views += count != (before.contains(name) ? before.at(name) : 0);
      most_in_a_turn = std::max(most_in_a_turn, views);
    };
    // At most 30 000 turns of at least a millisecond, so about 30 seconds. ShownPictures would not
    // do here, as it runs the event loop itself and the turns could not be told apart.
    for (int waited = 0; !lab.caughtUp() && waited < 30'000; ++waited) {
      turn();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(lab.caughtUp()) << c.what;
    // The window can have caught up while its last repaints are still queued; these turns let them
    // happen, and they too must come singly.
    for (int i = 0; i < 3; ++i) turn();
    // Exactly one, not at most one: zero would mean that no paint was seen and that the limit had
    // not been tested.
    EXPECT_EQ(most_in_a_turn, 1) << c.what;
    for (const QString& name : c.repainted)
      EXPECT_GE(counter.counts[name], 1) << c.what << ": " << name.toStdString();
    for (const QString& name : c.untouched)
      EXPECT_EQ(counter.counts[name], 0) << c.what << ": " << name.toStdString();
  }
}

// Moves through the trellis by keyboard and then by pointer. Three steps right and one down lead
// to step 3, state 1, whose metric the readout has to give to four decimals as the engine recorded
// it.
TEST(LabTrellis, KeyboardAndPointerShowAStatesPathMetric) {
  LabWindow lab;
  lab.show();
  lab.setAllViews(true);
  TrellisView* trellis = lab.findChild<TrellisView*>();
  ASSERT_NE(trellis, nullptr);
  // Only a shown view can take the focus, which is why all views were switched on before this.
  trellis->setFocus();
  for (int i = 0; i < 3; ++i) QTest::keyClick(trellis, Qt::Key_Right);
  QTest::keyClick(trellis, Qt::Key_Down);
  ASSERT_TRUE(trellis->current().has_value());
  EXPECT_EQ(trellis->current()->step, 3);
  EXPECT_EQ(trellis->current()->state, 1);
  const lab::TrellisRecord& record = ShownPictures(lab).block.trellis;
  const double metric = record.Metric(3, 1);
  const QString readout = Control<QLabel>(lab, "Trellis state")->text();
  EXPECT_TRUE(readout.contains(QString::number(metric, 'f', 4))) << readout.toStdString();

  // Moving the pointer replaces the keyboard's choice. The centre has to lie nearest another node
  // than step 3, state 1, or the inequality below would fail.
  QTest::mouseMove(trellis, trellis->rect().center());
  ASSERT_TRUE(trellis->current().has_value());
  EXPECT_NE(*trellis->current(), (TrellisView::Node{3, 1}));
  EXPECT_EQ(Control<QLabel>(lab, "Trellis state")->text(), trellis->describe(*trellis->current()));
}

// The controls stand whole in their column: it scrolls up and down only, so a row wider than the column
// would be cut at its right.
void ExpectWholeControls(LabWindow& lab) {
  for (auto* scroll : lab.findChildren<QScrollArea*>()) {
    // Picks the column of controls by its content: it holds spin boxes, as the area with the views
    // does, but not the BER panel.
    if (scroll->widget() == nullptr || scroll->widget()->findChild<QSpinBox*>() == nullptr ||
        scroll->widget()->findChild<BerPanel*>() != nullptr)
      continue;
    EXPECT_LE(scroll->widget()->minimumSizeHint().width(), scroll->viewport()->width())
        << "the controls need more width than their column has";
  }
}

// Captions the views paint into their cached layers: the check below must see them as well.
const struct {
  const char* view;
  const char* caption;
} kLayerCaptions[] = {{"Readback", "time (bit periods)"},
                      {"Readback", "value"},
                      {"Eye diagram", "time from the sampling instant (bit periods)"},
                      {"Eye diagram", "hits (log)"}};

// Every text each visible picture paints, its cached layers' included, is whole: inside the picture and not
// cut short with an ellipsis.
void ExpectWholeTexts(LabWindow& lab) {
  std::vector<QWidget*> pictures;
  for (PictureView* view : lab.findChildren<PictureView*>()) pictures.push_back(view);
  // The BER curve is fetched by name, as it is not among the picture views collected above.
  pictures.push_back(Control<QWidget>(lab, "BER curve"));
  for (QWidget* picture : pictures) {
    // Hidden pictures are skipped, so in tabs the caller has to show each page and call this
    // again.
    if (!picture->isVisible()) continue;
    // Half a pixel of slack on each side, since text rectangles have fractional sizes.
    const QRectF inside = QRectF(picture->rect()).adjusted(-0.5, -0.5, 0.5, 0.5);
    const std::vector<TextRecorder::Text> texts = TextRecorder::Painted(*picture);
    for (const auto& [view, caption] : kLayerCaptions) {
      // Without this proof the checks below would pass for texts the recorder never saw, such as
      // those drawn into a cached layer.
      if (picture->accessibleName() != QLatin1String(view)) continue;
      EXPECT_TRUE(
          std::any_of(texts.begin(), texts.end(),
                      [&](const TextRecorder::Text& text) { return text.text == QLatin1String(caption); }))
          << view << " paints no \"" << caption << "\" the test can see";
    }
    for (const TextRecorder::Text& text : texts) {
      const std::string where = picture->accessibleName().toStdString() + " " +
                                std::to_string(picture->width()) + " wide: \"" + text.text.toStdString() +
                                "\"";
      // 0x2026 is the single ellipsis character that Qt puts in when it elides a text.
      EXPECT_FALSE(text.text.contains(QChar(0x2026))) << where << " is cut short";
      EXPECT_TRUE(inside.contains(text.rect))
          << where << " runs out of its picture, " << picture->height() << " high, at y " << text.rect.y()
          << " to " << text.rect.bottom();
    }
  }
}

// The head view's panels keep their least size, the place it stands in shows at least one whole, and its
// text (the summary's too) keeps the lab's size.
void ExpectReadableHead(LabWindow& lab) {
  auto* head = lab.findChild<HeadView*>();
  ASSERT_NE(head, nullptr);
  // The least panel sizes are given in lines of text, so they grow with the font; the pixels
  // needed are worked out from its height here.
  const double line = QFontMetricsF(head->font()).height();
  for (const QRectF& panel : head->panelAreas()) {
    EXPECT_GE(panel.width(), line * HeadView::kPanelWidthLines - 0.5);
    EXPECT_GE(panel.height(), line * HeadView::kPanelHeightLines - 0.5);
  }
  // The scroll area around the view. The view may be taller than the area, but one whole panel has
  // to fit in it at a time.
  QWidget* place = Control<QWidget>(lab, "Head and equalizer panels");
  EXPECT_GE(place->height(), line * HeadView::kPanelHeightLines - 0.5);
  EXPECT_GE(place->width(), line * HeadView::kPanelWidthLines - 0.5);
  // A text lower than one line of the view's font was drawn in a smaller font to make it fit,
  // which this forbids.
  for (const TextRecorder::Text& text : TextRecorder::Painted(*head))
    EXPECT_GE(text.rect.height(), line - 0.5)
        << "\"" << text.text.toStdString() << "\" is smaller than the lab's text";
}

// The readback's plot stands a few lines high and names every noiseless sample level on its y axis.
void ExpectReadableReadback(LabWindow& lab) {
  auto* readback = lab.findChild<ReadbackView*>();
  ASSERT_NE(readback, nullptr);
  const double line = QFontMetricsF(readback->font()).height();
  const QRectF plot = readback->plotFrame().plot();
  EXPECT_GE(plot.height(), line * 3.5) << "in a readback " << readback->height() << " high";
  std::vector<double> labels;
  // Collects the labels of the y axis by place and content: the text has to be a number, end left
  // of the plot and lie within a line of its height. A caption such as value fails the conversion,
  // and the numbers of the x axis fail on their position.
  for (const TextRecorder::Text& text : TextRecorder::Painted(*readback)) {
    bool number = false;
    const double value = text.text.toDouble(&number);
    if (number && text.rect.right() <= plot.left() + 0.5 && text.rect.center().y() >= plot.top() - line &&
        text.rect.center().y() <= plot.bottom() + line)
      labels.push_back(value);
  }
  // Levels are compared exactly, so a label that shows a rounded level does not count as naming
  // it.
  for (const double level : lab.frame().pictures->levels)
    EXPECT_NE(std::find(labels.begin(), labels.end(), level), labels.end())
        << "no y label at the sample level " << level << " of a plot " << plot.height() << " high";
}

// A laptop's screen: every view at once at 1280 x 800 without scrolling, whatever the status says, and
// every picture's titles whole, the readback's levels named.
TEST(LabWindow, EveryViewAtOnceFitsA1280By800Screen) {
  LabWindow lab;
  lab.setAllViews(true);
  lab.resize(1280, 800);
  lab.show();
  // Written straight into the label, so a long status is tested without running and cancelling a
  // sweep.
  Control<QLabel>(lab, "Sweep status")->setText("Sweep cancelled; the points shown so far are kept.");
  QApplication::processEvents();
  ShownPictures(lab);
  // The frame that has just arrived may still wait to be laid out and painted; this turn brings
  // the window up to date before it is measured.
  QApplication::processEvents();
  ExpectWholeTexts(lab);
  ExpectWholeControls(lab);
  EXPECT_LE(lab.width(), 1280);
  EXPECT_LE(lab.height(), 800);
  // The area with the views is the one that holds the BER panel, the opposite of the choice made
  // in ExpectWholeControls.
  QScrollArea* tiles = nullptr;
  for (auto* scroll : lab.findChildren<QScrollArea*>())
    if (scroll->widget() != nullptr && scroll->widget()->findChild<BerPanel*>() != nullptr) tiles = scroll;
  ASSERT_NE(tiles, nullptr);
  // A scroll bar whose maximum is zero has nothing to scroll, so all the views fit as they are.
  EXPECT_EQ(tiles->verticalScrollBar()->maximum(), 0)
      << "views " << tiles->widget()->height() << " high in " << tiles->viewport()->height();
  EXPECT_EQ(tiles->horizontalScrollBar()->maximum(), 0)
      << "views " << tiles->widget()->width() << " wide in " << tiles->viewport()->width();
  QWidget* head = Control<QWidget>(lab, "Head and equalizer");
  ASSERT_NE(head, nullptr);
  EXPECT_TRUE(head->isVisible());
  EXPECT_GE(head->width(), head->minimumSizeHint().width());
  EXPECT_GE(head->height(), head->minimumSizeHint().height());
  ExpectReadableHead(lab);
  ExpectReadableReadback(lab);
}

// With every view at once the head's panels stand under each other; Alt+6 focuses them and the keyboard
// scrolls to the last.
TEST(LabWindow, HeadPanelsScrollFromTheKeyboard) {
  LabWindow lab;
  lab.setAllViews(true);
  lab.resize(1280, 800);
  lab.show();
  QApplication::processEvents();
  auto* panels = Control<QScrollArea>(lab, "Head and equalizer panels");
  ASSERT_NE(panels, nullptr);
  // If nothing could be scrolled, the last comparison would be 0 with 0 and prove nothing.
  ASSERT_GT(panels->verticalScrollBar()->maximum(), 0);
  // Sent to the window and not to the panels, so it is the shortcut that has to move the focus.
  QTest::keyClick(&lab, Qt::Key_6, Qt::AltModifier);
  EXPECT_TRUE(panels->hasFocus());
  // The keys go to whichever widget has the focus, as a user's would. Pages beyond the end change
  // nothing, so five may be more than needed.
  for (int i = 0; i < 5; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
  EXPECT_EQ(panels->verticalScrollBar()->value(), panels->verticalScrollBar()->maximum());
}

// An 800 x 600 screen in tabs: the window fits, and each page, the BER plot and its buttons get at least
// the room they ask for.
TEST(LabWindow, EveryTabFitsAn800By600Screen) {
  LabWindow lab;
  lab.resize(800, 600);
  lab.show();
  QApplication::processEvents();
  // A window whose layout needs more room grows past the size asked for, and that shows here.
  EXPECT_LE(lab.width(), 800);
  EXPECT_LE(lab.height(), 600);
  ExpectWholeControls(lab);
  QTabWidget* tabs = Control<QTabWidget>(lab, "Views");
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    // Lays the newly shown page out before it is measured.
    QApplication::processEvents();
    QWidget* page = tabs->widget(i);
    SCOPED_TRACE(tabs->tabText(i).toStdString());
    EXPECT_GE(page->width(), page->minimumSizeHint().width());
    EXPECT_GE(page->height(), page->minimumSizeHint().height());
    ExpectWholeTexts(lab);
  }
  QWidget* plot = Control<QWidget>(lab, "BER curve");
  EXPECT_GE(plot->width(), plot->minimumSizeHint().width());
  EXPECT_GE(plot->height(), plot->minimumSizeHint().height());
  for (const char* button : {"Start sweep", "Export picture as SVG"}) {
    QWidget* widget = Control<QWidget>(lab, button);
    // The button's rectangle is carried into the panel's coordinates, so containment means that
    // the whole button shows and not just its corner.
    const QRect in_panel(widget->mapTo(&lab.berPanel(), QPoint(0, 0)), widget->size());
    EXPECT_TRUE(lab.berPanel().rect().contains(in_panel)) << button;
  }

  // The explorer's BER mode after a short sweep: its page fits and its texts are whole.
  tabs->setCurrentIndex(tabs->count() - 1);
  Control<QRadioButton>(lab, "Explorer shows BER")->click();
  // Ten errors, ten events and at most 1e4 bits keep the sweep short; what matters here is the
  // finished plot and its texts, not the accuracy of the points.
  Control<QSpinBox>(lab, "Bit errors per density point")->setValue(10);
  Control<QSpinBox>(lab, "Error events per density point")->setValue(10);
  QComboBox* bits = Control<QComboBox>(lab, "Most bits per density point");
  bits->setCurrentIndex(bits->findText(QStringLiteral("1e4")));
  Control<QPushButton>(lab, "Run density sweep")->click();
  auto* density = lab.findChild<DensityBerPanel*>();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !density->running(); }, 60'000));
  QApplication::processEvents();
  QWidget* page = tabs->currentWidget();
  EXPECT_GE(page->width(), page->minimumSizeHint().width());
  EXPECT_GE(page->height(), page->minimumSizeHint().height());
  ExpectWholeTexts(lab);
}

// Where every picture and the controls' panel stand in the window.
std::vector<QRect> Places(LabWindow& lab) {
  // Positions are relative to the window, so moving the window does not alter them. Its geometry
  // is added last to notice one that grew. The order follows the widget tree, so lists from the
  // same window can be compared item by item.
  std::vector<QRect> places;
  for (PictureView* view : lab.findChildren<PictureView*>())
    places.emplace_back(view->mapTo(&lab, QPoint(0, 0)), view->size());
  places.emplace_back(Control<QWidget>(lab, "BER curve")->mapTo(&lab, QPoint(0, 0)),
                      Control<QWidget>(lab, "BER curve")->size());
  places.push_back(lab.geometry());
  return places;
}

// Hints, readouts and status lines come and go; the pictures around them stay where they are, on both
// screens the lab is made to fit.
TEST(LabWindow, TextsThatComeAndGoMoveNothing) {
  const struct {
    const char* screen;
    bool all;
    QSize size;
  } screens[] = {{"every view at once at 1280 x 800", true, {1280, 800}},
                 {"tabs at 800 x 600", false, {800, 600}}};
  for (const auto& screen : screens) {
    SCOPED_TRACE(screen.screen);
    LabWindow lab;
    lab.setAllViews(screen.all);
    lab.resize(screen.size);
    lab.show();
    QApplication::processEvents();
    // Has to be taken before any text is changed, as it is the layout that the rest of the test is
    // held to.
    const std::vector<QRect> before = Places(lab);

    TrellisView* trellis = lab.findChild<TrellisView*>();
    // Choosing a node replaces the hint that begins with Point at by the node's readout.
    trellis->setCurrent(TrellisView::Node{40, 3});
    // The longest status a sweep starts with: every target and every variant chosen, some not fitting.
    for (QCheckBox* box : lab.berPanel().findChildren<QCheckBox*>()) box->setChecked(true);
    // Receives the sentence about the combinations that do not fit together. It is put into the
    // status label by hand, so no sweep has to start, and it must not be empty or the label would
    // test nothing.
    QString left_out;
    lab.berPanel().sweepParameters(&left_out);
    ASSERT_FALSE(left_out.isEmpty());
    Control<QLabel>(lab, "Sweep status")->setText(left_out);
    TypeCustom(lab, "1, x, 2");
    QSpinBox* bits = Control<QSpinBox>(lab, "Block length");
    bits->setFocus();
    bits->selectAll();
    // Return is not pressed, so the message about the range is still up when the places are
    // compared.
    QTest::keyClicks(bits, "100");
    QApplication::processEvents();
    EXPECT_FALSE(Control<QLabel>(lab, "Trellis state")->text().startsWith("Point at"));
    EXPECT_FALSE(Control<QLabel>(lab, "Target message")->text().isEmpty());
    EXPECT_FALSE(Control<QLabel>(lab, "Block length message")->text().isEmpty());
    EXPECT_EQ(Places(lab), before);
    // And each is read whole where it stands (in tabs, with its view's tab shown).
    const struct {
      // The tab whose page shows the label; it is ignored when all views are visible. The two
      // messages stand among the controls beside the tabs, so for them any page would do.
      const char* name;
      int tab;
    } texts[] = {
        {"Trellis state", 2}, {"Sweep status", 4}, {"Target message", 0}, {"Block length message", 0}};
    for (const auto& [name, tab] : texts) {
      if (!screen.all) Control<QTabWidget>(lab, "Views")->setCurrentIndex(tab);
      QApplication::processEvents();
      QLabel* label = Control<QLabel>(lab, name);
      // A label that wraps is measured by the height its text needs at the present width, one that
      // does not by the width of its single line. Either must fit the room inside the label's
      // margins.
      const QRect room = label->contentsRect();
      const QRect needed = label->fontMetrics().boundingRect(room, Qt::TextWordWrap, label->text());
      EXPECT_LE(label->wordWrap() ? needed.height() : label->fontMetrics().horizontalAdvance(label->text()),
                label->wordWrap() ? room.height() : room.width())
          << name << ": \"" << label->text().toStdString() << "\" in " << room.width() << " x "
          << room.height();
    }
  }
}

// Visits each widget that can take the focus, as assistive technology reads out its name. Labels
// are exempt because their text speaks for them, and so are the scroll areas, tab bars and item
// views listed below.
TEST(LabWindow, EveryControlHasAnAccessibleName) {
  LabWindow lab;
  lab.setAllViews(true);
  for (QWidget* widget : lab.findChildren<QWidget*>()) {
    if (widget->focusPolicy() == Qt::NoFocus || qobject_cast<QLabel*>(widget) != nullptr) continue;
    // The line edit inside a spin box is Qt's own child; the name belongs on the spin box around
    // it, which is checked itself.
    if (widget->parentWidget() != nullptr && widget->parentWidget()->inherits("QAbstractSpinBox")) continue;
    if (widget->inherits("QScrollArea") || widget->inherits("QTabBar") ||
        widget->inherits("QAbstractItemView"))
      continue;
    EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->metaObject()->className();
  }
}

}  // namespace
}  // namespace vorlund::labwindow
