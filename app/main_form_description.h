/*
 * Declares the description that TForm1::FormClass combines with its field and method tables.
 */
#pragma once

#include "platform/form_description.h"

extern const TFormDescription kForm1Description;
