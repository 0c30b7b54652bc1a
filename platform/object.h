#pragma once

#include <functional>

// Root of the class tree; everything the layer owns through a base pointer derives from it.
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// The shape of every event handler: the object that raised the event.
using TNotifyEvent = std::function<void(TObject* sender)>;
