#pragma once

#include <QWidget>

#include "labwindow/lab_frame.h"

namespace vorlund::labwindow {

// A view of the lab's pictures: it keeps the frame it was given last and paints from it, so painting never
// waits for the engine.
class PictureView : public QWidget {
  Q_OBJECT

 public:
  explicit PictureView(LabFrame frame, QWidget* parent = nullptr);

  // Whether the view asked for a repaint: what it shows changed.
  bool setFrame(LabFrame frame);

 protected:
  const LabFrame& frame() const { return frame_; }
  const lab::LabPictures& pictures() const { return *frame_.pictures; }
  // Called after a new frame is taken, before the repaint it asks for.
  virtual void frameChanged() {}
  // Whether the view shows anything different after the change; a view painting only part of the
  // pictures skips repainting every view at once for a change it does not show.
  virtual bool showsChange(const lab::LabPictures& /*before*/, const lab::LabPictures& /*after*/) const {
    return true;
  }

 private:
  LabFrame frame_;
};

}  // namespace vorlund::labwindow
