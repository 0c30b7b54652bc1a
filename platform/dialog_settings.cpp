/*
 * Defines the process-wide switch for file dialogs, off at start.
 */
#include "platform/dialog_settings.h"

bool ForceCurrentDirectory = false;
