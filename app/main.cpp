#include "app/channel.h"
#include "app/main_form.h"
#include "mainmenu/main_menu.h"
#include "platform/application.h"

int main() {
  try {
    Application->Initialize();
    // Drawn and dropped, so the first run starts from the generator's second value.
    NextRandom();
    Application->CreateForm(Form1);
    vorlund::mainmenu::AttachMainMenu(*Form1);
    Application->Run();
  } catch (const Exception& error) {
    Application->ShowException(error);
  }
  return 0;
}
