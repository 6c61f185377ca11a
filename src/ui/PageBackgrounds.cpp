#include "ui/PageBackgrounds.h"

#include "base/EmbeddedResources.h"

namespace
{
/** The one set of backgrounds of the process, while a holder keeps it. */
struct PageBackgroundsRegistry
{
    std::mutex lock;
    std::weak_ptr<PageBackgrounds> current;
};

PageBackgroundsRegistry& pageBackgroundsRegistry()
{
    static PageBackgroundsRegistry instance;
    return instance;
}
} // namespace

PageBackgrounds::Holder PageBackgrounds::hold()
{
    auto& registry = pageBackgroundsRegistry();
    const std::lock_guard<std::mutex> guard (registry.lock);
    auto backgrounds = registry.current.lock();
    if (backgrounds == nullptr)
    {
        backgrounds = std::make_shared<PageBackgrounds>();
        registry.current = backgrounds;
    }
    return backgrounds;
}

PageBackgrounds::PageBackgrounds() = default;

PageBackgrounds::~PageBackgrounds()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        quitting = true;
    }
    wake.notify_all();
    if (worker.joinable())
        worker.join();
}

size_t PageBackgrounds::slotOf (int pageIndex) noexcept
{
    return pageIndex == 0 ? 0u : pageIndex == 2 ? 2u : 1u;
}

void PageBackgrounds::request (int pageIndex)
{
    const auto slot = slotOf (pageIndex);
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (requested[slot] || decoded[slot].isValid())
            return;
        requested[slot] = true;
        pending.push_back (slot);
        if (! worker.joinable())
        {
            worker = std::thread ([this] { decodeRequested(); });
            return;
        }
    }
    wake.notify_one();
}

void PageBackgrounds::decodeRequested()
{
    std::unique_lock<std::mutex> guard (lock);
    for (;;)
    {
        wake.wait (guard, [this] { return quitting || ! pending.empty(); });
        if (quitting)
            return;
        const auto slot = pending.front();
        pending.pop_front();
        guard.unlock();
        auto image = decode ((int)slot);
        guard.lock();
        // A paint that could not wait may have decoded it meanwhile: the first one is kept, and
        // the other is released once the lock is given back.
        if (decoded[slot].isNull())
            std::swap (decoded[slot], image);
        guard.unlock();
        image = {};
        guard.lock();
    }
}

juce::Image PageBackgrounds::findDecoded (int pageIndex)
{
    const std::lock_guard<std::mutex> guard (lock);
    return decoded[slotOf (pageIndex)];
}

juce::Image PageBackgrounds::get (int pageIndex)
{
    if (auto image = findDecoded (pageIndex); image.isValid())
        return image;
    auto image = decode (pageIndex);
    const std::lock_guard<std::mutex> guard (lock);
    auto& slot = decoded[slotOf (pageIndex)];
    if (slot.isNull())
        slot = image;
    return slot;
}

juce::Image PageBackgrounds::decode (int pageIndex)
{
    const auto slot = slotOf (pageIndex);
    const char* name = slot == 0 ? "bgCorvalisChoose_png" : slot == 2 ? "bgCorvalisMain_png" : "bgCorvalisEdit_png";
    int size = 0;
    const auto* data = getEmbeddedResource (name, size);
    if (data == nullptr || size <= 0)
        return {};
    return juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
}
