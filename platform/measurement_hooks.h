#pragma once

class TForm;

// For measuring the program from outside; linked only into the measured build of the program, never into
// the one that is installed. With clicks > 0 or exitAfterPaint: once the window's first paint is done,
// press its button clicks times, letting the window repaint after each press, then end the message loop.
void InstallMeasurementHooks(const TForm& mainForm, int clicks, bool exitAfterPaint);
