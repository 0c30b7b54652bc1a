#pragma once

#include <span>
#include <type_traits>

#include "platform/component.h"
#include "platform/form_description.h"

class TForm;

// What a form class publishes by name, so that its description can fill its members and bind its
// handlers: a table of name -> member, made with PublishField<&TForm1::Button1>("Button1").
struct TPublishedField {
  const char* Name;
  // False when the component is not of the member's class.
  bool (*Store)(TForm& form, TComponent* component);
};

struct TPublishedMethod {
  const char* Name;
  void (*Call)(TForm& form, TObject* sender);
};

struct TFormClass {
  const TFormDescription& Description;
  std::span<const TPublishedField> Fields;
  std::span<const TPublishedMethod> Methods;
};

namespace published_detail {

template <class>
struct MemberOf;

template <class Form, class Member>
struct MemberOf<Member Form::*> {
  using FormType = Form;
  using MemberType = Member;
};

template <auto Field>
bool Store(TForm& form, TComponent* component) {
  using Traits = MemberOf<decltype(Field)>;
  using Pointee = std::remove_pointer_t<typename Traits::MemberType>;
  auto* typed = dynamic_cast<Pointee*>(component);
  if (!typed) return false;
  static_cast<typename Traits::FormType&>(form).*Field = typed;
  return true;
}

template <auto Method>
void Call(TForm& form, TObject* sender) {
  using Form = typename MemberOf<decltype(Method)>::FormType;
  (static_cast<Form&>(form).*Method)(sender);
}

}  // namespace published_detail

template <auto Field>
constexpr TPublishedField PublishField(const char* name) {
  return {name, &published_detail::Store<Field>};
}

template <auto Method>
constexpr TPublishedMethod PublishMethod(const char* name) {
  return {name, &published_detail::Call<Method>};
}
