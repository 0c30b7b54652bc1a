#pragma once

#include <QString>

#include <optional>

#include "labwindow/picture_view.h"
#include "labwindow/title_lines.h"

namespace vorlund::labwindow {

class PlotFrame;

// The Viterbi's trellis over the block: every state at every step, surviving branches faint, the decided
// path bold, the true path dashed red, and the whole stretch where the decided path is apart from the true
// one shaded. Pointing at a state, or moving the cursor to it with the arrow keys, says its path metric
// through currentChanged(); the legend above the plot stays.
class TrellisView : public PictureView {
  Q_OBJECT

 public:
  explicit TrellisView(LabFrame frame, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {720, 360}; }
  QSize minimumSizeHint() const override { return {320, 180}; }

  struct Node {
    int step = 0;
    int state = 0;
    friend bool operator==(const Node&, const Node&) = default;
  };
  // The state under the keyboard cursor or the pointer, if any, and what it shows about that state.
  std::optional<Node> current() const { return current_; }
  QString describe(const Node& node) const;
  void setCurrent(const std::optional<Node>& node);

 signals:
  void currentChanged(const QString& description);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  // Keeps the cursor inside a block that changed size and says what the state shows now.
  void frameChanged() override;
  // The head's settings and the density explorer are shown elsewhere.
  bool showsChange(const lab::LabPictures& before, const lab::LabPictures& after) const override {
    return lab::BlockChanged(before.settings, after.settings);
  }

 private:
  TitleLines legend() const;
  PlotFrame plotFrame() const;
  QPointF position(const PlotFrame& frame, int step, int state) const;
  void drawPaths(QPainter& painter, const PlotFrame& frame) const;
  void drawLabels(QPainter& painter, const PlotFrame& frame) const;
  void drawStates(QPainter& painter, const PlotFrame& frame) const;

  std::optional<Node> current_;
};

}  // namespace vorlund::labwindow
