#pragma once

class TForm;

// For measuring the program from outside; each does nothing unless its environment variable is set.
// VORLUND_EXIT_AFTER_PAINT=1: quit once the main window's first paint is done.
// VORLUND_AUTOCLICK=N: after that first paint, press the window's button N times, letting the window
// repaint after each press, then quit.
void InstallMeasurementHooks(const TForm& mainForm);
