/*
 * Paints the block's trellis and lets the pointer or the keyboard pick one of its nodes. Painting,
 * labelling and hit testing all build their geometry from plotFrame(), so a node is found where it
 * was drawn. Mouse, focus and key events end in setCurrent(), which stores the node, repaints and
 * announces its description; frameChanged() brings the stored node back into range when the
 * pictures change. Steps run from 0 to steps() inclusive, one more than the number of samples,
 * while states run from 0 to states() - 1.
 */
#include "labwindow/trellis_view.h"

#include <QKeyEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "labengine/lab/lab_model.h"
#include "labwindow/plot_frame.h"
#include "labwindow/title_lines.h"

namespace vorlund::labwindow {
namespace {

// The lowest bit comes first, the reverse of the usual binary notation: state 1 with a memory of 3
// reads "100".
QString StateBits(int state, int memory) {
  QString bits;
  for (int i = 0; i < memory; ++i) bits.append((state >> i) & 1 ? QLatin1Char('1') : QLatin1Char('0'));
  return bits;
}

}  // namespace

TrellisView::TrellisView(LabFrame frame, QWidget* parent) : PictureView(std::move(frame), parent) {
  setAccessibleName(tr("Trellis"));
  setAccessibleDescription(tr("Viterbi trellis of the block; arrow keys move between states"));
  // Without tracking, Qt sends move events only while a mouse button is held.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

TitleLines TrellisView::legend() const {
  return TitleLines(
      {tr("blue: decided path"), tr("red dashes: true path"), tr("shaded: where they are apart")},
      QStringLiteral("; "), QFontMetricsF(font()), width());
}

// The axes reach half a unit past the outer nodes, so those stay off the plot's edges: four states
// span -0.5 to 3.5. The legend's height is taken off the top first.
PlotFrame TrellisView::plotFrame() const {
  const lab::TrellisRecord& trellis = pictures().block.trellis;
  return PlotFrame(QRectF(rect()).adjusted(0, legend().height(), 0, 0), QFontMetricsF(font()),
                   Axis{-0.5, trellis.steps() + 0.5, false, tr("step (samples received)")},
                   Axis{-0.5, trellis.states() - 0.5, false, tr("state")});
}

QPointF TrellisView::position(const PlotFrame& frame, int step, int state) const {
  // State 0 at the top, as trellis pictures are drawn.
  const int states = pictures().block.trellis.states();
  // With four states, state 0 is mapped at 3 and state 3 at 0.
  return frame.map(step, states - 1 - state);
}

QString TrellisView::describe(const Node& node) const {
  const lab::TrellisRecord& trellis = pictures().block.trellis;
  const double metric = trellis.Metric(node.step, node.state);
  const QString state = tr("Step %1, state %2 (last written bits, newest first: %3)")
                            .arg(node.step)
                            .arg(node.state)
                            .arg(StateBits(node.state, pictures().target().memory()));
  // A metric that is not finite marks a state no path has reached at this step; drawStates()
  // leaves out its dot by the same test.
  if (!std::isfinite(metric)) return tr("%1: not reachable yet").arg(state);
  return tr("%1: path metric %2").arg(state).arg(metric, 0, 'f', 4);
}

void TrellisView::setCurrent(const std::optional<Node>& node) {
  // Pointer moves within one node stop here, without a repaint or a repeated signal.
  if (node == current_) return;
  current_ = node;
  update();
  emit currentChanged(current_ ? describe(*current_) : QString());
}

void TrellisView::frameChanged() {
  const lab::TrellisRecord& trellis = pictures().block.trellis;
  // A cursor at step 40, state 7 moves to step 20, state 3 when the new block has 20 steps and 4
  // states.
  if (current_ && (current_->step > trellis.steps() || current_->state >= trellis.states())) {
    setCurrent(
        Node{std::min(current_->step, trellis.steps()), std::min(current_->state, trellis.states() - 1)});
  } else if (current_) {
    // The node is the same but its metric may not be, and setCurrent() would return early for an
    // equal node, so the signal is sent directly.
    emit currentChanged(describe(*current_));
  }
}

void TrellisView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const PlotFrame f = plotFrame();
  // Each stretch where the decided path is apart from the true one, from the step it leaves to the step it
  // is back.
  for (const lab::PathSpan& span : pictures().viterbi_spans) {
    const double left = f.mapX(span.first);
    const double right = f.mapX(span.last);
    painter.fillRect(QRectF(left, f.plot().top(), right - left, f.plot().height()), QColor(208, 16, 16, 45));
  }
  // Later layers cover earlier ones: paths go over the shading, and the state dots and the
  // cursor's ring over the paths.
  drawPaths(painter, f);
  drawLabels(painter, f);
  drawStates(painter, f);
  painter.setPen(palette().color(QPalette::Text));
  const TitleLines title = legend();
  title.paint(painter, QRectF(0, 0, width(), title.height()), Qt::AlignHCenter);
}

void TrellisView::drawPaths(QPainter& painter, const PlotFrame& f) const {
  const lab::TrellisRecord& trellis = pictures().block.trellis;
  painter.setPen(QPen(palette().color(QPalette::Mid), 1.0));
  // Branches are drawn backwards from the state they enter, so step 0 has none; a negative
  // survivor means that no branch enters.
  for (int t = 1; t <= trellis.steps(); ++t) {
    for (int s = 0; s < trellis.states(); ++s) {
      const int from = trellis.Survivor(t, s);
      if (from >= 0) painter.drawLine(position(f, t - 1, from), position(f, t, s));
    }
  }
  const std::vector<int>& truth = pictures().true_states;
  // true_states needs steps() + 1 entries, one for each step including 0. It is drawn before the
  // wider blue line, which hides the dashes wherever the two paths agree.
  if (truth != trellis.decided_states()) {
    painter.setPen(QPen(colours::kWrong, 2.0, Qt::DashLine));
    for (int t = 1; t <= trellis.steps(); ++t)
      painter.drawLine(position(f, t - 1, truth[static_cast<std::size_t>(t - 1)]),
                       position(f, t, truth[static_cast<std::size_t>(t)]));
  }
  painter.setPen(QPen(colours::kBlue, 3.0));
  for (int t = 1; t <= trellis.steps(); ++t)
    painter.drawLine(position(f, t - 1, trellis.DecidedState(t - 1)),
                     position(f, t, trellis.DecidedState(t)));
}

// Step numbers under the plot, state numbers with their bits at its left.
void TrellisView::drawLabels(QPainter& painter, const PlotFrame& f) const {
  const lab::TrellisRecord& trellis = pictures().block.trellis;
  const int memory = pictures().target().memory();
  painter.setPen(palette().color(QPalette::Text));
  const QFontMetricsF metrics(font());
  // Up to 16 steps are all numbered, up to 40 every fifth, and longer blocks every tenth.
  const int step_stride = trellis.steps() <= 16 ? 1 : (trellis.steps() <= 40 ? 5 : 10);
  for (int t = 0; t <= trellis.steps(); t += step_stride) {
    const QString label = QString::number(t);
    const QPointF at = position(f, t, trellis.states() - 1);
    painter.drawText(
        QPointF(at.x() - metrics.horizontalAdvance(label) / 2.0, f.plot().bottom() + metrics.height()),
        label);
  }
  // Skips states when their labels would overlap: 64 states at 15 pixels of text on a plot 240
  // pixels high give 960 / 240 = 4, so every fourth state is labelled.
  const int state_stride =
      std::max(1, static_cast<int>(std::ceil(trellis.states() * metrics.height() / f.plot().height())));
  for (int s = 0; s < trellis.states(); s += state_stride) {
    const QString label = trellis.states() <= 16 ? QStringLiteral("%1 %2").arg(s).arg(StateBits(s, memory))
                                                 : QString::number(s);
    const QPointF at = position(f, 0, s);
    painter.drawText(QPointF(f.plot().left() - metrics.horizontalAdvance(label) - metrics.height() * 0.6,
                             at.y() + metrics.ascent() / 2.5),
                     label);
  }
  painter.drawText(QPointF(f.plot().center().x() - metrics.horizontalAdvance(f.xAxis().caption) / 2.0,
                           f.plot().bottom() + metrics.height() * 2.2),
                   f.xAxis().caption);
}

void TrellisView::drawStates(QPainter& painter, const PlotFrame& f) const {
  const lab::TrellisRecord& trellis = pictures().block.trellis;
  // The dots take 0.18 of the tighter node spacing, within 1 to 4 pixels: 40 steps across 656
  // pixels are 16 apart, which gives a radius of 2.88 if the states are no closer.
  const double radius = std::clamp(
      std::min(f.plot().width() / (trellis.steps() + 1), f.plot().height() / trellis.states()) * 0.18, 1.0,
      4.0);
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette().color(QPalette::Text));
  for (int t = 0; t <= trellis.steps(); ++t)
    for (int s = 0; s < trellis.states(); ++s)
      if (std::isfinite(trellis.Metric(t, s))) painter.drawEllipse(position(f, t, s), radius, radius);
  if (current_) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colours::kOrange, 2.5));
    painter.drawEllipse(position(f, current_->step, current_->state), radius + 4.0, radius + 4.0);
  }
}

void TrellisView::mouseMoveEvent(QMouseEvent* event) {
  const lab::TrellisRecord& trellis = pictures().block.trellis;
  const PlotFrame f = plotFrame();
  // Moving off the plot clears the node even if the keyboard chose it.
  if (!f.plot().contains(event->position())) {
    setCurrent(std::nullopt);
    QToolTip::hideText();
    return;
  }
  const int step =
      std::clamp(static_cast<int>(std::lround(f.valueAtX(event->position().x()))), 0, trellis.steps());
  // State 0 is the top band, so the distance from the top gives the state without a flip: 0.6 of
  // the way down four states is 2.4, state 2. The clamp keeps the bottom edge, where the fraction
  // is 1, in the last state.
  const double fraction = (event->position().y() - f.plot().top()) / f.plot().height();
  const int state = std::clamp(static_cast<int>(fraction * trellis.states()), 0, trellis.states() - 1);
  setCurrent(Node{step, state});
  // current_ surely holds a node here, as setCurrent() has just been given one.
  QToolTip::showText(event->globalPosition().toPoint(), describe(*current_), this);
}

// Only the tooltip goes; a node still current keeps its ring.
void TrellisView::leaveEvent(QEvent*) {
  QToolTip::hideText();
}

void TrellisView::focusInEvent(QFocusEvent* event) {
  // Gives keyboard users a visible starting point, but keeps a node already chosen.
  if (!current_) setCurrent(Node{0, 0});
  QWidget::focusInEvent(event);
}

void TrellisView::keyPressEvent(QKeyEvent* event) {
  const lab::TrellisRecord& trellis = pictures().block.trellis;
  Node node = current_.value_or(Node{0, 0});
  switch (event->key()) {
    case Qt::Key_Left:
      node.step = std::max(0, node.step - 1);
      break;
    case Qt::Key_Right:
      node.step = std::min(trellis.steps(), node.step + 1);
      break;
    case Qt::Key_Up:
      // Up lowers the number because state 0 is at the top.
      node.state = std::max(0, node.state - 1);
      break;
    case Qt::Key_Down:
      node.state = std::min(trellis.states() - 1, node.state + 1);
      break;
    case Qt::Key_Home:
      node.step = 0;
      break;
    case Qt::Key_End:
      node.step = trellis.steps();
      break;
    default:
      // The base class ignores keys it has no use for, which lets them travel on to the parent
      // widget.
      QWidget::keyPressEvent(event);
      return;
  }
  // At an edge the node is unchanged, so the key is consumed without a signal.
  setCurrent(node);
}

}  // namespace vorlund::labwindow
