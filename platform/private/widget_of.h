#pragma once

class QWidget;
class TControl;

// The widget that shows a control, for the layer's own code and its tests.
QWidget* WidgetOf(const TControl& control);
