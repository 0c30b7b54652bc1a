#pragma once

// The program's start, shared by its entry, the tests and the benchmarks: the window system started, the
// generator's first value drawn and dropped, then Form1 created, which runs its FormCreate. The window is
// not shown yet.
void StartUp();
