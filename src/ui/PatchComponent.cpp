/*
 * Draws one patch as a tile: its name, its tags in rows, a drag area for its MIDI, and a progress
 * bar while the patch is not generated yet. The tile listens to the patch; on each message it
 * refreshes the name when it changed and the state of its controls. resized places the fixed parts
 * and then flows the tags, making them smaller and raising them as the rows grow. A click makes
 * the patch the active one, and in developer mode a right click offers texts to copy.
 */
#include "ui/PatchComponent.h"

#include "base/UserDialogs.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "generation/PatchModel.h"
#include "storage/LoadSave.h"
#include "ui/PatchDeveloperTools.h"
#include "ui/PatchModelMidiDragDropComponent.h"
#include "ui/PatchTagLabel.h"

PatchComponent::PatchComponent (PluginModel& model, PatchModel& patchToShow)
    : pluginModel (model),
      generatorModel (model.getGeneratorModel()),
      patch (patchToShow)
{
    // The destructor removes the listener before the patch can outlive the tile.
    patch.addActionListener (this);

    nameLabel.setText (patch.getName(), juce::dontSendNotification);
    nameLabel.setInterceptsMouseClicks (false, false);
    nameLabel.setFont (juce::Font (16.0f, juce::Font::bold));
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xFFF0F0F0));
    // A scale of 1.0 keeps the name from being squeezed horizontally when it is too long.
    nameLabel.setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (nameLabel);

    // Added hidden, and updateState keeps it hidden.
    addChildComponent (playButton);

    dragArea = std::make_unique<PatchModelMidiDragDropComponent> (pluginModel, patch);
    addAndMakeVisible (*dragArea);

    progressBar.setPercentageDisplay (false);
    progressBar.setColour (juce::ProgressBar::foregroundColourId, pluginModel.getColourVariable ("cProgressBar"));
    progressBar.setInterceptsMouseClicks (false, false);
    addChildComponent (progressBar);

    // The tags are read once here; tagLabels owns the labels.
    for (const auto& tag : patch.getTags())
        addAndMakeVisible (tagLabels.add (new PatchTagLabel (pluginModel, generatorModel, tag)));

    // Sets the drag area and the progress bar to match the patch from the start.
    updateState();
}

PatchComponent::~PatchComponent()
{
    patch.removeActionListener (this);
    dragArea.reset();
    tagLabels.clear();
}

void PatchComponent::updateState()
{
    playButton.setVisible (false);
    // A generated patch can be dragged; otherwise the drag area is disabled and the bar shows only
    // while the patch reports isShowing.
    if (patch.isGenerated())
    {
        dragArea->setEnabled (true);
        progressBar.setVisible (false);
    }
    else
    {
        dragArea->setEnabled (false);
        progressBar.setVisible (patch.isShowing());
    }
}

void PatchComponent::actionListenerCallback (const juce::String& message)
{
    // Only this message changes the name; every message refreshes the state.
    if (message == "pmNewName")
        nameLabel.setText (patch.getName(), juce::dontSendNotification);
    updateState();
}

void PatchComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateState();
}

//==============================================================================
void PatchComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int bodyWidth = juce::jmax (0, w - 4);
    // The name leaves 150 pixels at the right of the body for the drag area, and its width is
    // clamped at zero on narrow tiles.
    nameLabel.setBounds (nameX, 10, juce::jmax (0, bodyWidth - nameX - 150), 20);

    // At least 48 pixels tall and centred vertically; for example, h 100 gives a height of 73 and
    // a top of 50 − 36 = 14, and the bar sits 1 pixel below, at 88.
    const int dragHeight = juce::jmax (48, h - 27);
    const int dragTop = h / 2 - dragHeight / 2;
    dragArea->setBounds (bodyWidth - 140, dragTop, 130, dragHeight);
    progressBar.setBounds (bodyWidth - 138, dragTop + dragHeight + 1, 126, 6);

    layOutTags (bodyWidth);
}

void PatchComponent::layOutTags (int bodyWidth)
{
    // Tags stop 152 pixels from the body's right edge, clear of the drag area.
    const int right = bodyWidth - 152;
    const int startX = nameX + 5;

    // First pass: how many rows the tags need at the full size.
    int rows = 1;
    {
        int x = startX;
        for (auto* label : tagLabels)
        {
            const int width = label->getPreferredWidth();
            // Example: with startX 15, right 200 and three tags 80 wide, the first two end at 95
            // and 180, and the third, at 185, would end at 265, so it opens a second row.
            if (x + width > right)
            {
                x = startX;
                ++rows;
            }
            x += width + 5;
        }
    }
    // Without tags the stored row count is 0, although the count starts at 1.
    tagRows = tagLabels.isEmpty() ? 0 : rows;

    // More rows: smaller labels, starting higher, and the name moves up to make room.
    int y = 37, labelHeight = 13, gap = 4, nameLift = 0;
    // Three or more rows shrink the labels to 12 pixels with 2-pixel gaps and start them higher.
    if (rows == 2)
        y = 36;
    else if (rows == 3)
        y = 30, labelHeight = 12, gap = 2, nameLift = 6;
    else if (rows >= 4)
        y = 23, labelHeight = 12, gap = 2, nameLift = 13;
    // withTop keeps the bottom edge, so the name box grows upward; resized sets it afresh before
    // each call.
    if (nameLift > 0)
        nameLabel.setBounds (nameLabel.getBounds().withTop (nameLabel.getY() - nameLift));

    int x = startX;
    for (auto* label : tagLabels)
    {
        const int width = label->getPreferredWidth();
        if (x + width > right)
        {
            // The second pass wraps the same way as the first, so it reaches the row count found
            // there.
            y += labelHeight + gap;
            x = startX;
        }
        // A row that would start at or below the tile's bottom is not placed.
        if (y < getHeight())
            label->setBounds (x, y, width, labelHeight);
        else
            label->setBounds ({});
        // A 5-pixel gap follows each tag, as in the first pass.
        x += width + 5;
    }
}

//==============================================================================
void PatchComponent::paint (juce::Graphics& g)
{
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();
    const auto b = juce::jmax (0.0f, w - 4.0f);

    auto alpha = (float)pluginModel.getDoubleVariable ("patchBackgroundAlpha", 0.0);
    // Zero, which is also the default when the variable is unset, means fully opaque.
    if (alpha == 0.0f)
        alpha = 1.0f;
    const auto base = pluginModel.getColourVariable ("cPatchBackground").withAlpha (alpha);
    // A lighter shade at the same alpha, for the left-to-right gradient.
    const auto light = base.brighter (0.072f).withAlpha (alpha);

    // The body is b wide, and the 4 pixels to its right are left for the shadow.
    g.setGradientFill (juce::ColourGradient (base, 0.0f, 0.0f, light, b, 0.0f, false));
    g.fillRoundedRectangle (0.0f, 0.0f, b, h, 3.0f);

    g.setColour (pluginModel.getColourVariable ("cPatchLine"));
    // The 1.5-pixel outline is inset by half its width so it stays inside the body.
    g.drawRoundedRectangle (0.75f, 0.75f, juce::jmax (0.0f, b - 1.5f), juce::jmax (0.0f, h - 1.5f), 3.0f, 1.5f);

    // A second, inner border with a top-to-bottom gradient.
    g.setGradientFill (juce::ColourGradient (base, 0.0f, 1.35f, light, 0.0f, h - 2.7f, false));
    g.drawRoundedRectangle (1.35f, 1.35f, juce::jmax (0.0f, b - 2.7f), juce::jmax (0.0f, h - 2.7f), 3.0f, 1.2f);

    // The shadow fades over 6 pixels from 20% black at the body's right edge to transparent.
    const int shadowX = (int)(b - 1.35f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.2f), (float)shadowX, 0.0f,
                                             juce::Colours::transparentBlack, (float)shadowX + 6.0f, 0.0f, false));
    g.fillRect (shadowX, 3, 6, (int)(h - 5.7f));

    if (patch.isActive())
    {
        g.setColour (pluginModel.getColourVariable ("cActivePatchMarker"));
        // A 4-pixel bar on the left marks the active patch.
        g.fillRect (1.0f, 2.0f, 4.0f, h - 4.0f);
    }

    if (pluginModel.isDevMode())
    {
        g.setFont (12.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8)178));
        // Developer mode prints the patch's developer info under the drag area.
        g.drawText (patch.getProperty ("developerInfoString"), juce::Rectangle<float> (w - 140.0f, 71.0f, 130.0f, 11.0f),
                    juce::Justification::centredLeft, true);
    }
}

//==============================================================================
void PatchComponent::mouseDown (const juce::MouseEvent& e)
{
    // Any button makes the patch active; the developer menu also needs developer mode and the
    // right button.
    generatorModel.setActivePatchModel (&patch);
    repaint();
    if (! pluginModel.isDevMode())
        return;
    juce::PopupMenu::dismissAllActiveMenus();
    if (e.mods.isRightButtonDown())
        showDeveloperMenu();
}

void PatchComponent::showDeveloperMenu()
{
    // Without dialogs no menu is shown.
    auto* dialogs = pluginModel.getLoadSave().getUserDialogs();
    if (dialogs == nullptr)
        return;
    // A patch without a page section, or without a result yet, has nothing to offer.
    const auto texts = PatchDeveloperTools::makeTexts (pluginModel, patch);
    if (! texts.has_value())
        return;

    using Entry = UserDialogs::MenuEntry;
    const juce::Array<Entry> entries{ Entry::item (1, "Dev: Get 32nd pattern"),
                                      Entry::item (2, "Dev: Get 16th pattern"),
                                      Entry::item (3, "Dev: Get curve variation 1"),
                                      Entry::item (4, "Dev: Get curve variation 2"),
                                      Entry::item (5, "Dev: Note average = " + juce::String (texts->noteAverage)),
                                      Entry::item (6, "Dev: Get velocity curve") };

    // The texts are copied into the callback, so the answer does not read the patch again.
    dialogs->showMenu (entries,
                       [safeThis = juce::Component::SafePointer<PatchComponent> (this), texts = *texts] (int result)
                       {
                           // The tile goes before the plug-in model: while it exists, so do the dialogs.
                           if (safeThis == nullptr || result == 0)
                               return;
                           auto* answerDialogs = safeThis->pluginModel.getLoadSave().getUserDialogs();
                           if (answerDialogs == nullptr)
                               return;
                           // Entry 5 shows the average in a message instead of copying it.
                           if (result == 5)
                           {
                               answerDialogs->showMessage ("NoteAverage", juce::String (texts.noteAverage));
                               return;
                           }
                           // Entries 1 to 4 and 6 each copy their own text; any other number gives
                           // an empty text, so nothing is copied.
                           const juce::String text = result == 1   ? texts.pattern32nd
                                                     : result == 2 ? texts.pattern16th
                                                     : result == 3 ? texts.heightCurveHeld
                                                     : result == 4 ? texts.heightCurveInterpolated
                                                     : result == 6 ? texts.velocityCurve
                                                                   : juce::String();
                           if (text.isNotEmpty())
                               answerDialogs->copyToClipboard (text);
                       });
}
