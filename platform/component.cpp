#include "platform/component.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (owner_) {
    std::erase(owner_->components_, this);
    owner_->Notification(this);
  }
}

void TComponent::DestroyComponents() {
  // Each destructor removes itself from the list, so always take the last one.
  while (!components_.empty()) {
    TComponent* last = components_.back();
    last->owner_ = nullptr;
    components_.pop_back();
    // From ~TComponent this reaches only the base's no-op: owners that need the call destroy their
    // components in their own destructors, while still whole.
    Notification(last);  // NOLINT(clang-analyzer-optin.cplusplus.VirtualCall)
    delete last;
  }
}
