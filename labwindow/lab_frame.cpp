/*
 * Bundles the model's pictures with its eye density, already rendered as an image.
 */
#include "labwindow/lab_frame.h"

#include "labwindow/eye_image.h"

namespace vorlund::labwindow {

LabFrame MakeFrame(const lab::LabModel& model) {
  return {model.pictures(), EyeImage(model.eye())};
}

}  // namespace vorlund::labwindow
