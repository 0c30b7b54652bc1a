/*
 * Replays the random sequence up to the requested run, draws that run into an 8-bit indexed pixel
 * buffer and writes it as a PNG. AddPlotCommand fills PlotOptions; RunPlot settles the palette,
 * opens the output, generates, draws, encodes and writes. The channel functions share global
 * state, so the table build, the dropped random value and the runs must keep their order.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "app/channel.h"
#include "app/plot_drawing.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/interrupt.h"
#include "cli/output.h"
#include "cli/usage.h"
#include "palettes/palette_file.h"
#include "pngfile/png_file.h"

namespace {

// The PNG's colours: red, green and blue of every palette entry.
PngPalette WindowPalette(const Palette& entries) {
  // Copies three channels by index and drops the fourth member of the source entries.
  PngPalette palette{};
  for (std::size_t k = 0; k < palette.size(); ++k)
    palette[k] = {entries[k].red, entries[k].green, entries[k].blue};
  return palette;
}

}  // namespace

CLI::App* AddPlotCommand(CLI::App& app, PlotOptions& options) {
  CLI::App* command = app.add_subcommand("plot", "The window's plot of a run, as an indexed PNG");
  command->footer(Footer(
      "The PNG's pixels are the colour indices of the window's plot, top row first; its palette is the "
      "window's, or the window's with a palette file read over it as the window reads one.",
      {"vorlund-cli plot --run 1 --out run1.png",
       "vorlund-cli plot --run 1 --out run1.png --palette /usr/share/vorlund/palettes/light.pal",
       "vorlund-cli plot --run 0 --out - | display"}));
  command->add_option("--run", options.run, "The press N to plot (0: the background alone)")
      ->type_name("N")
      ->required()
      ->transform(WholeNumber(0, kMaxRun));
  command
      ->add_option("--out", options.out,
                   "The PNG file to write (whole or not at all); a FIFO or device is written as a stream, - "
                   "is standard output")
      ->type_name("FILE.png")
      ->required();
  command
      ->add_option(
          "--palette", options.palette,
          "A palette file: the window's raw 1024-byte .pal, 768-byte RGB, JASC-PAL, RIFF PAL or GIMP .gpl")
      ->type_name("FILE");
  return command;
}

int RunPlot(const PlotOptions& options) {
  Palette palette{};
  // Entries that kPlotColours does not name stay zero. A palette file is then read over these
  // defaults, so this loop must come first.
  for (const PlotColour& colour : kPlotColours)
    palette[colour.index] = {colour.red, colour.green, colour.blue, 0};
  if (!options.palette.empty())
    if (const std::string error = ReadPaletteFile(options.palette, palette); !error.empty())
      return Fail("cannot use palette " + error);

  InterruptWatch interrupt;
  Output output(options.out);
  if (!output.Error().empty()) return Fail(output.Error());

  // As the program starts, then one run per press up to the one asked for.
  BuildPulseTable();
  NextRandom();
  // Run N depends on the random values drawn by the runs before it, so --run 3 generates three
  // runs and plots the third. Run 0 generates none and leaves the background alone.
  for (long long press = 0; press < options.run; ++press) GenerateRun();
  if (options.run > 0) BuildWave();

  // Widened before multiplying, so the product is computed in std::size_t. The row pointers below
  // point into this buffer, which therefore must not be resized while they are in use.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kPlotWidth) * kPlotHeight);
  std::vector<std::uint8_t*> rows;
  rows.reserve(kPlotHeight);
  for (int y = 0; y < kPlotHeight; ++y)
    rows.push_back(pixels.data() + static_cast<std::size_t>(y) * kPlotWidth);
  const PlotSurface surface{rows.data(), kPlotWidth, kPlotHeight};
  // The background goes first because the trace and the markers are drawn over it.
  DrawBackground(surface);
  if (options.run > 0) {
    DrawTrace(surface);
    DrawSamplingMarkers(surface);
  }

  // Surface row 0 is the bottom row on screen; the PNG starts at the top.
  std::vector<const std::uint8_t*> topDown(rows.rbegin(), rows.rend());
  // Holds the complete encoded image, so an encoding failure returns before any byte reaches the
  // output.
  std::string png;
  if (const std::string error =
          EncodeIndexedPng(kPlotWidth, kPlotHeight, topDown, WindowPalette(palette), png);
      !error.empty())
    return Fail("cannot encode the plot: " + error);
  if (!output.Write(png)) return Fail(output.Error());
  if (interrupt.Interrupted()) return Fail(output.Interrupted());
  if (!output.Finish()) return Fail(output.Error());
  return kExitDone;
}
