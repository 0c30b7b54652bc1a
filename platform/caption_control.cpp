#include "platform/caption_control.h"

#include <QWidget>

#include "platform/private/qt_bridge.h"
#include "platform/private/widget_of.h"

namespace {

QString WithoutMnemonic(const QString& marked) {
  QString shown;
  for (qsizetype i = 0; i < marked.size(); ++i) {
    if (marked[i] == QLatin1Char('&') && ++i == marked.size()) break;
    shown.append(marked[i]);
  }
  return shown;
}

}  // namespace

TCaptionControl::TCaptionControl(TComponent* owner, QWidget* widget)
    : TControl(owner, widget), font_(std::make_unique<TFont>()) {
  font_->SetOnChange([this] { FontChanged(); });
}

TCaptionControl::~TCaptionControl() = default;

void TCaptionControl::SetCaption(std::string_view caption) {
  caption_ = caption;
  const QString marked = FromCp1252(caption_);
  const QString shown = WithoutMnemonic(marked);
  // The name read out is the caption as shown.
  WidgetOf(*this)->setAccessibleName(shown);
  ShowCaption(marked, shown);
}

void TCaptionControl::FontChanged() {
  QWidget* widget = WidgetOf(*this);
  widget->setFont(ToQFont(RecordOf(*font_)));
  // A label writes in the window-text role, a button in the button-text role; each widget names its own.
  QPalette palette = widget->palette();
  palette.setColor(widget->foregroundRole(), ToQColor(font_->Color()));
  widget->setPalette(palette);
  SetCaption(caption_);
}
