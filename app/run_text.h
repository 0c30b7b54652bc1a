#pragma once

#include <string_view>

// The last run's four rows as one line each, values separated by spaces and a sampled -1 as "-1", so a
// screen reader can say what the window otherwise shows only as pixels. Valid until the next call.
std::string_view RunRowsText();
