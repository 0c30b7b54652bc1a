/*
 * Keeps one process-wide list of control classes, searched by exact name.
 */
#include "platform/class_registry.h"

#include <algorithm>
#include <vector>

#include "platform/button.h"
#include "platform/image.h"
#include "platform/label.h"

namespace {

template <class T>
TControl* Construct(TComponent* owner) {
  return new T(owner);
}

// Built on the first call, so even a static initialiser elsewhere can register a class.
std::vector<TComponentClass>& Classes() {
  static std::vector<TComponentClass> classes = {
      {"TLabel", &Construct<TLabel>}, {"TButton", &Construct<TButton>}, {"TImage", &Construct<TImage>}};
  return classes;
}

}  // namespace

void RegisterClass(const TComponentClass& componentClass) {
  // The first class registered under a name stays. Growing the list may move its entries, so a
  // pointer from FindClass holds only until the next registration.
  if (!FindClass(componentClass.ClassName)) Classes().push_back(componentClass);
}

const TComponentClass* FindClass(std::string_view className) {
  const auto& classes = Classes();
  const auto found = std::find_if(classes.begin(), classes.end(),
                                  [&](const TComponentClass& c) { return className == c.ClassName; });
  return found == classes.end() ? nullptr : &*found;
}
