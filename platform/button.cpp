#include "platform/button.h"

#include <QPushButton>

#include "platform/private/events.h"
#include "platform/private/qt_bridge.h"
#include "platform/private/widget_of.h"

namespace {

QPushButton* ButtonWidget(const TControl& control) {
  return static_cast<QPushButton*>(WidgetOf(control));
}

}  // namespace

TButton::TButton(TComponent* owner) : TControl(owner, new QPushButton), font_(std::make_unique<TFont>()) {
  QPushButton* button = ButtonWidget(*this);
  button->setFocusPolicy(Qt::StrongFocus);
  // Enter presses a focused button only when it is an auto-default one.
  button->setAutoDefault(true);
  QObject::connect(button, &QPushButton::clicked, [this] { RaiseEvent(onClick_, this); });
  font_->SetOnChange([this] { FontChanged(); });
  FontChanged();
}

TButton::~TButton() = default;

void TButton::SetCaption(std::string_view caption) {
  caption_ = caption;
  const QString text = FromCp1252(caption_);
  QPushButton* button = ButtonWidget(*this);
  button->setText(text);
  // The name read out is the caption as shown: "&&" stands for a literal ampersand.
  QString spoken;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && ++i == text.size()) break;
    spoken.append(text[i]);
  }
  button->setAccessibleName(spoken);
}

void TButton::FontChanged() {
  QPushButton* button = ButtonWidget(*this);
  button->setFont(ToQFont(RecordOf(*font_)));
  QPalette palette = button->palette();
  palette.setColor(QPalette::ButtonText, ToQColor(font_->Color()));
  button->setPalette(palette);
}
