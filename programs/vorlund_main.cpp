/*
 * Runs start-up, menu attachment and the application in turn; an Exception from them is shown, and
 * the exit status stays 0.
 */
#include "app/main_form.h"
#include "app/start_up.h"
#include "mainmenu/main_menu.h"
#include "platform/application.h"

int main() {
  try {
    StartUp();
    vorlund::mainmenu::AttachMainMenu(*Form1);
    Application->Run();
  } catch (const Exception& error) {
    Application->ShowException(error);
  }
  return 0;
}
