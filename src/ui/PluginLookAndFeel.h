#pragma once

#include "core/PluginTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The dark look of the whole editor: greys with a teal accent, flat rounded buttons and boxes,
    bar sliders with an end marker, plain tooltips and a light folder icon for the file choosers.

    The editor holds one, sets it on its full-window component and makes it the framework's
    default look-and-feel, so popup menus, tooltips and file choosers look the same. Text of the
    default sans-serif face is drawn with the typeface embedded in the program (the same on every
    machine); without that resource the framework's own face is used.

    The theme is kept here for the plug-in model and the settings screen; the drawing below never
    reads it.
*/
class PluginLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PluginLookAndFeel();
    ~PluginLookAndFeel() override;

    PluginTheme& getTheme() noexcept { return theme; }
    const PluginTheme& getTheme() const noexcept { return theme; }

    //==============================================================================
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    /** A font of the height in the face that text of the default face is drawn in (the embedded
        one, bold or not; without it the framework's), whatever look-and-feel is the default at the
        time: text measured with it before the window exists has the width it is drawn with. */
    static juce::Font getUiFont (float height, bool bold = false);

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;

    const juce::Drawable* getDefaultFolderImage() override;
    void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*,
                                     juce::FilePreviewComponent*, juce::ComboBox* currentPathBox, juce::TextEditor* filenameBox,
                                     juce::Button* goUpButton) override;
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File& file, const juce::String& filename,
                             juce::Image* icon, const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                             bool isDirectory, bool isItemSelected, int itemIndex,
                             juce::DirectoryContentsDisplayComponent&) override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth,
                                    int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    juce::Rectangle<int> getPropertyComponentContentPosition (juce::PropertyComponent&) override;

    //==============================================================================
    /** Combo boxes narrower than this get no arrow and a text label over their whole width. */
    static constexpr int narrowComboBoxWidth = 46;

    /** The folder icon used when the program carries no icon resource for it. */
    static const char* const builtInFolderIconSvg;

protected:
    /** True for sliders whose range is symmetric about 0 (their bars grow from the centre). */
    static bool isFromCentre (const juce::Slider&);

private:
    std::unique_ptr<juce::Drawable> folderIcon;
    PluginTheme theme;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginLookAndFeel)
};
