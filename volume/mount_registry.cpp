// The mount factory tries the registered file systems in their order.
#include "volume/mount_registry.h"

#include <stdexcept>
#include <utility>

void mount_registry::add(file_system_registration registration) {
    file_systems_.push_back(std::move(registration));
}

// The returned factory holds its own copies, so it can outlive the registry, and registrations
// added later don't reach it.
file_system_factory mount_registry::factory() const {
    if (file_systems_.empty()) throw std::logic_error("No file system registered");
    if (file_systems_.size() == 1) return file_systems_.front().mount;
    return [file_systems = file_systems_](partition& owner) {
        // Order decides when several would recognize the partition; a registration without a
        // recognizes function is passed over.
        for (const auto& candidate : file_systems)
            if (candidate.recognizes && candidate.recognizes(owner)) return candidate.mount(owner);
        return file_systems.front().mount(owner);
    };
}
