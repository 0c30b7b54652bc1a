/*
 * Brings the main window up before a test and tears it down after.
 */
#include "tests/app/program_window.h"

#include "app/channel.h"
#include "app/main_form.h"
#include "app/start_up.h"
#include "platform/application.h"
#include "tests/platform/support/ui_driver.h"

void ProgramWindow::SetUp() {
  Application->SetOnException([this](TObject*, const Exception& error) { shown.push_back(error.Message()); });
  RandomState = 1;
  StartUp();
  ASSERT_NE(Form1, nullptr);
  ShowAndActivate(*Form1);
}

void ProgramWindow::TearDown() {
  delete Form1;
  Form1 = nullptr;
  // The handler captures this fixture, so it is removed before the fixture is destroyed.
  Application->SetOnException(nullptr);
  EXPECT_TRUE(shown.empty()) << shown.front();
}
