#pragma once

#include "labwindow/picture_view.h"

namespace vorlund::labwindow {

// |H(f)| of the target from 0 to 1/(2T), linear or in dB, with its nulls marked and a double (or higher)
// null told apart from a single one.
class ResponseView : public PictureView {
  Q_OBJECT

 public:
  explicit ResponseView(LabFrame frame, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {480, 320}; }
  QSize minimumSizeHint() const override { return {240, 180}; }

  bool decibels() const { return decibels_; }
  void setDecibels(bool on);
  // "0 (single), 0.5 (double)": the nulls as the caption names them.
  QString nullsText() const;

  static constexpr double kFloorDb = -60.0;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // |H(f)| and its nulls are the target's alone.
  bool showsChange(const lab::LabPictures& before, const lab::LabPictures& after) const override {
    return before.target() != after.target();
  }

 private:
  bool decibels_ = false;
};

}  // namespace vorlund::labwindow
