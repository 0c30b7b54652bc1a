/*
 * Maps each palette page to its class names, in the order they were first added, and passes every
 * class on to the class registry so that it can also be found by name.
 */
#include "platform/component_palette.h"

#include <algorithm>
#include <map>

#include "platform/class_registry.h"

namespace {

std::map<std::string, std::vector<std::string>, std::less<>>& Pages() {
  static std::map<std::string, std::vector<std::string>, std::less<>> pages;
  return pages;
}

}  // namespace

void RegisterComponents(std::string_view page, std::initializer_list<const TComponentClass*> classes) {
  // Creates the page if it is new, even for an empty list of classes.
  auto& names = Pages()[std::string(page)];
  for (const TComponentClass* componentClass : classes) {
    RegisterClass(*componentClass);
    if (std::find(names.begin(), names.end(), componentClass->ClassName) == names.end())
      names.emplace_back(componentClass->ClassName);
  }
}

std::vector<std::string> ComponentsOnPage(std::string_view page) {
  const auto found = Pages().find(page);
  return found == Pages().end() ? std::vector<std::string>{} : found->second;
}
