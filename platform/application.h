#pragma once

#include <functional>
#include <memory>
#include <type_traits>

#include "platform/component.h"
#include "platform/exception.h"
#include "platform/form.h"
#include "platform/form_class.h"

class QApplication;

// Replaces the error box for exceptions that escape event handlers, e.g. so tests can capture them.
using TExceptionEvent = std::function<void(TObject* sender, const Exception& error)>;

// The program's application object: builds the windows from their descriptions, runs the message loop
// and shows the exceptions that event handlers let escape.
class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // Starts the window system. The program takes no command line. Without a display to open, says so in one
  // line on stderr and ends the process with status 1.
  void Initialize();

  // Makes a T, stores it in reference and builds it from T::FormClass: its controls, their members
  // and handlers; then runs its OnCreate. The first form made is the main window. A description the
  // class cannot satisfy raises Exception, and reference is left null.
  template <class T>
  void CreateForm(T*& reference) {
    static_assert(std::is_base_of_v<TForm, T>);
    T* form = new T(this);
    reference = form;
    try {
      BuildForm(*form, T::FormClass);
    } catch (...) {
      reference = nullptr;
      delete form;
      throw;
    }
    FormCreated(*form);
  }

  // Shows the main window and handles events until it is closed; the windows are destroyed then.
  void Run();
  // A modal error box with the exception's message.
  void ShowException(const Exception& error);
  // Call from inside a catch block: shows the exception in flight through OnException or the error box.
  void HandleException(TObject* sender);

  TForm* MainForm() const { return mainForm_; }
  void SetOnException(TExceptionEvent onException) { onException_ = std::move(onException); }

 protected:
  void Notification(TComponent* component) override;

 private:
  void BuildForm(TForm& form, const TFormClass& formClass);
  void FormCreated(TForm& form);

  std::unique_ptr<QApplication> qt_;
  TForm* mainForm_ = nullptr;
  TExceptionEvent onException_;
};

extern TApplication* Application;
