#pragma once

#include "imagectl/ximage3.h"
#include "platform/button.h"
#include "platform/form.h"
#include "platform/form_class.h"
#include "platform/label.h"

// The digit rows stand this far above the plot's top edge and below its bottom edge.
inline constexpr int kDigitRowsAbovePlot = 18;
inline constexpr int kDigitRowsBelowPlot = 20;

// The program's one window: the plot area, the value and row captions, and the button that starts a run.
class TForm1 : public TForm {
 public:
  TXImage3* xmg = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TLabel* Label5 = nullptr;
  TLabel* Label6 = nullptr;
  TLabel* Label7 = nullptr;
  TButton* Button1 = nullptr;

  void FormCreate(TObject* Sender);
  void Button1Click(TObject* Sender);

  explicit TForm1(TComponent* Owner) : TForm(Owner) {}

  static const TFormClass FormClass;

 private:
  void PlacePlotArea();
  void PlaceLabels();
  void PrintDigitRows();
};

extern TForm1* Form1;
