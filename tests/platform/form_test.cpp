/*
 * Builds windows from static descriptions and drives them as a user would. A form class joins a
 * description with tables of published fields and methods, and Application->CreateForm uses the
 * names in them to make controls, fill member pointers and connect handlers. The creation handler
 * runs last, before the window is shown. A description that does not match the class raises and
 * leaves the caller's pointer null, while an exception inside a handler goes to the application's
 * hook or a message box. Labels, buttons and the component registry are tested on their own at the
 * end.
 */
#include "platform/form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/button.h"
#include "platform/canvas.h"
#include "platform/class_registry.h"
#include "platform/component_palette.h"
#include "platform/label.h"
#include "platform/private/widget_of.h"
#include "tests/platform/support/ui_driver.h"

namespace {

// The handlers record what they saw instead of asserting, and the tests read the fields
// afterwards.
class TTestForm : public TForm {
 public:
  explicit TTestForm(TComponent* owner) : TForm(owner) {}

  TLabel* Title = nullptr;
  TButton* Go = nullptr;
  TButton* Stop = nullptr;

  int creates = 0;
  bool controlsReadyAtCreate = false;
  // Starts as true so that a handler that never ran fails the check for false.
  bool visibleAtCreate = true;
  bool createFinished = false;
  int clicks = 0;
  bool clickThrows = false;

  void FormCreate(TObject*) {
    ++creates;
    // Checks a caption besides the pointers, so properties must be applied before the handler
    // runs, not just the controls made.
    controlsReadyAtCreate = Title && Go && Stop && Go->Caption() == "&Go";
    visibleAtCreate = WidgetOf(*this)->isVisible();
    createFinished = true;
  }
  void FailingCreate(TObject*) {
    // The flag below stays false, which shows that the handler was left at this point.
    throw Exception("create failed");
    createFinished = true;
  }
  void GoClick(TObject*) {
    // Counted before the throw, so a failing click is still counted.
    ++clicks;
    if (clickThrows) throw Exception("click failed");
  }

  static const TFormClass FormClass;
};

constexpr TFontDescription kFont = {.Name = "Courier New", .Height = -12};

// A control's Name in the description is looked up here to find the member that receives it. The
// member's type must also fit the control's class.
constexpr TPublishedField kFields[] = {PublishField<&TTestForm::Title>("Title"),
                                       PublishField<&TTestForm::Go>("Go"),
                                       PublishField<&TTestForm::Stop>("Stop")};
constexpr TPublishedMethod kMethods[] = {PublishMethod<&TTestForm::FormCreate>("FormCreate"),
                                         PublishMethod<&TTestForm::FailingCreate>("FailingCreate"),
                                         PublishMethod<&TTestForm::GoClick>("GoClick")};

// Stop is listed before Go but has the higher TabOrder, so a test of first focus can tell tab
// order from list order.
constexpr TControlDescription kControls[] = {
    {.ClassName = "TLabel",
     .Name = "Title",
     .Left = 10,
     .Top = 10,
     .Width = 1,
     .Height = 1,
     .Caption = "Title"},
    {.ClassName = "TButton",
     .Name = "Stop",
     .Left = 10,
     .Top = 40,
     .Width = 80,
     .Height = 25,
     .Caption = "&Stop",
     .TabOrder = 1},
    {.ClassName = "TButton",
     .Name = "Go",
     .Left = 100,
     .Top = 40,
     .Width = 80,
     .Height = 25,
     .Caption = "&Go",
     .TabOrder = 0,
     .OnClick = "GoClick"},
};

// Controls is a span, so the array passed in must outlive the description. The arrays used here
// are at namespace scope.
constexpr TFormDescription Describe(std::span<const TControlDescription> controls,
                                    const char* onCreate = "FormCreate") {
  return {.ClassName = "TTestForm",
          .Name = "TestForm",
          .Caption = "Test",
          .Left = 0,
          .Top = 0,
          .ClientWidth = 300,
          .ClientHeight = 200,
          .BorderStyle = bsSingle,
          .Color = clBtnFace,
          .Font = kFont,
          .Position = poDesktopCenter,
          .PixelsPerInch = 96,
          .OnCreate = onCreate,
          .Controls = controls};
}

const TFormDescription kDescription = Describe(kControls);
const TFormClass TTestForm::FormClass = {kDescription, kFields, kMethods};

// Variants that ask for what the class does not have; each is a form class of its own.
template <int N>
class TBrokenForm : public TTestForm {
 public:
  using TTestForm::TTestForm;
  // Hides the FormClass of the base, so each N brings its own description while the members and
  // handlers stay those of TTestForm.
  static const TFormClass FormClass;
};

// Each of these five arrays has a single fault, so that one lookup fails and the message can be
// matched exactly. Here it is the class name.
constexpr TControlDescription kUnknownClass[] = {
    {.ClassName = "TSpinner", .Name = "Go", .Left = 0, .Top = 0, .Width = 9, .Height = 9}};
constexpr TControlDescription kUnknownMember[] = {
    {.ClassName = "TButton", .Name = "Button7", .Left = 0, .Top = 0, .Width = 9, .Height = 9}};
constexpr TControlDescription kUnknownHandler[] = {{.ClassName = "TButton",
                                                    .Name = "Go",
                                                    .Left = 0,
                                                    .Top = 0,
                                                    .Width = 9,
                                                    .Height = 9,
                                                    .OnClick = "GoDblClick"}};
// Class and member both exist, but Go is a TButton pointer.
constexpr TControlDescription kWrongClass[] = {
    {.ClassName = "TLabel", .Name = "Go", .Left = 0, .Top = 0, .Width = 9, .Height = 9}};
// The handler exists, but a label has no OnClick to connect it to.
constexpr TControlDescription kLabelClick[] = {{.ClassName = "TLabel",
                                                .Name = "Title",
                                                .Left = 0,
                                                .Top = 0,
                                                .Width = 9,
                                                .Height = 9,
                                                .OnClick = "GoClick"}};
// The position in this array is the N of TBrokenForm and CreateBroken, so a new entry belongs at
// the end. Entries 0 to 5 cannot be built. Entry 6 can, but its creation handler throws.
const TFormDescription kBroken[] = {Describe(kUnknownClass),
                                    Describe(kUnknownMember),
                                    Describe(kUnknownHandler),
                                    Describe(kWrongClass),
                                    Describe(kLabelClick),
                                    Describe(kControls, "FormDestroy"),
                                    Describe(kControls, "FailingCreate")};
template <int N>
const TFormClass TBrokenForm<N>::FormClass = {kBroken[N], kFields, kMethods};

// Gives the variants one function type, so that a table can hold them. The pointer is copied to
// the caller on both paths, because a caller that catches the exception also needs to see what
// CreateForm left in it.
template <int N>
void CreateBroken(TTestForm*& reference) {
  TBrokenForm<N>* form = reinterpret_cast<TBrokenForm<N>*>(1);  // shows that a failure resets it
  try {
    Application->CreateForm(form);
  } catch (...) {
    reference = form;
    throw;
  }
  reference = form;
}

class FormTest : public testing::Test {
 protected:
  FormTest() {
    // The hook collects messages and senders in place of a message box, which would block the
    // test. It captures this, so the destructor must remove it before the fixture is gone.
    Application->SetOnException([this](TObject* sender, const Exception& error) {
      shown.push_back(error.Message());
      senders.push_back(sender);
    });
  }
  ~FormTest() override {
    // A test that deletes the form itself must set the pointer to null, or this would delete it
    // twice.
    delete form;
    Application->SetOnException(nullptr);
  }

  TTestForm* form = nullptr;
  std::vector<std::string> shown;
  std::vector<TObject*> senders;
};

TEST_F(FormTest, DescriptionBuildsTheControlsIntoTheMembers) {
  Application->CreateForm(form);
  ASSERT_NE(form, nullptr);
  // Stops here if the member was not filled, as the lines below read through it.
  ASSERT_NE(form->Go, nullptr);
  EXPECT_EQ(form->Name(), "TestForm");
  EXPECT_EQ(form->Caption(), "Test");
  EXPECT_EQ(form->ClientWidth(), 300);
  EXPECT_EQ(form->ClientHeight(), 200);
  EXPECT_EQ(form->Font()->Name(), "Courier New");
  EXPECT_EQ(form->Canvas()->Font()->Name(), "Courier New") << "the canvas writes in the window's font";
  EXPECT_EQ(form->Go->Name(), "Go");
  EXPECT_EQ(form->Go->Parent(), form);
  EXPECT_EQ(form->Go->Owner(), form);
  EXPECT_EQ(form->Go->Left(), 100);
  EXPECT_EQ(form->Go->Top(), 40);
  EXPECT_EQ(form->Go->Width(), 80);
  EXPECT_EQ(form->Go->Height(), 25);
  EXPECT_EQ(form->Title->Caption(), "Title");
  EXPECT_TRUE(shown.empty());
}

TEST_F(FormTest, OnCreateRunsOnceWithAllControlsBeforeTheWindowShows) {
  Application->CreateForm(form);
  EXPECT_EQ(form->creates, 1);
  EXPECT_TRUE(form->controlsReadyAtCreate);
  EXPECT_FALSE(form->visibleAtCreate);
  // Showing the window must not run the handler a second time.
  ShowAndActivate(*form);
  EXPECT_EQ(form->creates, 1);
}

TEST_F(FormTest, ExceptionInOnCreateIsShownAndSkipsTheRestOfIt) {
  CreateBroken<6>(form);
  ASSERT_NE(form, nullptr) << "the window is still made";
  EXPECT_FALSE(form->createFinished);
  // Comparing the whole list also proves that the exception was reported once only.
  EXPECT_EQ(shown, std::vector<std::string>{"create failed"});
  EXPECT_EQ(senders.front(), form);
}

TEST_F(FormTest, DescriptionTheClassCannotSatisfyRaisesWithTheName) {
  struct Case {
    void (*create)(TTestForm*& form);
    const char* message;
  };
  const Case cases[] = {
      {&CreateBroken<0>, "Class TSpinner not found"},
      {&CreateBroken<1>, "Member Button7 not found in TTestForm"},
      {&CreateBroken<2>, "Handler GoDblClick not found in TTestForm"},
      {&CreateBroken<3>, "Member Go of TTestForm is not a TLabel"},
      {&CreateBroken<4>, "Control Title has no event OnClick"},
      {&CreateBroken<5>, "Handler FormDestroy not found in TTestForm"},
  };
  // Serves as a leak check: a half-built window left behind would keep its fonts alive and raise
  // the count.
  const int fonts = LiveFontCount();
  for (const Case& c : cases) {
    TTestForm* broken = nullptr;
    try {
      c.create(broken);
      // Reached only when nothing was thrown; the loop then goes on to the next case.
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
    // CreateBroken begins with a pointer that is not null, so null here means that CreateForm
    // reset it.
    EXPECT_EQ(broken, nullptr) << c.message;
  }
  EXPECT_EQ(LiveFontCount(), fonts) << "the half-built windows are destroyed";
}

TEST_F(FormTest, SingleBorderFixesTheSize) {
  Application->CreateForm(form);
  ShowAndActivate(*form);
  EXPECT_FALSE(IsUserResizable(*form));
  // The border style can be changed while the window is showing and takes effect at once.
  form->SetBorderStyle(bsSizeable);
  EXPECT_TRUE(IsUserResizable(*form));
}

TEST_F(FormTest, CanvasKeepsItsDrawingAsTheWindowGrowsUntilANewColourCoversIt) {
  constexpr std::uint32_t kFace = 0xF0F0F0;
  Application->CreateForm(form);
  TCanvas& canvas = *form->Canvas();
  canvas.Brush()->SetColor(0x0000FF);  // red
  canvas.Brush()->SetStyle(bsSolid);
  // The solid brush fills the text's box, so its corner at (250, 150) is red whatever the shape of
  // the letter.
  canvas.TextOut(250, 150, "W");
  // The window grows from 300 by 200 to 400 by 260. Column 350 and row 230 therefore lie in areas
  // that did not exist when the text was drawn, and they must show the window's colour.
  form->SetClientWidth(400);
  form->SetClientHeight(260);
  ShowAndActivate(*form);
  TScreenImage shown = Grab(*form);
  EXPECT_EQ(shown.At(250, 150), 0xFF0000u) << "the drawing";
  EXPECT_EQ(shown.At(350, 150), kFace) << "new columns";
  EXPECT_EQ(shown.At(250, 230), kFace) << "new rows";

  // A new window colour paints over the drawing as well as the empty parts.
  form->SetColor(0x00FF00);  // green
  shown = Grab(*form);
  EXPECT_EQ(shown.At(250, 150), 0x00FF00u);
  EXPECT_EQ(shown.At(350, 230), 0x00FF00u);
}

TEST_F(FormTest, LowestTabOrderHasTheFirstFocus) {
  Application->CreateForm(form);
  ShowAndActivate(*form);
  // Go has TabOrder 0 and wins over Stop, which comes first in the description.
  EXPECT_TRUE(HasFocus(*form->Go));
  EXPECT_FALSE(HasFocus(*form->Stop));
}

TEST_F(FormTest, ButtonIsPressedByMouseSpaceEnterAndAccelerator) {
  Application->CreateForm(form);
  ShowAndActivate(*form);
  ClickWithMouse(*form->Go);
  EXPECT_EQ(form->clicks, 1);
  // The key is sent to the window, not the button, so this relies on Go having the focus.
  PressKey(*form, TKey::Space);
  EXPECT_EQ(form->clicks, 2);
  PressKey(*form, TKey::Enter);
  EXPECT_EQ(form->clicks, 3);
  // The accelerator is checked by the letter the button reports; no key press is sent for it.
  EXPECT_EQ(Mnemonic(*form->Go), 'G');
  EXPECT_EQ(AccessibleName(*form->Go), "Go");
}

TEST_F(FormTest, PressDraggedOffTheButtonBeforeReleaseDoesNotClick) {
  Application->CreateForm(form);
  ShowAndActivate(*form);
  PressDragOffAndRelease(*form->Go);
  EXPECT_EQ(form->clicks, 0);
  // A normal click afterwards shows that the abandoned press did not leave the button stuck.
  ClickWithMouse(*form->Go);
  EXPECT_EQ(form->clicks, 1);
}

TEST_F(FormTest, ExceptionInClickHandlerIsShownAndTheWindowGoesOn) {
  Application->CreateForm(form);
  ShowAndActivate(*form);
  form->clickThrows = true;
  ClickWithMouse(*form->Go);
  EXPECT_EQ(shown, std::vector<std::string>{"click failed"});
  // The sender is the button whose handler threw, not the window.
  EXPECT_EQ(senders.front(), form->Go);
  form->clickThrows = false;
  ClickWithMouse(*form->Go);
  // Both clicks count, the failing one included, but only the first was reported.
  EXPECT_EQ(form->clicks, 2);
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(FormTest, WithoutAHookTheExceptionIsShownInAModalBox) {
  Application->CreateForm(form);
  ShowAndActivate(*form);
  // Removes the fixture's hook, so the exception takes the application's default path.
  Application->SetOnException(nullptr);
  form->clickThrows = true;
  QString boxText;
  // The box is modal: read it and close it from inside its own event loop, once it is up.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    // The timer may fire before the box is up, so it keeps trying until a message box is the
    // active modal window.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      boxText = box->text();
      box->accept();
      closer.stop();
    }
  });
  // Has to start before the click, which does not return until the box is closed.
  closer.start(20);
  ClickWithMouse(*form->Go);
  EXPECT_EQ(boxText, "click failed");
  EXPECT_EQ(form->clicks, 1);
}

TEST_F(FormTest, FirstFormIsTheMainWindowUntilDestroyed) {
  // The main window is shared by the whole process, so the test makes sense only while there is
  // none.
  if (Application->MainForm()) GTEST_SKIP() << "another test made the first window";
  Application->CreateForm(form);
  EXPECT_EQ(Application->MainForm(), form);
  TTestForm* second = nullptr;
  // A later window does not take over the role, and deleting it below leaves the main window in
  // place.
  Application->CreateForm(second);
  EXPECT_EQ(Application->MainForm(), form);
  delete second;
  delete form;
  // Keeps the fixture's destructor from deleting the form again.
  form = nullptr;
  EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST(Label, SizesItselfToCaptionAndFontAtOnce) {
  TLabel label(nullptr);
  label.Font()->SetName("MS Sans Serif");
  label.Font()->SetHeight(-12);
  // Measured after the font is set, because these metrics do not follow later font changes.
  const QFontMetrics metrics(static_cast<QLabel*>(WidgetOf(label))->font());
  EXPECT_EQ(static_cast<QLabel*>(WidgetOf(label))->font().family(), "Liberation Sans");

  // An empty caption gives width 0 but keeps the height of one text line.
  for (const char* caption : {"-1.0", "Sampled Data;", "", "W"}) {
    label.SetCaption(caption);
    EXPECT_EQ(label.Width(), metrics.horizontalAdvance(QString::fromLatin1(caption))) << caption;
    EXPECT_EQ(label.Height(), metrics.height()) << caption;
    EXPECT_EQ(AccessibleName(label), caption);
  }
  const int height = label.Height();
  // The caption stays the same here, so the label must resize itself on a font change alone.
  label.Font()->SetHeight(-24);
  EXPECT_GT(label.Height(), height);
}

TEST(Button, AccessibleNameIsTheCaptionWithoutItsAccelerator) {
  TButton button(nullptr);
  struct Case {
    const char* caption;
    const char* name;
    char mnemonic;
  };
  // The doubled mark reads as one & in the name and does not count as the accelerator, so the
  // second caption gives Q.
  for (const Case& c : {Case{"&Click to Run", "Click to Run", 'C'}, Case{"Save && &Quit", "Save & Quit", 'Q'},
                        Case{"Plain", "Plain", 0}}) {
    button.SetCaption(c.caption);
    EXPECT_EQ(AccessibleName(button), c.name);
    EXPECT_EQ(Mnemonic(button), c.mnemonic) << c.caption;
  }
}

TEST(ComponentPalette, RegisteredClassesCanBeReadBackByPage) {
  // Static because it is registered by address and the registry outlives this test. The lambda
  // captures nothing, so it converts to a plain function pointer that can be compared below.
  static const TComponentClass probe = {"TProbe",
                                        [](TComponent* owner) -> TControl* { return new TLabel(owner); }};
  // A page nobody has registered reads as an empty list, not an error.
  EXPECT_TRUE(ComponentsOnPage("Probes").empty());
  RegisterComponents("Probes", {&probe});
  // Registering the same class again on the same page must not list it twice.
  RegisterComponents("Probes", {&probe});
  EXPECT_EQ(ComponentsOnPage("Probes"), std::vector<std::string>{"TProbe"});
  ASSERT_NE(FindClass("TProbe"), nullptr);
  EXPECT_EQ(FindClass("TProbe")->Create, probe.Create);
  // TLabel is found although this test never registers it, while an unknown name gives null.
  EXPECT_NE(FindClass("TLabel"), nullptr);
  EXPECT_EQ(FindClass("TNothing"), nullptr);
}

}  // namespace
