#include "generation/SharedPatchLibrary.h"

#include <mutex>

namespace
{
struct Cache
{
    std::mutex lock;
    std::weak_ptr<const SharedPatchLibrary> variants[2];
};

Cache& cache()
{
    static Cache instance;
    return instance;
}
} // namespace

std::shared_ptr<const SharedPatchLibrary> SharedPatchLibrary::obtain (bool devMode, const Builder& build)
{
    auto& c = cache();
    // Held while building: a second instance made at the same time waits for this reading
    // rather than reading the library a second time.
    const std::lock_guard<std::mutex> guard (c.lock);
    auto& slot = c.variants[devMode ? 1 : 0];
    if (auto held = slot.lock())
        return held;
    auto built = build();
    if (built != nullptr)
        slot = built;
    return built;
}

bool SharedPatchLibrary::isHeld (bool devMode)
{
    auto& c = cache();
    const std::lock_guard<std::mutex> guard (c.lock);
    return ! c.variants[devMode ? 1 : 0].expired();
}
