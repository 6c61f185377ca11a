/*
 * Builds and lays out the package grid. loadPackages lists the subfolders of the given folder,
 * sorts them and clears the old buttons. It then adds a view-all button and one ImageButton per
 * package, with the cover and description read from that folder's cover.png and info.txt. Each
 * button's click handler stores its tag, description and image in the clicked fields, then
 * broadcasts "packageClicked", so listeners read the getters once the message arrives. resized
 * places every button in two centred columns, with the view-all button in the first slot.
 */
#include "ui/sequencer/PackageBrowserComponent.h"

#include "base/EmbeddedResources.h"
#include "base/PngPicture.h"
#include "base/RegularFile.h"
#include "base/TextUtilities.h"
#include "storage/RealPaths.h"
#include "storage/TagGenerator.h"

namespace
{
// The button keeps its own bounds and rescales the image with its proportions kept; the normal,
// hover and pressed states all show the same image, at opacity 1.0, 0.8 and 0.6.
void setButtonImage (juce::ImageButton& button, const juce::Image& image)
{
    button.setImages (false, true, true, image, 1.0f, {}, image, 0.8f, {}, image, 0.6f, {});
}

/** Width and height from the header of PNG bytes, or {0, 0} when they are none. */
juce::Point<juce::int64> pngSize (const juce::MemoryBlock& bytes)
{
    const auto* header = static_cast<const juce::uint8*> (bytes.getData());
    // 24 bytes cover the eight-byte signature, the chunk length and type, and the two 4-byte
    // dimensions at offsets 16 and 20.
    if (bytes.getSize() < 24)
        return {};
    static const juce::uint8 signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    // The dimensions are read at fixed offsets, so only a file whose first chunk type is IHDR is
    // accepted.
    if (std::memcmp (header, signature, sizeof (signature)) != 0 || std::memcmp (header + 12, "IHDR", 4) != 0)
        return {};
    // The widening to int64 keeps the width * height product in loadCover from overflowing.
    const auto width = (juce::int64)juce::ByteOrder::bigEndianInt (header + 16);
    const auto height = (juce::int64)juce::ByteOrder::bigEndianInt (header + 20);
    return { width, height };
}
} // namespace

PackageBrowserComponent::PackageBrowserComponent() = default;

PackageBrowserComponent::~PackageBrowserComponent()
{
    // Children are detached before the owning unique_ptrs destroy them.
    clear();
}

juce::Image PackageBrowserComponent::builtInImage (const juce::String& name)
{
    int size = 0;
    // A name with no embedded data, or with empty data, gives a null image, which callers pass on
    // unchanged.
    if (const auto* data = getEmbeddedResource (name.toRawUTF8(), size); data != nullptr && size > 0)
        return juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
    return {};
}

juce::Image PackageBrowserComponent::loadCover (const juce::File& file)
{
    // Only a regular file is opened: a FIFO of that name would wait for a writer.
    const auto bytes = readRegularFile (file, maxCoverFileBytes);
    if (! bytes)
        return builtInImage ("cover_png");

    const auto size = pngSize (*bytes);
    // Example: a 5000×100 header fails maxCoverSide; 4096×4096 passes the side test, but its
    // 16,777,216 pixels exceed maxCoverPixels (8,388,608), so it also gets the built-in cover
    // without being decoded.
    if (size.x <= 0 || size.y <= 0 || size.x > maxCoverSide || size.y > maxCoverSide || size.x * size.y > maxCoverPixels)
        return builtInImage ("cover_png");

    auto image = PngPicture::decode (bytes->getData(), bytes->getSize());
    if (! image.isValid())
        return builtInImage ("cover_png");

    // Kept no larger than the grid can show it sharply.
    const int maxWidth = 2 * buttonWidth, maxHeight = 2 * buttonHeight;
    if (image.getWidth() > maxWidth || image.getHeight() > maxHeight)
    {
        // Example: a 600×200 image against the 300×154 limit gives scale min(0.5, 0.77) = 0.5, so
        // 300×100; jmax keeps a thin side from rounding to 0.
        const auto scale = juce::jmin ((double)maxWidth / image.getWidth(), (double)maxHeight / image.getHeight());
        image = image.rescaled (juce::jmax (1, juce::roundToInt (image.getWidth() * scale)),
                                juce::jmax (1, juce::roundToInt (image.getHeight() * scale)),
                                juce::Graphics::mediumResamplingQuality);
    }
    return image;
}

juce::String PackageBrowserComponent::loadDescription (const juce::File& file)
{
    // Only a regular file is opened: a FIFO of that name would wait for a writer.
    const auto data = readRegularFileStart (file, maxDescriptionBytes);
    // A failed read gives an empty string; the bytes are otherwise decoded as UTF-8.
    return data ? textFromUtf8Bytes (data->getData(), data->getSize()) : juce::String();
}

juce::ImageButton* PackageBrowserComponent::addButton (const juce::Image& image, const juce::String& tag,
                                                       const juce::String& description)
{
    auto button = std::make_unique<juce::ImageButton>();
    setButtonImage (*button, image);
    // The handler carries its own copies of image, tag and description, so a click reports the
    // values this button was made with.
    button->onClick = [this, image, tag, description]
    {
        clickedTag = tag;
        clickedDescription = description;
        clickedImage = image;
        sendActionMessage ("packageClicked");
    };
    addAndMakeVisible (*button);
    auto* raw = button.get();
    // The vector owns the button; the raw pointer stays valid for buttonsByTag until clear().
    buttons.push_back (std::move (button));
    return raw;
}

int PackageBrowserComponent::loadPackages (const juce::File& folder, TagGenerator* tagGenerator)
{
    // Packages are folders of the presets folder; a link leading elsewhere is none.
    juce::Array<juce::File> folders;
    for (const auto& child : folder.findChildFiles (juce::File::findDirectories, false))
        if (staysInsideOnDisk (child, folder))
            folders.add (child);
    // The sorted order fixes each package's grid slot.
    folders.sort();
    clear();

    const auto viewAllImage = builtInImage ("packagesViewAll_png");
    viewAllButton = std::make_unique<juce::ImageButton>();
    setButtonImage (*viewAllButton, viewAllImage);
    viewAllButton->onClick = [this, viewAllImage]
    {
        clickedTag.clear();
        clickedDescription.clear();
        clickedImage = viewAllImage;
        sendActionMessage ("packageClicked");
    };
    addAndMakeVisible (*viewAllButton);

    for (const auto& package : folders)
    {
        auto tag = tagGenerator != nullptr ? tagGenerator->getPackageTag (package) : juce::String();
        // If two folders give the same tag, both keep a button in the grid, but buttonsByTag keeps
        // only the later one.
        if (tag.isEmpty())
            tag = "Package:" + package.getFileName();
        auto* button =
            addButton (loadCover (package.getChildFile ("cover.png")), tag, loadDescription (package.getChildFile ("info.txt")));
        buttonsByTag[tag] = button;
    }

    // Lays out the new buttons at once, since the component's size may not change and so may not
    // trigger resized.
    resized();
    // The row count includes the view-all button and rounds up over two columns: 3 packages give
    // (3+2)/2 = 2 rows, so a height of (77+9)*2 = 172.
    const int rows = (folders.size() + 1 + 1) / 2;
    return (buttonHeight + gap) * rows;
}

void PackageBrowserComponent::clear()
{
    for (auto& button : buttons)
        removeChildComponent (button.get());
    buttons.clear();
    buttonsByTag.clear();
    // clear can run before any load, from the destructor, while there is still no view-all button.
    if (viewAllButton != nullptr)
        removeChildComponent (viewAllButton.get());
    viewAllButton.reset();
}

juce::ImageButton* PackageBrowserComponent::getButtonForTag (const juce::String& tag) const
{
    const auto it = buttonsByTag.find (tag);
    return it != buttonsByTag.end() ? it->second : nullptr;
}

void PackageBrowserComponent::resized()
{
    // Centres the two 150-pixel columns and the 9-pixel gap between them: a width of 400 gives x0
    // = (400-309)/2 = 45.
    const int x0 = (getWidth() - 2 * buttonWidth - gap) / 2;
    // Slot j takes column j % 2 and row j / 2, and each row sits 86 pixels below the previous one.
    const auto place = [x0] (juce::Component& button, int j)
    { button.setBounds (x0 + (buttonWidth + gap) * (j % 2), gap + (buttonHeight + gap) * (j / 2), buttonWidth, buttonHeight); };

    if (viewAllButton != nullptr)
        place (*viewAllButton, 0);
    for (size_t i = 0; i < buttons.size(); ++i)
        place (*buttons[i], (int)i + 1);
}
