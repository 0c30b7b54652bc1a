#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace vorlund::labwindow {

class LabModel;
class PlotFrame;

// The Viterbi's trellis over the block: every state at every step, surviving branches faint, the decided
// path bold, the true path dashed red where an error event leaves it. Pointing at a state, or moving the
// cursor to it with the arrow keys, shows its path metric.
class TrellisView : public QWidget {
  Q_OBJECT

 public:
  explicit TrellisView(const LabModel& model, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {720, 360}; }
  QSize minimumSizeHint() const override { return {320, 200}; }

  struct Node {
    int step = 0;
    int state = 0;
    friend bool operator==(const Node&, const Node&) = default;
  };
  // The state under the keyboard cursor or the pointer, if any, and what it shows about that state.
  std::optional<Node> current() const { return current_; }
  QString describe(const Node& node) const;
  void setCurrent(const std::optional<Node>& node);
  // Keeps the cursor inside a block that changed size.
  void refresh();

 signals:
  void currentChanged(const QString& description);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  PlotFrame frame() const;
  QPointF position(const PlotFrame& frame, int step, int state) const;

  const LabModel& model_;
  std::optional<Node> current_;
};

}  // namespace vorlund::labwindow
