#pragma once

#include <QWidget>

#include <vector>

namespace vorlund::labwindow {

class LabModel;

// Frequencies (cycles per bit period) where |H(f)| has a null: sampled values that are the smallest of
// their neighbours and nearly zero against the largest value.
std::vector<double> ResponseNulls(const std::vector<double>& magnitude);

// |H(f)| of the target from 0 to 1/(2T), with its nulls marked.
class ResponseView : public QWidget {
  Q_OBJECT

 public:
  explicit ResponseView(const LabModel& model, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {480, 320}; }
  QSize minimumSizeHint() const override { return {240, 180}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const LabModel& model_;
};

}  // namespace vorlund::labwindow
