#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

struct TComponentClass;

// The design environment's palette: which control classes are offered on which page.
void RegisterComponents(std::string_view page, std::initializer_list<const TComponentClass*> classes);
std::vector<std::string> ComponentsOnPage(std::string_view page);
