#pragma once

class TForm;
struct TFormClass;

// Sets the form's properties, creates its controls by class name into its published members and binds
// its handlers by name. Raises Exception naming what the description asks for and the class lacks.
void LoadForm(TForm& form, const TFormClass& formClass);
