#include "platform/label.h"

#include <QFontMetrics>
#include <QLabel>

#include "platform/private/widget_of.h"

namespace {

QLabel* LabelWidget(const TControl& control) {
  return static_cast<QLabel*>(WidgetOf(control));
}

}  // namespace

TLabel::TLabel(TComponent* owner) : TCaptionControl(owner, new QLabel) {
  QLabel* label = LabelWidget(*this);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setMargin(0);
  label->setIndent(0);
  FontChanged();
}

TLabel::~TLabel() = default;

// A label has nothing to focus, so its mnemonic does nothing; it shows the caption without the marks.
void TLabel::ShowCaption(const QString&, const QString& shown) {
  QLabel* label = LabelWidget(*this);
  label->setText(shown);
  const QFontMetrics metrics(label->font());
  SetWidth(metrics.horizontalAdvance(shown));
  SetHeight(metrics.height());
}
