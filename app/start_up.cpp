#include "app/start_up.h"

#include "app/channel.h"
#include "app/main_form.h"
#include "platform/application.h"

void StartUp() {
  Application->Initialize();
  // Drawn and dropped, so the first run starts from the generator's second value.
  NextRandom();
  Application->CreateForm(Form1);
}
