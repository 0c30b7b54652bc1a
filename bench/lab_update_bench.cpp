// What one step of the lab's SNR slider costs: the block and its decisions, the eye from 20,000 noisy
// bits folded into its density, the density's palettised image, and the readback and eye views painted;
// and what the GUI thread itself spends on any control change now that a worker computes the pictures.
// bench/report.py sets them against the 16.7 ms of a 60 Hz frame.
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QPainter>
#include <QSlider>
#include <QSpinBox>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "labengine/chain/ideal_chain.h"
#include "labengine/lab/lab_model.h"
#include "labwindow/eye_image.h"
#include "labwindow/eye_view.h"
#include "labwindow/lab_window.h"
#include "labwindow/lab_worker.h"
#include "labwindow/readback_view.h"

namespace {

using vorlund::lab::LabModel;
using vorlund::lab::LabSettings;
using vorlund::labwindow::MakeFrame;

// Two neighbouring slider positions, so every iteration is a real change.
LabSettings Step(const LabSettings& settings) {
  LabSettings next = settings;
  next.snr_db = settings.snr_db == 14.0 ? 14.1 : 14.0;
  return next;
}

void BM_LabSnrStep(benchmark::State& state) {
  LabModel model;
  for (auto _ : state) {
    model.setSettings(Step(model.settings()));
    QImage eye = vorlund::labwindow::EyeImage(model.eye());
    benchmark::DoNotOptimize(eye.constBits());
  }
}
BENCHMARK(BM_LabSnrStep)->Unit(benchmark::kMillisecond);

// The same on the Lorentzian head's channel, where the slider is the head SNR: a new design, the block and
// the eye's bits through the chain, and the head's own picture.
void BM_LabSnrStepLorentzian(benchmark::State& state) {
  LabModel model;
  LabSettings settings = model.settings();
  settings.channel = vorlund::lab::LabChannel::kLorentzian;
  model.setSettings(settings);
  for (auto _ : state) {
    model.setSettings(Step(model.settings()));
    QImage eye = vorlund::labwindow::EyeImage(model.eye());
    benchmark::DoNotOptimize(eye.constBits());
  }
}
BENCHMARK(BM_LabSnrStepLorentzian)->Unit(benchmark::kMillisecond);

void BM_LabSnrStepPainted(benchmark::State& state) {
  LabModel model;
  vorlund::labwindow::ReadbackView readback(MakeFrame(model));
  vorlund::labwindow::EyeView eye(MakeFrame(model));
  readback.resize(720, 360);
  eye.resize(480, 360);
  QImage target(720, 360, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    model.setSettings(Step(model.settings()));
    const vorlund::labwindow::LabFrame frame = MakeFrame(model);
    readback.setFrame(frame);
    eye.setFrame(frame);
    readback.render(&target);
    eye.render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_LabSnrStepPainted)->Unit(benchmark::kMillisecond);
// Qt hands parts of a smooth image scale to its own worker threads: their CPU time counts here too.
BENCHMARK(BM_LabSnrStepPainted)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The parts on their own, to say where the time goes.
void BM_LabBlockOnly(benchmark::State& state) {
  LabModel model;
  LabSettings settings = model.settings();
  const vorlund::lab::Trellis trellis(settings.target, settings.precoder);
  for (auto _ : state) {
    settings = Step(settings);
    benchmark::DoNotOptimize(vorlund::lab::MakeReadback(
        vorlund::lab::IdealChain(
            trellis, vorlund::lab::SigmaFromSnr(settings.snr_db, settings.snr_definition, settings.target)),
        LabModel::BlockData(settings.run, settings.block_bits), settings.seed));
  }
}
BENCHMARK(BM_LabBlockOnly)->Unit(benchmark::kMillisecond);

void BM_LabEyeTracesOnly(benchmark::State& state) {
  LabSettings settings;
  const vorlund::lab::Trellis trellis(settings.target, settings.precoder);
  for (auto _ : state) {
    settings = Step(settings);
    benchmark::DoNotOptimize(vorlund::lab::MakeEyeDiagram(
        vorlund::lab::IdealChain(
            trellis, vorlund::lab::SigmaFromSnr(settings.snr_db, settings.snr_definition, settings.target)),
        settings.seed));
  }
}
BENCHMARK(BM_LabEyeTracesOnly)->Unit(benchmark::kMillisecond);

void BM_LabEyeFoldOnly(benchmark::State& state) {
  LabModel model;
  for (auto _ : state) {
    model.setSettings(Step(model.settings()));
    benchmark::DoNotOptimize(model.eye().maxHits());
  }
}
BENCHMARK(BM_LabEyeFoldOnly)->Unit(benchmark::kMillisecond);

void BM_LabEyeImageOnly(benchmark::State& state) {
  const LabModel model;
  for (auto _ : state) {
    QImage eye = vorlund::labwindow::EyeImage(model.eye());
    benchmark::DoNotOptimize(eye.constBits());
  }
}
BENCHMARK(BM_LabEyeImageOnly)->Unit(benchmark::kMillisecond);

// Painting alone after a step: each view once, the model already updated.
template <class View>
void PaintOnly(benchmark::State& state, int width) {
  LabModel model;
  View view(MakeFrame(model));
  view.resize(width, 360);
  QImage target(width, 360, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    state.PauseTiming();
    model.setSettings(Step(model.settings()));
    view.setFrame(MakeFrame(model));
    state.ResumeTiming();
    view.render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
}
void BM_LabReadbackPaintOnly(benchmark::State& state) {
  PaintOnly<vorlund::labwindow::ReadbackView>(state, 720);
}
BENCHMARK(BM_LabReadbackPaintOnly)->Unit(benchmark::kMillisecond);
void BM_LabEyePaintOnly(benchmark::State& state) {
  PaintOnly<vorlund::labwindow::EyeView>(state, 480);
}
BENCHMARK(BM_LabEyePaintOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabEyePaintOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

template <class T>
T* Find(QWidget& root, const char* accessible_name) {
  for (T* candidate : root.findChildren<T*>())
    if (candidate->accessibleName() == QLatin1String(accessible_name)) return candidate;
  return nullptr;
}

// The longest stretch the GUI thread is busy in one go for one control change, every view shown at once
// at 1280 x 800: the slot that asks the worker, then each turn of the event loop until the worker's frame
// has arrived and every view has painted it. The waits between turns are the worker's, not the GUI's.
void GuiStall(benchmark::State& state,
              const std::function<void(vorlund::labwindow::LabWindow&, int)>& change) {
  using Clock = std::chrono::steady_clock;
  vorlund::labwindow::LabWindow lab;
  lab.setAllViews(true);
  lab.resize(1280, 800);
  lab.show();
  // The head picture of the first frame comes from the worker after the window shows.
  while (!lab.caughtUp()) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  QApplication::processEvents();
  int turn = 0;
  for (auto _ : state) {
    double longest = 0.0;
    const auto timed = [&](const auto& work) {
      const auto start = Clock::now();
      work();
      longest = std::max(longest, std::chrono::duration<double>(Clock::now() - start).count());
    };
    timed([&] { change(lab, ++turn); });
    while (!lab.caughtUp()) {
      timed([] { QApplication::processEvents(); });
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    for (int i = 0; i < 3; ++i) timed([] { QApplication::processEvents(); });  // the repaint it asked for
    state.SetIterationTime(longest);
  }
}

void BM_LabGuiStallSnr(benchmark::State& state) {
  GuiStall(state, [](vorlund::labwindow::LabWindow& lab, int turn) {
    Find<QSlider>(lab, "SNR slider")->setValue(turn % 2 == 0 ? 140 : 141);
  });
}
BENCHMARK(BM_LabGuiStallSnr)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_LabGuiStallSeed(benchmark::State& state) {
  GuiStall(state, [](vorlund::labwindow::LabWindow& lab, int turn) {
    Find<QSpinBox>(lab, "Seed")->setValue(turn % 2 == 0 ? 2 : 3);
  });
}
BENCHMARK(BM_LabGuiStallSeed)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_LabGuiStallTarget(benchmark::State& state) {
  GuiStall(state, [](vorlund::labwindow::LabWindow& lab, int turn) {
    Find<QComboBox>(lab, "Target")->setCurrentIndex(turn % 2 == 0 ? 1 : 3);  // PR4, E2PR4
  });
}
BENCHMARK(BM_LabGuiStallTarget)->Unit(benchmark::kMillisecond)->UseManualTime();

// The head's controls: a new design and LMS run on the worker, the head view repainted.
void BM_LabGuiStallDensity(benchmark::State& state) {
  GuiStall(state, [](vorlund::labwindow::LabWindow& lab, int turn) {
    Find<QDoubleSpinBox>(lab, "Density")->setValue(turn % 2 == 0 ? 2.0 : 2.1);
  });
}
BENCHMARK(BM_LabGuiStallDensity)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_LabGuiStallTaps(benchmark::State& state) {
  GuiStall(state, [](vorlund::labwindow::LabWindow& lab, int turn) {
    Find<QSpinBox>(lab, "Equalizer taps")->setValue(turn % 2 == 0 ? 21 : 23);
  });
}
BENCHMARK(BM_LabGuiStallTaps)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);  // the views paint text, which needs the font system
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
