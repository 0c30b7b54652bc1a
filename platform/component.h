#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"

// A component belongs to its owner, which destroys it; destroying a component first destroys what it owns.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string_view name) { name_ = name; }

 protected:
  // Told when an owned component is being destroyed, so the owner can forget it.
  // ~TComponent reaches only this base version, on purpose (see DestroyComponents).
  // cppcheck-suppress virtualCallInConstructor
  virtual void Notification(TComponent*) {}
  // Subclasses whose owned components depend on their own resources destroy them first.
  void DestroyComponents();

 private:
  TComponent* owner_;
  std::string name_;
  std::vector<TComponent*> components_;
};
