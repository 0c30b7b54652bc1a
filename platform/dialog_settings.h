#pragma once

// When set, a file dialog given no initial directory starts in the process's current directory.
extern bool ForceCurrentDirectory;
