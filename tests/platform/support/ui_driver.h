#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TControl;
class TForm;

// Drives the windows the way a user would and reads back what the screen would show, without the
// tests of the program having to know the window system.

struct TScreenImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Rgb;  // 0xRRGGBB, row by row from the top

  std::uint32_t At(int x, int y) const { return Rgb[static_cast<std::size_t>(y) * Width + x]; }
};

// The control as painted, with everything inside it.
TScreenImage Grab(const TControl& control);
// The control as the screen shows it: what its window last painted there, so a change that never asked
// for a repaint is not shown.
TScreenImage ScreenOf(const TControl& control);

// Shows the window and waits until it is on screen and has the keyboard.
void ShowAndActivate(TForm& form);
// Hides the window and shows it again, so everything in it is painted afresh.
void CoverAndUncover(TForm& form);
void ProcessEvents();

void ClickWithMouse(const TControl& control);
// Presses the mouse button on the control, drags the pointer off it and lets go there.
void PressDragOffAndRelease(const TControl& control);
enum class TKey { Space, Enter, AltC };
// Space and Enter go to the control that has the focus; Alt+C to the active window.
void PressKey(TForm& form, TKey key);

bool HasFocus(const TControl& control);
// A window the user can resize has a minimum size below its maximum.
bool IsUserResizable(const TForm& form);
std::string AccessibleName(const TControl& control);
// An underlined mnemonic letter in the control's text, or 0.
char Mnemonic(const TControl& control);

// Makes name ("de_DE", "en_US", ...) the locale the program formats numbers in.
void SetDefaultLocale(const std::string& name);
