/*
 * Keeps one process-wide reference to the component that acts as localization host and hands it
 * out as the interface.
 */
#include "localization/localization_host.hpp"

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace sobremesa::localization {

namespace {
engine::Ref<engine::Component>& RegisteredHost() {
    // Created on first use, so it does not depend on the initialization order of other statics.
    static engine::Ref<engine::Component> host;
    return host;
}
}  // namespace

LocalizationHost* LocalizationHost::Current() {
    // Casts across from Component to the interface. An empty reference or a component that does
    // not implement it gives null, so callers must check.
    return dynamic_cast<LocalizationHost*>(RegisteredHost().Get());
}

void LocalizationHost::Register(engine::Component& host) { RegisteredHost() = engine::Ref<engine::Component>(host); }

}  // namespace sobremesa::localization
