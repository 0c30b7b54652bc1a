/*
 * Runs start-up and then the application, showing any Exception that escapes either.
 */
#include "app/start_up.h"
#include "platform/application.h"

int main() {
  try {
    StartUp();
    Application->Run();
  } catch (const Exception& error) {
    Application->ShowException(error);
  }
  return 0;
}
