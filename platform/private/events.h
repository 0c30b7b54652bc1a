#pragma once

#include "platform/object.h"

// Runs a handler; an exception it throws goes to the application's exception display, and the program
// carries on.
void RaiseEvent(const TNotifyEvent& handler, TObject* sender);
