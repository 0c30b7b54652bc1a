#pragma once

#include <string_view>

class TComponent;
class TControl;

// A control class by name, as form descriptions name it; Create calls the constructor that takes the
// owner alone.
struct TComponentClass {
  const char* ClassName;
  TControl* (*Create)(TComponent* owner);
};

// TLabel, TButton and TImage are known from the start; other control classes register themselves.
void RegisterClass(const TComponentClass& componentClass);
const TComponentClass* FindClass(std::string_view className);
