// The program as its entry runs it, with the measurement hooks the tests and benchmarks drive it by;
// never installed. On stderr at the end: "vorlund: N runs", N the calls the button's handler received.
#include <cstdio>
#include <cstdlib>

#include "app/main_form.h"
#include "app/start_up.h"
#ifndef VORLUND_WITHOUT_MENU
#include "mainmenu/main_menu.h"
#endif
#include "platform/application.h"
#include "platform/measurement_hooks.h"

namespace {

int EnvironmentCount(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::atoi(value) : 0;
}

}  // namespace

int main() {
  int runs = 0;
  try {
    StartUp();
#ifndef VORLUND_WITHOUT_MENU
    vorlund::mainmenu::AttachMainMenu(*Form1);
#endif
    TNotifyEvent run = Form1->Button1->OnClick();
    Form1->Button1->SetOnClick([&runs, run](TObject* sender) {
      ++runs;
      run(sender);
    });
    InstallMeasurementHooks(*Form1, EnvironmentCount("VORLUND_AUTOCLICK"),
                            EnvironmentCount("VORLUND_EXIT_AFTER_PAINT") > 0);
    Application->Run();
  } catch (const Exception& error) {
    Application->ShowException(error);
  }
  std::fprintf(stderr, "vorlund: %d runs\n", runs);
  return 0;
}
