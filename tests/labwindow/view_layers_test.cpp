/*
 * Checks that the layers a view keeps between paintings never show in its picture. Each case
 * paints a view, changes its settings, size or colours, paints it again and compares the image
 * with that of a new view given the same final state. Both view classes go through the same list
 * of changes.
 */
#include <QImage>
#include <QPalette>

#include <gtest/gtest.h>

#include "labengine/lab/lab_model.h"
#include "labwindow/eye_view.h"
#include "labwindow/lab_worker.h"
#include "labwindow/readback_view.h"

namespace vorlund::labwindow {
namespace {

// The readback and eye views keep the layers an SNR step leaves alone. A view that painted one setting and
// then another must show exactly what a view painting only the second shows: no layer may outlive what it
// depends on.
struct Change {
  const char* what;
  void (*settings)(lab::LabSettings&);
  // The size of the second painting; the first is always at kSize.
  QSize size;
  bool recolour;
};

const QSize kSize{720, 360};

template <class View>
QImage Paint(View& view, QSize size) {
  view.resize(size);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so any the view left unpainted could differ by chance.
  image.fill(Qt::black);
  view.render(&image);
  return image;
}

template <class View>
void ExpectSameAsFreshView(const Change& change) {
  lab::LabModel warm_model;
  View warm(MakeFrame(warm_model));
  (void)Paint(warm, kSize);  // fills the layers for the first setting

  lab::LabSettings settings = warm_model.settings();
  change.settings(settings);
  warm_model.setSettings(settings);
  // The same view object takes the new frame, so layers from the first painting are still there to
  // go stale.
  warm.setFrame(MakeFrame(warm_model));
  const lab::LabModel fresh_model(settings);
  View fresh(MakeFrame(fresh_model));
  // Both views get the palette, but only the warm one has layers painted in the old colours.
  if (change.recolour) {
    QPalette palette = warm.palette();
    palette.setColor(QPalette::Text, Qt::darkMagenta);
    palette.setColor(QPalette::Mid, Qt::darkCyan);
    warm.setPalette(palette);
    fresh.setPalette(palette);
  }
  const QImage warm_image = Paint(warm, change.size);
  const QImage fresh_image = Paint(fresh, change.size);
  EXPECT_TRUE(warm_image == fresh_image) << change.what;
}

class ViewLayers : public testing::TestWithParam<Change> {};

TEST_P(ViewLayers, ReadbackAfterAChangeIsWhatAFreshViewPaints) {
  ExpectSameAsFreshView<ReadbackView>(GetParam());
}

TEST_P(ViewLayers, EyeAfterAChangeIsWhatAFreshViewPaints) {
  ExpectSameAsFreshView<EyeView>(GetParam());
}

// Cases are named by index, 0 to 5, since test names may not hold the spaces in `what`.
INSTANTIATE_TEST_SUITE_P(
    Changes, ViewLayers,
    testing::Values(Change{"an SNR step", [](lab::LabSettings& s) { s.snr_db = 9.0; }, kSize, false},
                    Change{"another target", [](lab::LabSettings& s) { s.target = lab::E2pr4(); }, kSize,
                           false},
                    Change{"the precoder off", [](lab::LabSettings& s) { s.precoder = lab::Precoder::kOff; },
                           kSize, false},
                    Change{"a longer block of another run",
                           [](lab::LabSettings& s) {
                             s.block_bits = 56;
                             s.run = 3;
                           },
                           kSize, false},
                    Change{"a smaller view", [](lab::LabSettings&) {}, QSize(500, 300), false},
                    Change{"other colours", [](lab::LabSettings&) {}, kSize, true}),
    [](const testing::TestParamInfo<Change>& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace vorlund::labwindow
