#include "ui/PageBackgrounds.h"

#include "base/EmbeddedResources.h"
#include "base/PngPicture.h"

#include <png.h>

#include <sys/mman.h>
#include <unistd.h>

#include <vector>

namespace
{
/** Maps the fresh pages of a buffer about to be written in one call, where the system can: page
    by page on first write, each one is a fault of its own. A hint only; the pixels are the same. */
void pageBackgroundsPrefault (void* data, size_t size)
{
#ifdef MADV_POPULATE_WRITE
    const auto pageSize = (uintptr_t)sysconf (_SC_PAGESIZE);
    const auto begin = ((uintptr_t)data + pageSize - 1) & ~(pageSize - 1);
    const auto end = ((uintptr_t)data + size) & ~(pageSize - 1);
    if (end > begin)
        madvise ((void*)begin, end - begin, MADV_POPULATE_WRITE);
#else
    juce::ignoreUnused (data, size);
#endif
}

/** What a read of a PNG's header found. */
enum class PageBackgroundsPngKind
{
    opaque, // 8-bit colours or a palette, opaque, not interlaced: set up to be read as RGB pixels
    other,
    faulty
};

/** Reads the header. No object with a destructor lives here: a fault of libpng jumps back to
    the setjmp. */
PageBackgroundsPngKind pageBackgroundsPngReadHeader (png_structp png, png_infop info, png_uint_32& width, png_uint_32& height)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return PageBackgroundsPngKind::faulty;
    png_read_info (png, info);
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR (png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    if (bitDepth != 8 || interlace != PNG_INTERLACE_NONE || png_get_valid (png, info, PNG_INFO_tRNS) != 0
        || (colourType != PNG_COLOR_TYPE_RGB && colourType != PNG_COLOR_TYPE_PALETTE))
        return PageBackgroundsPngKind::other;
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_expand (png);
    png_set_bgr (png);
    return PageBackgroundsPngKind::opaque;
}

/** Reads the rows into place; false when libpng finds a fault. */
bool pageBackgroundsPngReadRows (png_structp png, png_infop info, png_bytepp rows)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;
    png_read_image (png, rows);
    png_read_end (png, info);
    return true;
}

/** An opaque PNG of 8-bit colours or a palette, decoded straight into the rows of an RGB image:
    the pixels the framework's decoder gives, without its 4-byte buffer and the pass that converts
    it. The kind found; the image is valid only when it was decoded. */
PageBackgroundsPngKind pageBackgroundsDecodePng (const void* data, size_t size, juce::Image& image)
{
    PngPicture::Reader reader (data, size);
    png_uint_32 width = 0, height = 0;
    auto kind =
        reader.isValid() ? pageBackgroundsPngReadHeader (reader.png, reader.info, width, height) : PageBackgroundsPngKind::faulty;
    if (kind == PageBackgroundsPngKind::opaque && (width == 0 || height == 0))
        kind = PageBackgroundsPngKind::faulty;
    if (kind == PageBackgroundsPngKind::opaque)
    {
        image = juce::Image (juce::Image::RGB, (int)width, (int)height, false);
        image.getProperties()->set ("originalImageHadAlpha", false);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        pageBackgroundsPrefault (pixels.data, pixels.size);
        std::vector<png_bytep> rows (height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = pixels.getLinePointer ((int)y);
        if (! pageBackgroundsPngReadRows (reader.png, reader.info, rows.data()))
            kind = PageBackgroundsPngKind::faulty;
    }
    if (kind != PageBackgroundsPngKind::opaque)
        image = {};
    return kind;
}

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
    bool startWorker = false;
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (requested[slot] || decoded[slot].isValid())
            return;
        requested[slot] = true;
        pending.push_back (slot);
        startWorker = ! workerStarted;
        workerStarted = true;
    }
    // Only the request that set workerStarted writes the worker; the destructor, which joins it,
    // runs after the last holder, so after every request.
    if (startWorker)
        worker = std::thread ([this] { decodeRequested(); });
    else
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
        if (decoded[slot].isValid())
            continue;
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

const char* PageBackgrounds::getResourceName (int pageIndex) noexcept
{
    const auto slot = slotOf (pageIndex);
    return slot == 0 ? "bgCorvalisChoose_png" : slot == 2 ? "bgCorvalisMain_png" : "bgCorvalisEdit_png";
}

juce::Image PageBackgrounds::decode (int pageIndex)
{
    int size = 0;
    const auto* data = getEmbeddedResource (getResourceName (pageIndex), size);
    if (data == nullptr || size <= 0)
        return {};
    return decodePng (data, static_cast<size_t> (size));
}

juce::Image PageBackgrounds::decodePng (const void* data, size_t size)
{
    juce::Image image;
    // Other kinds go to the framework's decoder, once libpng has read them whole; a faulty one
    // gives no image.
    if (pageBackgroundsDecodePng (data, size, image) == PageBackgroundsPngKind::other)
        return PngPicture::decode (data, size);
    return image;
}
