#pragma once

#include <QImage>
#include <QMetaType>

#include <memory>

#include "labengine/lab/lab_model.h"

namespace vorlund::labwindow {

// One setting's pictures as the views take them: the engine's results and the eye's density already
// coloured, so the GUI thread only paints.
struct LabFrame {
  std::shared_ptr<const lab::LabPictures> pictures;
  QImage eye_image;
};

LabFrame MakeFrame(const lab::LabModel& model);

}  // namespace vorlund::labwindow

Q_DECLARE_METATYPE(vorlund::labwindow::LabFrame)
