#include "platform/label.h"

#include <QFontMetrics>
#include <QLabel>

#include "platform/private/qt_bridge.h"
#include "platform/private/widget_of.h"

namespace {

QLabel* LabelWidget(const TControl& control) {
  return static_cast<QLabel*>(WidgetOf(control));
}

}  // namespace

TLabel::TLabel(TComponent* owner) : TControl(owner, new QLabel), font_(std::make_unique<TFont>()) {
  QLabel* label = LabelWidget(*this);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setMargin(0);
  label->setIndent(0);
  font_->SetOnChange([this] { FontChanged(); });
  FontChanged();
}

TLabel::~TLabel() = default;

void TLabel::SetCaption(std::string_view caption) {
  caption_ = caption;
  const QString text = FromCp1252(caption_);
  QLabel* label = LabelWidget(*this);
  label->setText(text);
  label->setAccessibleName(text);
  const QFontMetrics metrics(label->font());
  SetWidth(metrics.horizontalAdvance(text));
  SetHeight(metrics.height());
}

void TLabel::FontChanged() {
  QLabel* label = LabelWidget(*this);
  label->setFont(ToQFont(RecordOf(*font_)));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ToQColor(font_->Color()));
  label->setPalette(palette);
  SetCaption(caption_);
}
