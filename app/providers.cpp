#include "app/providers.h"

#include <algorithm>

namespace quorvane {

ProviderContainer::ProviderContainer(const std::vector<ProviderOverride>& overrides) {
  for (const ProviderOverride& o : overrides) {
    if (objects_.count(o.provider) == 0) creationOrder_.push_back(o.provider);
    objects_[o.provider] = o.value;
  }
}

ProviderContainer::~ProviderContainer() {
  // Objects made later may depend on earlier ones: release them first.
  for (auto it = creationOrder_.rbegin(); it != creationOrder_.rend(); ++it) objects_.erase(*it);
}

}  // namespace quorvane
