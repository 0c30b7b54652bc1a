// What one step of the lab's SNR slider costs: the block and its decisions, the eye from 20,000 noisy
// bits folded into its density, the density's palettised image, and the readback and eye views painted.
// bench/report.py sets it against the 16.7 ms of a 60 Hz frame.
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <type_traits>

#include "labwindow/eye_view.h"
#include "labwindow/lab_model.h"
#include "labwindow/readback_view.h"

namespace {

using vorlund::labwindow::LabModel;
using vorlund::labwindow::LabSettings;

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

void BM_LabSnrStepPainted(benchmark::State& state) {
  LabModel model;
  vorlund::labwindow::ReadbackView readback(model);
  vorlund::labwindow::EyeView eye(model);
  readback.resize(720, 360);
  eye.resize(480, 360);
  QImage target(720, 360, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    model.setSettings(Step(model.settings()));
    eye.refresh();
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
  for (auto _ : state) {
    settings = Step(settings);
    benchmark::DoNotOptimize(vorlund::lab::MakeReadback(
        model.trellis(), LabModel::BlockData(settings.run, settings.block_bits),
        vorlund::lab::SigmaFromSnr(settings.snr_db, settings.snr_definition, settings.target),
        settings.seed));
  }
}
BENCHMARK(BM_LabBlockOnly)->Unit(benchmark::kMillisecond);

void BM_LabEyeTracesOnly(benchmark::State& state) {
  LabSettings settings;
  const vorlund::lab::Trellis trellis(settings.target, settings.precoder);
  for (auto _ : state) {
    settings = Step(settings);
    benchmark::DoNotOptimize(vorlund::lab::MakeEyeDiagram(
        trellis, vorlund::lab::SigmaFromSnr(settings.snr_db, settings.snr_definition, settings.target),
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
  View view(model);
  view.resize(width, 360);
  QImage target(width, 360, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    state.PauseTiming();
    model.setSettings(Step(model.settings()));
    if constexpr (std::is_same_v<View, vorlund::labwindow::EyeView>) view.refresh();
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

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);  // the views paint text, which needs the font system
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
