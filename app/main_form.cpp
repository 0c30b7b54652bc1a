/*
 * Lays out the window and handles its two events. Creation sizes the plot area, prepares the
 * bitmaps and the pulse table, and shows an empty plot; a click draws new bits, prints them as
 * digits on the form's own canvas and redraws the plot. Data passes through the channel's
 * program-wide arrays: GenerateRun fills the bit rows, BuildWave sums pulses into Wave, and the
 * trace and markers are read from Wave.
 */
#include "app/main_form.h"

#include <algorithm>

#include "app/channel.h"
#include "app/main_form_description.h"
#include "app/plot.h"
#include "app/run_text.h"
#include "platform/canvas.h"
#include "platform/dialog_settings.h"
#include "platform/format_float.h"

// The plot functions reach the bitmaps through this pointer, so it must be set before FormCreate
// runs.
TForm1* Form1 = nullptr;

namespace {

constexpr int kPlotLeft = 40;
constexpr int kPlotTop = 40;
// Value labels end this far left of the plot.
constexpr int kValueLabelGap = 4;
constexpr int kCaptionTop = 5;
constexpr int kCaptionGapBelowPlot = 5;
// The macron of the code page: a bar that a "1" printed over it turns into a barred 1.
constexpr char kMacron = static_cast<char>(175);
constexpr char kDigitZero = 48;

using DigitRow = char[kBits + 1];

// Each value must fit one character: 1 becomes 49, the digit "1", and -1 becomes 47, just below
// "0".
void BuildDigitRow(DigitRow& row, const std::int32_t (&values)[kBits]) {
  for (int i = 0; i < kBits; ++i) row[i] = static_cast<char>(values[i] + kDigitZero);
  row[kBits] = '\0';
}

void ReplaceAll(DigitRow& row, char from, char to) {
  std::replace(row, row + kBits, from, to);
}

constexpr TPublishedField kFields[] = {
    PublishField<&TForm1::xmg>("xmg"),         PublishField<&TForm1::Label1>("Label1"),
    PublishField<&TForm1::Label2>("Label2"),   PublishField<&TForm1::Label3>("Label3"),
    PublishField<&TForm1::Label4>("Label4"),   PublishField<&TForm1::Label5>("Label5"),
    PublishField<&TForm1::Label6>("Label6"),   PublishField<&TForm1::Label7>("Label7"),
    PublishField<&TForm1::Button1>("Button1"),
};

constexpr TPublishedMethod kMethods[] = {
    PublishMethod<&TForm1::FormCreate>("FormCreate"),
    PublishMethod<&TForm1::Button1Click>("Button1Click"),
};

}  // namespace

const TFormClass TForm1::FormClass = {kForm1Description, kFields, kMethods};

// The order matters: PlaceLabels reads the bounds PlacePlotArea sets, and SetUpPlot must size the
// bitmaps and build their row tables before DrawBackground writes through them.
void TForm1::FormCreate(TObject*) {
  ForceCurrentDirectory = true;
  PlacePlotArea();
  SetUpPlot();
  BuildPulseTable();
  PlaceLabels();
  DrawBackground();
  ShowPlot();
}

void TForm1::Button1Click(TObject*) {
  DrawBackground();
  GenerateRun();
  Canvas()->Brush()->SetColor(clBtnFace);
  // PrintDigitRows leaves the brush clear, so each run sets it solid again; the filled text
  // background then covers the previous run's digits.
  Canvas()->Brush()->SetStyle(bsSolid);
  PrintDigitRows();
  SetAccessibleText(RunRowsText());
  BuildWave();
  DrawTrace();
  DrawSamplingMarkers();
  ShowPlot();
}

void TForm1::PlacePlotArea() {
  xmg->SetLeft(kPlotLeft);
  xmg->SetTop(kPlotTop);
  xmg->SetHeight(kPlotHeight);
  xmg->SetWidth(kPlotWidth);
}

void TForm1::PlaceLabels() {
  const int x = xmg->Left();
  const int y = xmg->Top();
  const int w = xmg->Width();
  const int h = xmg->Height();

  // The caption is set first, so that Width is read with the final text in place. The factor 0.8
  // puts the label 320 pixels down a 400-pixel plot, level with surface row 80 counted from the
  // bottom.
  Label1->SetCaption(FormatFloat("0.0", -1.0));
  Label1->SetLeft(x - Label1->Width() - kValueLabelGap);
  // Half the label height is integer halving; only then is the sum formed in floating point.
  Label1->SetTop(static_cast<int>(h * 0.8 + y - Label1->Height() / 2));  // NOLINT(bugprone-integer-division)

  Label2->SetCaption(FormatFloat("0.0", 0.0));
  Label2->SetLeft(x - Label2->Width() - kValueLabelGap);
  Label2->SetTop(y + h / 2 - Label2->Height() / 2);

  Label3->SetCaption(FormatFloat("+0.0", 1.0));
  Label3->SetLeft(x - Label3->Width() - kValueLabelGap);
  Label3->SetTop(static_cast<int>(h * 0.2 + y - Label3->Height() / 2));  // NOLINT(bugprone-integer-division)

  Label4->SetLeft(x);
  Label4->SetTop(kCaptionTop);
  Label5->SetLeft(x + w / 2);
  Label5->SetTop(kCaptionTop);
  Label6->SetLeft(x);
  Label6->SetTop(y + h + kCaptionGapBelowPlot);
  Label7->SetLeft(x + w / 2);
  Label7->SetTop(y + h + kCaptionGapBelowPlot);
}

void TForm1::PrintDigitRows() {
  const int left = xmg->Left();
  const int right = xmg->Left() + xmg->Width() / 2;
  const int above = xmg->Top() - kDigitRowsAbovePlot;
  const int below = xmg->Top() + xmg->Height() + kDigitRowsBelowPlot;
  DigitRow row;

  BuildDigitRow(row, RawData);
  Canvas()->TextOut(left, above, row);
  BuildDigitRow(row, Precoded);
  Canvas()->TextOut(right, above, row);
  BuildDigitRow(row, Nrzi);
  Canvas()->TextOut(left, below, row);

  // A sampled -1 comes out as "/"; it is drawn as a bar, then a "1" is written over the bar.
  BuildDigitRow(row, Sampled);
  ReplaceAll(row, '/', kMacron);
  Canvas()->TextOut(right, below, row);
  ReplaceAll(row, kMacron, '1');
  // With a solid brush this second pass would paint over the bars. Samples -1, 0, 1 are printed
  // first as bar, 0, 1 and then as 1, 0, 1, so only the first ends up barred.
  Canvas()->Brush()->SetStyle(bsClear);
  Canvas()->TextOut(right, below, row);
}
