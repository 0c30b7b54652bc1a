/*
 * Builds a live form from its description: LoadForm sets the form's own properties, creates the
 * controls in description order, then derives the Tab chain and the initial focus. Class, member
 * and handler names are resolved as they are reached, so a mismatch throws Exception during
 * loading. A throw leaves the steps already done in place.
 */
#include "platform/private/form_loader.h"

#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/button.h"
#include "platform/caption_control.h"
#include "platform/class_registry.h"
#include "platform/exception.h"
#include "platform/form.h"
#include "platform/form_class.h"
#include "platform/private/widget_of.h"

namespace {

void ApplyFont(TFont& font, const TFontDescription& description) {
  font.SetName(description.Name);
  font.SetHeight(description.Height);
  font.SetCharset(description.Charset);
  font.SetColor(description.Color);
  font.SetStyle(description.Style);
}

// The returned closure refers to the form and copies only the function pointer out of the table,
// so it must not outlive the form but does not need formClass afterwards.
TNotifyEvent BindHandler(TForm& form, const TFormClass& formClass, const std::string& name) {
  const auto& methods = formClass.Methods;
  const auto found =
      std::find_if(methods.begin(), methods.end(), [&](const TPublishedMethod& m) { return name == m.Name; });
  if (found == methods.end())
    throw Exception("Handler " + name + " not found in " + formClass.Description.ClassName);
  auto* call = found->Call;
  return [&form, call](TObject* sender) { call(form, sender); };
}

const TPublishedField& FieldFor(const TFormClass& formClass, const std::string& name) {
  const auto& fields = formClass.Fields;
  const auto found =
      std::find_if(fields.begin(), fields.end(), [&](const TPublishedField& f) { return name == f.Name; });
  if (found == fields.end())
    throw Exception("Member " + name + " not found in " + formClass.Description.ClassName);
  return *found;
}

TFont* FontOf(TControl& control) {
  auto* captioned = dynamic_cast<TCaptionControl*>(&control);
  return captioned ? captioned->Font() : nullptr;
}

void SetCaptionOf(TControl& control, const char* caption) {
  auto* captioned = dynamic_cast<TCaptionControl*>(&control);
  if (!captioned) throw Exception("Control " + control.Name() + " has no Caption");
  captioned->SetCaption(caption);
}

// Both lookups come before Create, so an unknown class or an unpublished name throws before any
// control exists.
TControl& CreateControl(TForm& form, const TFormClass& formClass, const TControlDescription& description) {
  const std::string name = description.Name;
  const TComponentClass* componentClass = FindClass(description.ClassName);
  if (!componentClass) throw Exception(std::string("Class ") + description.ClassName + " not found");
  const TPublishedField& field = FieldFor(formClass, name);

  TControl& control = *componentClass->Create(&form);
  control.SetName(name);
  // Store casts dynamically to the member's class, so a control of a derived class is accepted
  // too.
  if (!field.Store(form, &control))
    throw Exception("Member " + name + " of " + formClass.Description.ClassName + " is not a " +
                    description.ClassName);
  control.SetParent(&form);
  // Bounds go first because a TLabel resizes itself when its font or caption is set; applied
  // later, they would override the size taken from its text.
  control.SetBounds(description.Left, description.Top, description.Width, description.Height);
  if (description.Font) {
    TFont* font = FontOf(control);
    if (!font) throw Exception("Control " + name + " has no Font");
    ApplyFont(*font, *description.Font);
  }
  if (description.Caption) SetCaptionOf(control, description.Caption);
  if (description.OnClick) {
    auto* button = dynamic_cast<TButton*>(&control);
    if (!button) throw Exception("Control " + name + " has no event OnClick");
    button->SetOnClick(BindHandler(form, formClass, description.OnClick));
  }
  return control;
}

}  // namespace

void LoadForm(TForm& form, const TFormClass& formClass) {
  const TFormDescription& description = formClass.Description;
  form.SetName(description.Name);
  form.SetCaption(description.Caption);
  form.SetBorderStyle(description.BorderStyle);
  form.SetPosition(description.Position);
  form.SetLeft(description.Left);
  form.SetTop(description.Top);
  form.SetClientWidth(description.ClientWidth);
  form.SetClientHeight(description.ClientHeight);
  form.SetColor(description.Color);
  ApplyFont(*form.Font(), description.Font);
  if (description.OnCreate) form.SetOnCreate(BindHandler(form, formClass, description.OnCreate));

  std::vector<std::pair<int, TControl*>> tabStops;
  for (const TControlDescription& control : description.Controls) {
    TControl& created = CreateControl(form, formClass, control);
    // A negative TabOrder, the default, keeps the control out of the chain.
    if (control.TabOrder >= 0) tabStops.emplace_back(control.TabOrder, &created);
  }

  // Equal orders keep their description order, and gaps do no harm. Controls A, B, C with orders
  // 2, 0, 1 become B, C, A: the loop links B to C, then C to A, and B gets the focus.
  std::stable_sort(tabStops.begin(), tabStops.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Each call puts the second widget after the first, so the pairs must be linked from front to
  // back.
  for (std::size_t i = 1; i < tabStops.size(); ++i)
    QWidget::setTabOrder(WidgetOf(*tabStops[i - 1].second), WidgetOf(*tabStops[i].second));
  form.SetActiveControl(tabStops.empty() ? nullptr : tabStops.front().second);
}
