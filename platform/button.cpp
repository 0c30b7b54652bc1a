#include "platform/button.h"

#include <QPushButton>

#include "platform/private/events.h"
#include "platform/private/widget_of.h"

namespace {

QPushButton* ButtonWidget(const TControl& control) {
  return static_cast<QPushButton*>(WidgetOf(control));
}

}  // namespace

TButton::TButton(TComponent* owner) : TCaptionControl(owner, new QPushButton) {
  QPushButton* button = ButtonWidget(*this);
  button->setFocusPolicy(Qt::StrongFocus);
  // Enter presses a focused button only when it is an auto-default one.
  button->setAutoDefault(true);
  QObject::connect(button, &QPushButton::clicked, [this] { RaiseEvent(onClick_, this); });
  FontChanged();
}

TButton::~TButton() = default;

// The button keeps the marks: it underlines the mnemonic and answers its Alt key itself.
void TButton::ShowCaption(const QString& marked, const QString&) {
  ButtonWidget(*this)->setText(marked);
}
