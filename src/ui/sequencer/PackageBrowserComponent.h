#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

class TagGenerator;

/**
    The grid of package covers in the preset browser: a view-all button first, then one cover
    button per package folder (a folder directly inside the presets folder). Clicking a button
    keeps that package's tag, description and cover and sends "packageClicked".

    Covers and descriptions come from the user's disk and from imported packages: a cover whose
    file or pixel size is out of bounds is replaced by the built-in cover before it is decoded, and
    a description is read up to a limit.
*/
class PackageBrowserComponent : public juce::Component, public juce::ActionBroadcaster
{
public:
    static constexpr int buttonWidth = 150;
    static constexpr int buttonHeight = 77;
    static constexpr int gap = 9;

    static constexpr juce::int64 maxCoverFileBytes = 8 * 1024 * 1024;
    static constexpr int maxCoverSide = 4096;
    static constexpr juce::int64 maxCoverPixels = 4096 * 2048;
    static constexpr int maxDescriptionBytes = 64 * 1024;

    PackageBrowserComponent();
    ~PackageBrowserComponent() override;

    /** Fills the grid from the folders directly inside folder; returns the grid's height. */
    int loadPackages (const juce::File& folder, TagGenerator* tagGenerator);
    /** Removes and deletes every button. */
    void clear();

    void resized() override;

    const juce::String& getClickedTag() const noexcept { return clickedTag; }
    const juce::String& getClickedDescription() const noexcept { return clickedDescription; }
    const juce::Image& getClickedImage() const noexcept { return clickedImage; }

    /** The button of a package tag ("Package:Name"); null when there is none. */
    juce::ImageButton* getButtonForTag (const juce::String& tag) const;
    juce::ImageButton* getViewAllButton() const noexcept { return viewAllButton.get(); }
    int getNumPackageButtons() const noexcept { return (int)buttons.size(); }

    /** The cover of a package: the file's image when it is a sound PNG within the limits (scaled
        down to at most twice the button size), else the built-in cover. The pixel size is read
        from the file's header before anything is decoded. */
    static juce::Image loadCover (const juce::File& file);
    /** The text of a description file (up to the limit), "" when there is none. */
    static juce::String loadDescription (const juce::File& file);
    /** A picture of the plug-in by its resource name ("cover_png", "presetsinfo_png",
        "packagesViewAll_png"); an invalid image for a name the plug-in does not carry. */
    static juce::Image builtInImage (const juce::String& name);

private:
    juce::ImageButton* addButton (const juce::Image& image, const juce::String& tag, const juce::String& description);

    std::map<juce::String, juce::ImageButton*> buttonsByTag;
    std::vector<std::unique_ptr<juce::ImageButton>> buttons;
    std::unique_ptr<juce::ImageButton> viewAllButton;
    juce::String clickedTag;
    juce::String clickedDescription;
    juce::Image clickedImage;

    JUCE_DECLARE_NON_COPYABLE (PackageBrowserComponent)
};
