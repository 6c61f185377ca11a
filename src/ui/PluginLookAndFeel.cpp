/*
 * Gives the plug-in's windows their look. The constructor sets a palette of greys, teal and black
 * outlines, and the overrides draw buttons, scroll bars, file browser rows, popup menus, combo
 * boxes, labels, sliders and tooltips in that style. Fonts come from two typefaces embedded as
 * resources and loaded once into a shared singleton that the framework deletes at shutdown.
 * getTypefaceForFont swaps them in for the default sans-serif face and getUiFont builds fonts from
 * them directly; both fall back to the framework's fonts when a face did not load. Tooltip bounds
 * and tooltip drawing share one layout helper, so the window fits the drawn text.
 */
#include "ui/PluginLookAndFeel.h"

#include "base/EmbeddedResources.h"
#include "ui/EmbeddedTypeface.h"
#include "ui/SvgIcons.h"

namespace
{
const juce::Colour windowGrey (0xFF3A3A3A);
const juce::Colour darkGrey (0xFF303030);
const juce::Colour controlGrey (0xFF4E4E4E);
const juce::Colour teal (0xFF20828A);
const juce::Colour outlineBlack (0xFF1C1C1C);
const juce::Colour separatorGrey (0xFF5A5A5A);

// Corner radius shared by buttons, drag areas and combo boxes.
constexpr float cornerSize = 3.5f;
/** Menu items no lower than this: their text (at most 1 / 1.3 of the item less its border) stays
    11 px in the embedded face. */
constexpr int minimumPopupItemHeight = 22;
// Width at which tooltip text is wrapped into balanced lines.
constexpr int tooltipMaxWidth = 390;

//==============================================================================
juce::Typeface::Ptr loadEmbeddedTypeface (const char* resourceName)
{
    int size = 0;
    const auto* data = getEmbeddedResource (resourceName, size);
    // A missing or empty resource gives no typeface, and callers then fall back to the framework's
    // fonts.
    if (data == nullptr || size <= 0)
        return nullptr;

    // The resource lives as long as the program, as the typeface reading it needs. Read without
    // the framework's list of the system's fonts, which opens every font file of the machine.
    juce::Typeface::Ptr typeface = EmbeddedTypeface::create (data, (size_t)size);

    // Data that is no font gives a typeface without a face: it would draw nothing at all.
    if (typeface == nullptr || typeface->getName().isEmpty())
        return nullptr;
    return typeface;
}

/** The embedded faces, read once and shared by every look-and-feel. They go with the framework's
    own objects when its last user shuts it down (and are read again by the next): a static would
    outlive the framework's count of the glyphs they load, which then reads as a leak. */
struct EmbeddedTypefaces : private juce::DeletedAtShutdown
{
    // Clears the singleton's pointer, so that a later getInstance loads the faces again instead of
    // returning a deleted object.
    ~EmbeddedTypefaces() override { clearSingletonInstance(); }

    // Both faces are loaded when the singleton is first created, and either may stay null.
    juce::Typeface::Ptr regular = loadEmbeddedTypeface ("OpenSansRegular_ttf");
    juce::Typeface::Ptr bold = loadEmbeddedTypeface ("uiFontBold_ttf");

    // The false lets getInstance create a new instance after shutdown has deleted the old one.
    JUCE_DECLARE_SINGLETON (EmbeddedTypefaces, false)
};

JUCE_IMPLEMENT_SINGLETON (EmbeddedTypefaces)

const EmbeddedTypefaces& embeddedTypefaces()
{
    // Creates the instance on first use; the reference stays valid until the framework's shutdown
    // deletes it.
    return *EmbeddedTypefaces::getInstance();
}

//==============================================================================
/** Bounds of a component for outlines: half a pixel in, never negative. */
juce::Rectangle<float> outlineBounds (const juce::Component& component)
{
    // Example: a 40 × 20 component gives 0.5, 0.5, 39, 19, which puts a one-pixel stroke on pixel
    // centres.
    return { 0.5f, 0.5f, (float)juce::jmax (0, component.getWidth() - 1), (float)juce::jmax (0, component.getHeight() - 1) };
}

juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::left);
    // Bold 13-px text in the default face, which getTypefaceForFont replaces with the embedded
    // bold face when that face loaded.
    string.append (text, juce::Font (13.0f, juce::Font::bold), colour);

    juce::TextLayout layout;
    // Lines no wider than tooltipMaxWidth, with a long tip wrapped into lines of similar length.
    layout.createLayoutWithBalancedLineLengths (string, (float)tooltipMaxWidth);
    return layout;
}

juce::Colour lightened (juce::Colour colour)
{
    // Moves each colour channel a fifth of the way towards 255 and keeps alpha. Example: 100
    // becomes 255 - (int)(155 × 0.8) = 131.
    const auto lift = [] (juce::uint8 c) { return (juce::uint8) (255 - (int)((float)(255 - c) * 0.8f)); };
    return juce::Colour (lift (colour.getRed()), lift (colour.getGreen()), lift (colour.getBlue()), colour.getAlpha());
}
} // namespace

//==============================================================================
const char* const PluginLookAndFeel::builtInFolderIconSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 576 512">)svg"
    R"svg(<path fill="#ddd" d="M48 64h152l48 48h200c18 0 32 14 32 32v32H144c-28 0-50 16-60 40L32 352V80c0-9 7-16 16-16z"/>)svg"
    R"svg(<path fill="#ddd" d="M130 224h414c20 0 34 20 26 38l-72 164c-6 14-19 22-34 22H40c-20 0-33-20-25-38l79-164c7-14 21-22 36-22z"/>)svg"
    R"svg(</svg>)svg";

PluginLookAndFeel::PluginLookAndFeel()
{
    theme.initialise();

    const std::pair<int, juce::Colour> colours[] = {
        { juce::ResizableWindow::backgroundColourId, windowGrey },
        { juce::AlertWindow::backgroundColourId, windowGrey },
        { juce::TooltipWindow::backgroundColourId, windowGrey },
        { juce::BubbleComponent::backgroundColourId, windowGrey },
        { juce::PropertyComponent::backgroundColourId, windowGrey },
        { juce::ProgressBar::backgroundColourId, darkGrey },
        { juce::ProgressBar::foregroundColourId, teal },
        { juce::Slider::thumbColourId, teal },
        { juce::Slider::backgroundColourId, controlGrey },
        { juce::Slider::trackColourId, teal },
        { juce::Slider::textBoxBackgroundColourId, controlGrey },
        { juce::ScrollBar::thumbColourId, teal },
        { juce::PopupMenu::backgroundColourId, windowGrey },
        { juce::PopupMenu::highlightedBackgroundColourId, controlGrey },
        { juce::TextButton::buttonColourId, controlGrey },
        { juce::TextButton::buttonOnColourId, teal },
        { juce::ComboBox::backgroundColourId, controlGrey },
        { juce::ListBox::backgroundColourId, darkGrey },
        { juce::TextEditor::backgroundColourId, darkGrey },
        { juce::FileBrowserComponent::currentPathBoxBackgroundColourId, darkGrey },
        { juce::FileBrowserComponent::filenameBoxBackgroundColourId, darkGrey },
        { juce::ComboBox::outlineColourId, outlineBlack },
        { juce::Slider::textBoxOutlineColourId, outlineBlack },
        { juce::ListBox::outlineColourId, outlineBlack },
        { juce::TextEditor::outlineColourId, outlineBlack },
        { juce::TextEditor::focusedOutlineColourId, outlineBlack },
        { juce::Slider::rotarySliderOutlineColourId, outlineBlack },
        { juce::TooltipWindow::outlineColourId, juce::Colours::white },
    };
    // Components read these colours through findColour unless they set their own.
    for (const auto& [id, colour] : colours)
        setColour (id, colour);
}

PluginLookAndFeel::~PluginLookAndFeel() = default;

//==============================================================================
juce::Typeface::Ptr PluginLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Only the default face is replaced: a font that names a face of its own keeps it.
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
    {
        const auto& embedded = embeddedTypefaces();
        // Bold fonts take the bold face when it loaded and otherwise the regular face.
        if (font.isBold() && embedded.bold != nullptr)
            return embedded.bold;
        if (embedded.regular != nullptr)
            return embedded.regular;
    }
    // Other faces, and the case where neither embedded face loaded, go to the framework's default
    // lookup.
    return LookAndFeel_V4::getTypefaceForFont (font);
}

juce::Font PluginLookAndFeel::getUiFont (float height, bool bold)
{
    const auto& embedded = embeddedTypefaces();
    // Without a bold face, a bold request uses the regular face, and the result then carries no
    // bold flag.
    const auto face = bold && embedded.bold != nullptr ? embedded.bold : embedded.regular;
    // Neither face loaded: a framework font of the requested height, bold or plain.
    if (face == nullptr)
        return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
    return juce::Font (face).withHeight (height);
}

//==============================================================================
void PluginLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const bool enabled = button.isEnabled();
    // Disabled buttons use dark grey whatever colour is passed; keyboard focus raises saturation
    // to 1.3 times, otherwise it drops to 0.9.
    auto colour = (enabled ? backgroundColour : darkGrey).withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f);
    if (! enabled)
        colour = colour.withMultipliedAlpha (0.5f);
    // Pressed buttons contrast more (0.2) than buttons under the mouse (0.05).
    if (shouldDrawButtonAsDown)
        colour = colour.contrasting (0.2f);
    else if (shouldDrawButtonAsHighlighted)
        colour = colour.contrasting (0.05f);

    const auto bounds = outlineBounds (button);
    const auto outline = button.findColour (juce::ComboBox::outlineColourId);
    const bool flatOnLeft = button.isConnectedOnLeft();
    const bool flatOnRight = button.isConnectedOnRight();

    if (flatOnLeft || flatOnRight)
    {
        juce::Path path;
        // The flags round only the corners on sides that are not connected, so a button joined on
        // its left gets square top-left and bottom-left corners.
        path.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), cornerSize, cornerSize,
                                  ! flatOnLeft, ! flatOnRight, ! flatOnLeft, ! flatOnRight);
        g.setColour (colour);
        g.fillPath (path);
        g.setColour (outline);
        g.strokePath (path, juce::PathStrokeType (0.98f));
    }
    else
    {
        g.setColour (colour);
        g.fillRoundedRectangle (bounds, cornerSize);
        g.setColour (outline);
        g.drawRoundedRectangle (bounds, cornerSize, 1.4f);
    }
}

void PluginLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const int width = button.getWidth();
    const int height = button.getHeight();
    const bool connected = button.isConnectedOnLeft() || button.isConnectedOnRight();

    // Low connected buttons (the grid rows of the swing panel) get larger, dark text on their light faces.
    const bool lowConnected = height < 20 && connected;
    const float factor = lowConnected ? 1.45f : 1.0f;
    // The font is asked for by button height. Example: an 18-px connected button asks for (int)(18
    // × 1.45) = 26.
    const auto font = getTextButtonFont (button, (int)((float)height * factor));
    g.setFont (font);

    auto textColour =
        button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId)
            .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
    // Vertical inset of 30 % of the height, at most 4 px; low connected buttons use the full
    // height instead.
    int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    if (lowConnected)
    {
        // Dark text on a light face (a pressed grid button); a dark face keeps its light text.
        const auto face =
            button.findColour (button.getToggleState() ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
        // Only a face brighter than the middle switches the text to black.
        if (face.getPerceivedBrightness() > 0.5f)
            textColour = juce::Colours::black.withAlpha (button.getToggleState() ? 1.0f : 0.9f);
        yIndent = 0;
    }
    g.setColour (textColour);

    const int corner = juce::jmin (width, height) / 2;
    const int fontPart = juce::roundToInt (font.getHeight() * 0.6f);
    // Each side's indent is the smaller of 60 % of the font height and 2 plus a quarter (connected
    // side) or half (free side) of half the shorter side. Example: a 100 × 24 free button with a
    // 14-px font gives min(8, 2 + 12 / 2) = 8.
    const int leftIndent = juce::jmin (fontPart, 2 + corner / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontPart, 2 + corner / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = width - leftIndent - rightIndent;

    // A button too narrow for both indents draws no text; otherwise the text may take up to two
    // lines.
    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, height - yIndent * 2,
                          juce::Justification::centred, 2);
}

//==============================================================================
void PluginLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height,
                                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver, bool)
{
    g.setColour (scrollbar.findColour (juce::ScrollBar::backgroundColourId));
    // The background fills the whole clip area, so the track needs no separate shape.
    g.fillRect (g.getClipBounds());

    const auto thumb = scrollbar.findColour (juce::ScrollBar::thumbColourId);
    // The thumb is a plain rectangle, lighter while the mouse is over the bar.
    g.setColour (isMouseOver ? lightened (thumb) : thumb);

    if (isScrollbarVertical)
        g.fillRect (x, thumbStartPosition, juce::jmax (0, width), juce::jmax (0, thumbSize));
    else
        g.fillRect (thumbStartPosition, y, juce::jmax (0, thumbSize), juce::jmax (0, height));
}

//==============================================================================
const juce::Drawable* PluginLookAndFeel::getDefaultFolderImage()
{
    // Built once and cached in folderIcon; the icon resource is tried first, and the built-in SVG
    // text only when the resource gives no drawable.
    if (folderIcon == nullptr)
        folderIcon = drawableFromSvg (iconSvgText ("iconFolderOpen_svg"));
    if (folderIcon == nullptr)
        folderIcon = drawableFromSvg (builtInFolderIconSvg);
    // May still be null when both sources fail, and drawFileBrowserRow checks for that.
    return folderIcon.get();
}

void PluginLookAndFeel::layoutFileBrowserComponent (juce::FileBrowserComponent& browser,
                                                    juce::DirectoryContentsDisplayComponent* fileListComponent,
                                                    juce::FilePreviewComponent* previewComponent, juce::ComboBox* currentPathBox,
                                                    juce::TextEditor* filenameBox, juce::Button* goUpButton)
{
    constexpr int sectionHeight = 22;
    // 20 px in at the sides and 5 px at top and bottom; a 22-px row at the top holds the path box
    // and go-up button, and one at the bottom holds the file name.
    auto area = browser.getLocalBounds().reduced (20, 5);

    auto top = area.removeFromTop (sectionHeight);
    auto bottom = area.removeFromBottom (sectionHeight);

    // The path box takes all but 50 px of the top row, and after a 6-px gap the go-up button gets
    // the remaining 44 px.
    const auto pathBoxArea = top.removeFromLeft (top.getWidth() - 50);
    top.removeFromLeft (6);
    if (currentPathBox != nullptr)
        currentPathBox->setBounds (pathBoxArea);
    if (goUpButton != nullptr)
        goUpButton->setBounds (top);

    // The first 31 px of the bottom row stay empty.
    bottom.removeFromLeft (31);
    if (filenameBox != nullptr)
        filenameBox->setBounds (bottom);

    if (previewComponent != nullptr)
        previewComponent->setBounds (area.removeFromRight (area.getWidth() / 3));

    // DirectoryContentsDisplayComponent is not itself a Component, so the cast finds the component
    // side; the list is set 10 px in at top and bottom.
    if (auto* list = dynamic_cast<juce::Component*> (fileListComponent))
        list->setBounds (area.reduced (0, 10));
}

void PluginLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&,
                                            const juce::String& filename, juce::Image* icon,
                                            const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                                            bool isDirectory, bool isItemSelected, int,
                                            juce::DirectoryContentsDisplayComponent& list)
{
    auto* listComponent = dynamic_cast<juce::Component*> (&list);
    // Colours come from the list's component when it is one, and otherwise from this
    // look-and-feel.
    const auto colourOf = [&] (int id) { return listComponent != nullptr ? listComponent->findColour (id) : findColour (id); };

    if (isItemSelected)
        g.fillAll (colourOf (juce::DirectoryContentsDisplayComponent::highlightColourId));

    constexpr int iconWidth = 32;
    // The row's own valid icon comes first, then the default folder or document drawable; either
    // is only shrunk, never enlarged, into the 32-px icon column.
    if (icon != nullptr && icon->isValid())
        g.drawImageWithin (*icon, 2, 2, iconWidth - 4, height - 4,
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, false);
    else if (auto* image = isDirectory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
        image->drawWithin (g, juce::Rectangle<float> (2.0f, 2.0f, (float)iconWidth - 4.0f, (float)height - 4.0f),
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);

    const auto text = colourOf (isItemSelected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                               : juce::DirectoryContentsDisplayComponent::textColourId);
    g.setColour (text);
    // The font height is 70 % of the row height.
    g.setFont ((float)height * 0.7f);
    // Lists 450 px wide or narrower, and folders at any width, show only the name.
    if (width <= 450 || isDirectory)
    {
        g.drawFittedText (filename, iconWidth, 0, width - iconWidth, height, juce::Justification::centredLeft, 1);
        return;
    }

    // Size and date in the name's size, a little dimmer but well legible on the list and on a selected row.
    const int sizeX = juce::roundToInt ((float)width * 0.6f);
    const int dateX = juce::roundToInt ((float)width * 0.72f);
    g.drawFittedText (filename, iconWidth, 0, sizeX - iconWidth - 4, height, juce::Justification::centredLeft, 1);
    g.setColour (text.withMultipliedAlpha (0.75f));
    g.drawFittedText (fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height, juce::Justification::centredRight, 1);
    g.drawFittedText (fileTimeDescription, dateX, 0, width - 8 - dateX, height, juce::Justification::centredRight, 1);
}

//==============================================================================
void PluginLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                           const juce::Colour* textColour)
{
    if (! isSeparator)
    {
        LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                           shortcutKeyText, icon, textColour);
        return;
    }

    g.setColour (separatorGrey);
    // The separator is a one-pixel line with 12 px of margin on each side, at the vertical middle
    // of its area.
    g.fillRect (area.getX() + 12, area.getY() + juce::roundToInt ((float)area.getHeight() * 0.5f - 0.5f),
                juce::jmax (0, area.getWidth() - 24), 1);
}

void PluginLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                   int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // A separator is half an item high, or 10 px when no standard height is given.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    auto font = getPopupMenuFont();
    // The font is shrunk so that its height is at most the item height divided by 1.3. Example: a
    // 22-px item allows 22 / 1.3 ≈ 16.9 px.
    if (standardMenuItemHeight > 0 && font.getHeight() > (float)standardMenuItemHeight / 1.3f)
        font.setHeight ((float)standardMenuItemHeight / 1.3f);

    // With no standard height, the item is 1.3 times the font height.
    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt (font.getHeight() * 1.3f);
    // The width is the text plus twice the item height of room.
    idealWidth = (int)std::ceil (font.getStringWidthFloat (text)) + idealHeight * 2;
}

//==============================================================================
void PluginLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // Square corners inside a choice property component, rounded corners elsewhere.
    const float corner = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : cornerSize;

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float)width, (float)height, corner);

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (0.7f, 0.7f, (float)width - 1.4f, (float)height - 1.4f, corner, 1.4f);

    // Narrow boxes draw no arrow, which leaves their text the full width.
    if (width < narrowComboBoxWidth)
        return;

    const float middle = (float)(height / 2);
    juce::Path arrow;
    // A 10-px wide chevron with its tip 14 px from the right edge and 3 px below the middle.
    arrow.startNewSubPath ((float)width - 19.0f, middle - 2.0f);
    arrow.lineTo ((float)width - 14.0f, middle + 3.0f);
    arrow.lineTo ((float)width - 9.0f, middle - 2.0f);

    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (arrow, juce::PathStrokeType (2.0f));
}

juce::Font PluginLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    const float height = (float)box.getHeight();
    // Narrow boxes use 80 % of the height, at least 9 px; others use 85 %; both are capped at 16.
    // Example: a wide 20-px box gives min(16, 17) = 16.
    const float fontHeight = box.getWidth() < narrowComboBoxWidth ? juce::jmax (0.8f * height, 9.0f) : 0.85f * height;
    return juce::Font (juce::jmin (16.0f, fontHeight));
}

void PluginLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Narrow boxes give the text almost the full width; others keep 30 px free for the arrow.
    const int textWidth = box.getWidth() < narrowComboBoxWidth ? box.getWidth() - 1 : box.getWidth() - 30;
    label.setBounds (1, 1, textWidth, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

juce::PopupMenu::Options PluginLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // Narrow boxes have small text; their items get more room to be hit. Items of low boxes are
    // still high enough for legible text.
    const int itemHeight =
        juce::jmax (minimumPopupItemHeight,
                    box.getWidth() < narrowComboBoxWidth ? (int)((float)label.getHeight() * 1.5f) : label.getHeight());
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withItemThatMustBeVisible (box.getSelectedId())
        .withMinimumWidth (box.getWidth())
        .withMaximumNumColumns (1)
        .withStandardItemHeight (itemHeight);
}

//==============================================================================
void PluginLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // While the label is being edited, its editor shows the text, so only the background and the
    // rectangle are drawn here.
    if (! label.isBeingEdited())
    {
        const float alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = getLabelFont (label);
        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);

        const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        // As many lines as whole font heights fit in the text area, and at least one.
        g.drawFittedText (label.getText(), textArea, label.getJustificationType(),
                          juce::jmax (1, (int)((float)textArea.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());

        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

//==============================================================================
bool PluginLookAndFeel::isFromCentre (const juce::Slider& slider)
{
    // Only symmetric ranges below zero count, such as -1 … 1; 0 … 1 and -1 … 2 do not.
    return slider.getMinimum() < 0.0 && slider.getMinimum() == -slider.getMaximum();
}

void PluginLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                          juce::Slider& slider)
{
    // Only bar styles are drawn here; every other style uses the base drawing.
    if (! slider.isBar())
    {
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    g.setColour (slider.findColour (juce::Slider::textBoxBackgroundColourId));
    g.fillRect (juce::Rectangle<float> (0.5f, 0.5f, (float)width + 1.0f, (float)height + 1.0f));

    const auto track = slider.findColour (juce::Slider::trackColourId);
    // The marker is the track colour at 25 % more brightness, capped at full brightness.
    const auto marker = track.withBrightness (juce::jmin (1.0f, track.getBrightness() * 1.25f));
    const bool fromCentre = isFromCentre (slider);

    if (slider.isHorizontal())
    {
        // The bar runs from its start (the left end, or the centre) to the value.
        const float start = fromCentre ? (float)x + (float)width * 0.5f : (float)x;
        g.setColour (track);
        // jmin and abs let the bar run either way from its start. Example: start 50 and value 30
        // fill 30 … 50.
        g.fillRect (juce::Rectangle<float> (juce::jmin (start, sliderPos), (float)y + 0.5f, std::abs (sliderPos - start),
                                            (float)height - 1.0f));

        // The marker stays inside the slider at its far end.
        const float end = (float)(x + width);
        // A value within 2 px of the far end moves the marker 2 px back. Example: end 100 and
        // value 99 put it at 97.
        const float markerX = juce::jmax ((float)x, sliderPos + 2.0f > end ? sliderPos - 2.0f : sliderPos);
        g.setColour (marker);
        g.fillRect (juce::Rectangle<float> (markerX, (float)y + 0.5f, 2.0f, (float)height - 1.0f));
    }
    else
    {
        // A vertical bar starts at the bottom, or at the centre for a symmetric range.
        const float start = fromCentre ? (float)y + (float)height * 0.5f : (float)(y + height);
        g.setColour (track);
        g.fillRect (juce::Rectangle<float> ((float)x + 0.5f, juce::jmin (start, sliderPos), (float)width - 1.0f,
                                            std::abs (start - sliderPos)));

        const float end = (float)(y + height);
        const float markerY = juce::jmax ((float)y, sliderPos + 2.0f > end ? sliderPos - 2.0f : sliderPos);
        g.setColour (marker);
        g.fillRect (juce::Rectangle<float> ((float)x + 0.5f, markerY, (float)width - 1.0f, 2.0f));
    }

    g.setColour (slider.findColour (juce::ComboBox::outlineColourId));
    g.drawRect (juce::Rectangle<float> (0.95f, 0.95f, (float)width + 1.0f - 0.9f, (float)height + 1.0f - 0.9f), 0.9f);
}

void PluginLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const float centreX = (float)x + (float)width * 0.5f;
    const float centreY = (float)y + (float)height * 0.5f;
    // Half the smaller side less 4; sides under 10 px give no radius, and nothing is drawn.
    const float radius = (float)(juce::jmin (width / 2, height / 2) - 4);
    if (radius <= 0.0f)
        return;

    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const auto circle = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre ({ centreX, centreY });

    g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
    g.fillEllipse (circle);
    g.setColour (slider.findColour (juce::Slider::rotarySliderOutlineColourId));
    g.drawEllipse (circle, 1.0f);

    juce::Path pointer;
    // A 2-px pointer from the rim inwards over 53 % of the radius, built pointing up and then
    // rotated about the centre by the value's angle.
    pointer.addRectangle (-1.0f, -radius, 2.0f, 0.53f * radius);
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (centreX, centreY));
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillPath (pointer);
}

//==============================================================================
juce::Rectangle<int> PluginLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    // Uses the same layout as drawTooltip so that the bounds match the drawn text; the colour does
    // not change the size.
    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    const int width = (int)(layout.getWidth() + 14.0f);
    const int textHeight = (int)(layout.getHeight() + 6.0f);
    // 14 px of width and 6 px of height around the text, plus 5 px more below.
    const int height = textHeight + 5;

    // Away from the mouse, towards the middle of the parent area.
    const int x = screenPos.x > parentArea.getCentreX() ? screenPos.x - width - 12 : screenPos.x + 24;
    const int y = screenPos.y > parentArea.getCentreY() ? screenPos.y - (textHeight + 11) : screenPos.y + 6;
    // Moved back inside the parent area when it would stick out.
    return juce::Rectangle<int> (x, y, width, height).constrainedWithin (parentArea);
}

void PluginLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRect (0, 0, width, height);

    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (juce::Rectangle<float> (0.5f, 0.5f, (float)width - 1.0f, (float)height - 1.0f), 1.0f);

    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, juce::Rectangle<float> (5.0f, 5.0f, (float)width - 10.0f, (float)height - 5.0f));
}

//==============================================================================
juce::Rectangle<int> PluginLookAndFeel::getPropertyComponentContentPosition (juce::PropertyComponent& component)
{
    // The name part is 22 px wide, or half the width when that is less; the content gets the rest
    // and stops one pixel above the bottom.
    const int textWidth = juce::jmin (22, component.getWidth() / 2);
    return { textWidth, 0, component.getWidth() - textWidth, component.getHeight() - 1 };
}
