#include "platform/form.h"

#include <QCloseEvent>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <functional>

#include "platform/application.h"
#include "platform/canvas.h"
#include "platform/font.h"
#include "platform/private/canvas_surface.h"
#include "platform/private/qt_bridge.h"
#include "platform/private/widget_of.h"
#include "platform/private/window_placement.h"

namespace {

class FormWindow : public QWidget {
 public:
  std::function<void()> onShow;
  std::function<void()> onClose;

  // Until it is drawn on or painted, the surface would be all background: it is made then, once, at the last
  // size asked for, not at every size and colour the window passes through while it is set up.
  // It has the screen's pixels, not the window's: on a screen of two pixels per window pixel, text drawn
  // on it is as sharp as the labels' instead of enlarged.
  QImage& Surface() {
    if (surface_.isNull()) surface_ = BlankSurface(surfaceSize_);
    return surface_;
  }
  // What was drawn stays at the top-left; new area is background.
  void SetSurfaceSize(const QSize& size) {
    surfaceSize_ = size;
    if (surface_.isNull() || surface_.deviceIndependentSize() == QSizeF(size)) return;
    QImage resized = BlankSurface(size);
    QPainter(&resized).drawImage(0, 0, surface_);
    surface_ = std::move(resized);
  }
  // Covers everything drawn so far.
  void SetBackground(const QColor& colour) {
    background_ = colour;
    if (!surface_.isNull()) surface_.fill(colour);
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QImage& surface = Surface();
    const qreal ratio = surface.devicePixelRatio();
    const QRectF area = event->rect();
    painter.drawImage(area, surface, QRectF(area.topLeft() * ratio, area.size() * ratio));
  }
  void showEvent(QShowEvent*) override {
    if (onShow) onShow();
  }
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    if (onClose) onClose();
  }

 private:
  QImage BlankSurface(const QSize& size) const {
    const qreal ratio = devicePixelRatioF();
    QImage blank(size * ratio, QImage::Format_RGB32);
    blank.setDevicePixelRatio(ratio);
    blank.fill(background_);
    return blank;
  }

  QImage surface_;
  QSize surfaceSize_ = size();
  QColor background_;
};

class FormSurface : public CanvasSurface {
 public:
  explicit FormSurface(FormWindow& window) : window_(window) {}
  QImage& Image() override { return window_.Surface(); }
  void Changed(const QRect& area) override { window_.update(area); }

 private:
  FormWindow& window_;
};

FormWindow& WindowOf(const TForm& form) {
  return *static_cast<FormWindow*>(WidgetOf(form));
}

}  // namespace

TForm::TForm(TComponent* owner) : TControl(owner, new FormWindow), font_(std::make_unique<TFont>()) {
  FormWindow& window = WindowOf(*this);
  window.setAttribute(Qt::WA_OpaquePaintEvent);
  window.onShow = [this] { Shown(); };
  window.onClose = [this] {
    if (Application && Application->MainForm() == this) QCoreApplication::quit();
  };
  surface_ = std::make_unique<FormSurface>(window);
  canvas_ = std::make_unique<TCanvas>(*surface_);
  // The window canvas always writes in the window's font.
  font_->SetOnChange([this] { canvas_->Font()->Assign(*font_); });
  canvas_->Font()->Assign(*font_);
  SetColor(color_);
}

TForm::~TForm() {
  // The controls live inside the window; they go before it does.
  DestroyComponents();
}

void TForm::SetCaption(std::string_view caption) {
  caption_ = caption;
  WindowOf(*this).setWindowTitle(FromCp1252(caption_));
}

int TForm::ClientWidth() const {
  return WindowOf(*this).width();
}

void TForm::SetClientWidth(int width) {
  ReleaseSizeRule();
  SetWidth(width);
  ApplySizeRule();
}

int TForm::ClientHeight() const {
  return WindowOf(*this).height();
}

void TForm::SetClientHeight(int height) {
  ReleaseSizeRule();
  SetHeight(height);
  ApplySizeRule();
}

void TForm::SetColor(TColor color) {
  color_ = color;
  WindowOf(*this).SetBackground(ToQColor(color_));
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
  borderStyle_ = style;
  ApplySizeRule();
}

void TForm::SetPosition(TPosition position) {
  position_ = position;
}

void TForm::SetAccessibleText(std::string_view text) {
  WindowOf(*this).setAccessibleDescription(FromCp1252(text));
}

void TForm::Show() {
  if (!shownBefore_ && position_ == poDesktopCenter) CentreOnDesktop();
  WindowOf(*this).show();
}

void TForm::CentreOnDesktop() {
  FormWindow& window = WindowOf(*this);
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // A window's position is that of its frame. Until the window system has framed it, the frame is taken
  // as the client area; Shown centres it again once the frame is known.
  window.move(CentredFrameTopLeft(screen->availableGeometry(), window.frameGeometry().size()));
}

void TForm::Close() {
  WindowOf(*this).close();
}

void TForm::ApplySizeRule() {
  FormWindow& window = WindowOf(*this);
  const QSize size = window.size();
  if (!size.isEmpty()) window.SetSurfaceSize(size);
  // A single border means the user cannot resize: the window manager is told min = max.
  if (borderStyle_ == bsSingle) {
    window.setFixedSize(size);
  } else {
    ReleaseSizeRule();
  }
}

void TForm::ReleaseSizeRule() {
  FormWindow& window = WindowOf(*this);
  window.setMinimumSize(0, 0);
  window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void TForm::Shown() {
  if (shownBefore_) return;
  shownBefore_ = true;
  if (position_ == poDesktopCenter && WindowOf(*this).frameGeometry().size() != WindowOf(*this).size())
    CentreOnDesktop();
  if (activeControl_) WidgetOf(*activeControl_)->setFocus(Qt::OtherFocusReason);
}
