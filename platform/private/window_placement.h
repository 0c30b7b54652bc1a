#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window's frame goes to stand centred in area (a screen's available area, without its panels). A
// frame larger than the area keeps its top-left corner inside it, so the title bar stays reachable.
QPoint CentredFrameTopLeft(const QRect& area, const QSize& frame);
