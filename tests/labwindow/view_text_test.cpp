#include <QApplication>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "labengine/lab/lab_model.h"
#include "labengine/pictures/response_nulls.h"
#include "labwindow/head_view.h"
#include "labwindow/lab_worker.h"
#include "labwindow/readback_view.h"
#include "labwindow/response_view.h"
#include "labwindow/trellis_view.h"
#include "tests/labwindow/text_recorder.h"

namespace vorlund::labwindow {
namespace {

// Appended piece by piece: GCC 12 at -O3 takes "text" + a temporary string for an overlapping copy
// (-Wrestrict, GCC bug 105651).
std::string Describe(const TextRecorder::Text& text) {
  const QRectF& r = text.rect;
  std::string described = "\"";
  described.append(text.text.toStdString()).append("\" at ").append(std::to_string(r.x())).append(",");
  described.append(std::to_string(r.y())).append(" ").append(std::to_string(r.width())).append(" x ");
  return described.append(std::to_string(r.height()));
}

struct RowsCase {
  const char* what;
  lab::Target target;
  lab::DetectorKind detector;
  QSize size;
};

// The rows under the readback read apart: a caption (bold for the chosen detector) never runs into its
// row's bits or into the note of a target without a threshold detector, nor into the legend above.
TEST(ReadbackRows, PaintedTextsDoNotOverlap) {
  const RowsCase cases[] = {
      {"PR4, threshold chosen, a tile of every view at once",
       lab::Pr4(),
       lab::DetectorKind::kThreshold,
       {596, 214}},
      {"PR4, Viterbi chosen, a tab", lab::Pr4(), lab::DetectorKind::kViterbi, {720, 360}},
      {"EPR4, no threshold detector, a tile", lab::Epr4(), lab::DetectorKind::kViterbi, {596, 214}},
      {"E2PR4, no threshold detector, a tab", lab::E2pr4(), lab::DetectorKind::kViterbi, {720, 360}},
      {"PR4, threshold chosen, a narrow tile", lab::Pr4(), lab::DetectorKind::kThreshold, {320, 214}},
  };
  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.what);
    lab::LabSettings settings;
    settings.target = c.target;
    settings.detector = c.detector;
    if (c.target == lab::Epr4() || c.target == lab::E2pr4()) settings.precoder = lab::Precoder::kOff;
    const lab::LabModel model(settings);
    ReadbackView view(MakeFrame(model));
    view.resize(c.size);
    const std::vector<TextRecorder::Text> texts = TextRecorder::Painted(view);
    ASSERT_GT(texts.size(), 2u * 40u);  // at least the data and the Viterbi's bits
    for (std::size_t i = 0; i < texts.size(); ++i) {
      for (std::size_t j = i + 1; j < texts.size(); ++j) {
        const QRectF both = texts[i].rect.intersected(texts[j].rect);
        EXPECT_FALSE(both.width() > 0.5 && both.height() > 0.5)
            << Describe(texts[i]) << " overlaps " << Describe(texts[j]);
      }
    }
  }
}

bool Painted(const std::vector<TextRecorder::Text>& texts, const QString& wanted) {
  for (const TextRecorder::Text& text : texts)
    if (text.text == wanted) return true;
  return false;
}

// The legend above the trellis stays once the trellis has focus and a state is chosen with the keys: the
// state's readout goes under the picture, not in the legend's place.
TEST(TrellisLegend, StaysWhenAStateIsChosen) {
  const lab::LabModel model;
  TrellisView view(MakeFrame(model));
  view.resize(720, 360);
  view.show();
  const QString legend =
      QStringLiteral("blue: decided path; red dashes: true path; shaded: where they are apart");
  ASSERT_TRUE(Painted(TextRecorder::Painted(view), legend));

  view.setFocus(Qt::TabFocusReason);
  QTest::keyClick(&view, Qt::Key_Right);
  QTest::keyClick(&view, Qt::Key_Down);
  ASSERT_EQ(view.current(), (TrellisView::Node{1, 1}));
  const std::vector<TextRecorder::Text> focused = TextRecorder::Painted(view);
  EXPECT_TRUE(Painted(focused, legend));
  EXPECT_FALSE(Painted(focused, view.describe(*view.current())));
}

// The numbers a panel labels its y axis with: of the numbers painted in `panel`, those right-aligned on
// one edge (the x axis's are centred on their ticks, so no two share a right edge).
std::vector<double> YLabels(const std::vector<TextRecorder::Text>& texts, const QRectF& panel) {
  std::map<long, std::vector<double>> by_right_edge;
  for (const TextRecorder::Text& text : texts) {
    bool number = false;
    const double value = text.text.toDouble(&number);
    if (number && panel.contains(text.rect.center()))
      by_right_edge[std::lround(text.rect.right() * 2.0)].push_back(value);
  }
  std::vector<double> most;
  for (const auto& [edge, values] : by_right_edge)
    if (values.size() > most.size()) most = values;
  return most;
}

struct TickCase {
  const char* what;
  QSize size;
};

// The pulse and taps panels label their y axes with at least three numbers that reach past the data at
// both ends, in the tile of every view at once (one column), in a tab at 800 x 600 and in a wide tab.
TEST(HeadPanels, YTickLabelsCoverTheData) {
  const TickCase cases[] = {{"a tile of every view at once", {299, 964}},
                            {"a tab at 800 x 600", {475, 492}},
                            {"a wide tab", {900, 420}}};
  const lab::LabModel model;
  const lab::HeadPicture& head = model.pictures()->head;
  std::vector<double> pulses = head.transition;
  pulses.insert(pulses.end(), head.dibit.begin(), head.dibit.end());
  const struct {
    const char* panel;
    std::size_t index;
    std::vector<double> data;
  } panels[] = {{"pulses", 0, pulses}, {"taps", 2, head.design.equalizer}};
  for (const TickCase& c : cases) {
    SCOPED_TRACE(c.what);
    HeadView view(MakeFrame(model));
    view.resize(c.size);
    const std::vector<TextRecorder::Text> texts = TextRecorder::Painted(view);
    for (const auto& panel : panels) {
      SCOPED_TRACE(panel.panel);
      const std::vector<double> labels = YLabels(texts, view.panelAreas()[panel.index]);
      ASSERT_GE(labels.size(), 3u);
      const auto [low, high] = std::minmax_element(panel.data.begin(), panel.data.end());
      EXPECT_LE(*std::min_element(labels.begin(), labels.end()), *low);
      EXPECT_GE(*std::max_element(labels.begin(), labels.end()), *high);
    }
  }
}

// A density of zero has no level in dB: the noise panel leaves a gap there instead of a curve that dives
// far below its axis.
TEST(HeadPanels, NoiseCurvesStayOnTheirPanelWhereADensityIsZero) {
  const lab::LabModel model;
  const LabFrame whole = MakeFrame(model);
  auto pictures = std::make_shared<lab::LabPictures>(*whole.pictures);
  // Flat densities, 30 and 40 dB below one, the first and the middle one zero.
  for (const auto& [density, level] : {std::pair{&pictures->head.noise_density, 1e-3},
                                       std::pair{&pictures->head.interference_density, 1e-4}}) {
    ASSERT_GT(density->size(), 4u);
    std::fill(density->begin(), density->end(), level);
    density->front() = 0.0;
    (*density)[density->size() / 2] = 0.0;
  }
  HeadView view({pictures, whole.eye_image});
  view.resize(900, 640);
  const QRectF panel = view.panelAreas()[3];
  const QRectF around = panel.adjusted(-1, -1, 1, 1);
  // A flat curve's bounds have no height, so they are checked by their corners.
  for (const QRectF& stroke : TextRecorder::Strokes(view)) {
    if (!panel.contains(stroke.topLeft()) && !panel.contains(stroke.bottomRight())) continue;
    EXPECT_TRUE(around.contains(stroke.topLeft()) && around.contains(stroke.bottomRight()))
        << "a stroke from " << stroke.top() << " to " << stroke.bottom() << " leaves the panel's "
        << panel.top() << " to " << panel.bottom();
  }
}

// The spectrum's y axis, linear or in dB, is labelled over |H(f)|'s whole range in its tile of every view at
// once, where it labelled only 0.
TEST(SpectrumAxis, YTickLabelsCoverTheResponse) {
  const lab::LabModel model;
  const std::vector<double>& response = model.pictures()->response;
  for (const bool decibels : {false, true}) {
    SCOPED_TRACE(decibels ? "dB" : "linear");
    ResponseView view(MakeFrame(model));
    view.setDecibels(decibels);
    view.resize(314, 170);
    const std::vector<double> shown =
        decibels ? lab::MagnitudeDb(response, ResponseView::kFloorDb) : response;
    const std::vector<double> labels = YLabels(TextRecorder::Painted(view), QRectF(view.rect()));
    ASSERT_GE(labels.size(), 3u);
    EXPECT_LE(*std::min_element(labels.begin(), labels.end()), *std::min_element(shown.begin(), shown.end()));
    EXPECT_GE(*std::max_element(labels.begin(), labels.end()), *std::max_element(shown.begin(), shown.end()));
  }
}

}  // namespace
}  // namespace vorlund::labwindow
