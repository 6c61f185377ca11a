/*
 * Builds the children of the tag search panel and keeps them in step with the generator model. The
 * constructor makes the search row, the count label and one label per tag under each cluster's
 * caption. After every model message, updateFromModel copies the model's search text, patch count,
 * filter state and tag states into them. applySearch and reset are the panel's only writes to the
 * model; the fieldEdited flag keeps typed but unapplied text through messages that leave the
 * filter alone. layoutTags both measures the content height and places the labels, so the two
 * always agree.
 */
#include "ui/TagSearchPanel.h"

#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"

namespace
{
// Height of the search row; the caption, the field and both buttons share it.
constexpr int rowHeight = 24;
constexpr int labelHeight = 16;
// Vertical step from a caption to its first line of tags, and from one line of tags to the next.
constexpr int lineStep = 21;
constexpr int labelGap = 5;
constexpr int rightMargin = 14;
/** The count label below the search row reaches down to here. */
constexpr int countBottom = 42;

// Background of the Reset button while the model's filter is active.
const juce::Colour highlightColour (0xFF586C8C);

/** Messages after which the field shows the model's search text even while it is being edited. */
bool changesTheFilter (const juce::String& message)
{
    // An empty message is the constructor's first update, so the field starts out holding the
    // model's search text.
    return message.isEmpty() || message == "gmSetSearchString" || message == "gmSelectTag" || message == "gmClearSelectedTags"
           || message == "gmFilterPatches" || message == "gmSetModelFromXml";
}
} // namespace

TagSearchPanel::TagSearchPanel (PluginModel& model)
    : ModificatorPanelContent (model)
{
    searchCaption.setText ("Search:", juce::dontSendNotification);
    searchCaption.setFont (juce::Font (14.0f));
    searchCaption.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.8f));
    searchCaption.setBorderSize ({ 1, 0, 1, 2 });
    addAndMakeVisible (searchCaption);

    countLabel.setColour (juce::Label::textColourId, juce::Colour (0xAAFFFFFF));
    countLabel.setFont (juce::Font (12.0f));
    countLabel.setJustificationType (juce::Justification::centred);
    countLabel.setBorderSize ({});
    addAndMakeVisible (countLabel);
    updateCount();

    searchField.setFont (juce::Font (14.0f));
    searchField.setIndents (6, 4);
    searchField.setTextToShowWhenEmpty ("Part name", juce::Colours::white.withAlpha (0.3f));
    searchField.onReturnKey = [this] { applySearch(); };
    // Only typing sets this, because updateFromModel writes the field with setText (..., false),
    // which sends no change message.
    searchField.onTextChange = [this] { fieldEdited = true; };
    addAndMakeVisible (searchField);

    resetButton.onClick = [this] { reset(); };
    addAndMakeVisible (resetButton);
    searchButton.onClick = [this] { applySearch(); };
    addAndMakeVisible (searchButton);

    // The labels must exist before the first updateFromModel so that they take their states from
    // the model.
    buildTagLabels();
    setWantsKeyboardFocus (true);
    updateFromModel ({});
}

TagSearchPanel::~TagSearchPanel()
{
    // Drops the labels and captions in the destructor body, before any member or the base class is
    // torn down.
    clusters.clear();
}

void TagSearchPanel::buildTagLabels()
{
    auto names = generatorModel.getClusterNames();
    // sort (false) compares case-sensitively; captions and tags appear in this order.
    names.sort (false);
    auto tags = generatorModel.getAllTags();
    tags.sort (false);

    for (const auto& name : names)
    {
        Cluster cluster;
        cluster.name = name;
        // Under every cluster that lists the tag as a whole member.
        for (const auto& tag : tags)
            if (generatorModel.clusterListsTag (name, tag))
            {
                auto label = std::make_unique<TagLabel> (pluginModel, tag, generatorModel.getTagColour (tag),
                                                         generatorModel.getTagTextColour (tag));
                addAndMakeVisible (*label);
                cluster.labels.push_back (std::move (label));
            }
        // A cluster with no matching tag is dropped entirely, so getClusterNames, getTagLabels and
        // findClusterCaption never see it.
        if (cluster.labels.empty())
            continue; // a caption over nothing

        cluster.caption = std::make_unique<juce::Label> ("title" + name, name.trim() + ":");
        cluster.caption->setFont (juce::Font (13.0f, juce::Font::bold));
        cluster.caption->setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.55f));
        cluster.caption->setBorderSize ({ 0, 0, 0, 0 });
        // Clicks on a caption pass through to whatever lies beneath it.
        cluster.caption->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*cluster.caption);
        clusters.push_back (std::move (cluster));
    }
}

void TagSearchPanel::setContentWidth (int width)
{
    // While contentHeight is still its initial 100, the height is measured even when the width is
    // unchanged; after that, calls with the same width return early.
    if (width == getContentWidth() && contentHeight != 100)
        return;
    // Only measures here; resized places the parts at the content width.
    contentHeight = layoutTags (width, false);
    ModificatorPanelContent::setContentWidth (width);
}

int TagSearchPanel::layoutTags (int width, bool place)
{
    const int n = (int)clusters.size();
    const int lineRight = width - rightMargin;
    int y = 6;
    for (auto& cluster : clusters)
    {
        // A caption sits 24 px below what comes before it, or 27 when there is only one cluster;
        // with one cluster the caption is at y 33 and its first tag line at 58.
        y += 24 + (n == 1 ? 3 : 0);
        if (place)
            cluster.caption->setBounds (0, y, width, labelHeight);
        y += lineStep + (n == 1 ? 4 : 0);

        int x = labelGap;
        bool lineEmpty = true;
        for (auto& label : cluster.labels)
        {
            // A tag wider than a whole line is shortened rather than left hanging out.
            const int labelWidth =
                juce::jlimit (1, juce::jmax (1, lineRight - 2 * labelGap), TagLabel::getIdealWidth (label->getTag()));
            // Wraps when one more gap plus the label would pass lineRight, and never wraps the
            // first label of a line. With lineRight 186 and two 90 px labels, the first goes at x
            // 5 and x becomes 100; then 100 + 5 + 90 = 195 > 186 puts the second on a new line at
            // x 5.
            if (! lineEmpty && x + labelGap + labelWidth > lineRight)
            {
                x = labelGap;
                y += lineStep;
            }
            if (place)
                label->setBounds (x, y, labelWidth, labelHeight);
            x += labelWidth + labelGap;
            lineEmpty = false;
        }
    }
    // y is the top of the last tag line, so the 24 covers that line and a margin; the height never
    // falls below the bottom of the count label.
    return juce::jmax (y + 24, countBottom);
}

void TagSearchPanel::resized()
{
    const int w = getWidth();
    searchCaption.setBounds (0, 0, 50, rowHeight);
    // At width 300 the field spans x 52 to 193, Search 197 to 249 and Reset 253 to 300, and the
    // count label lies under both buttons from y 26 to 41.
    searchField.setBounds (52, 0, juce::jmax (0, w - 159), rowHeight);
    searchButton.setBounds (w - 103, 0, 52, rowHeight);
    resetButton.setBounds (w - 47, 0, 47, rowHeight);
    countLabel.setBounds (w - 103, 26, 103, 15);
    // Uses the content width, the same width setContentWidth measured with, so the placement
    // matches contentHeight.
    layoutTags (getContentWidth(), true);
}

juce::String TagSearchPanel::makeCountText (int found, int total)
{
    // Equal counts, 0 of 0 included, leave the label blank; 12 found of 40 gives "Found: 12 of
    // 40".
    if (found == total)
        return {};
    return "Found: " + juce::String (found) + " of " + juce::String (total);
}

void TagSearchPanel::updateCount()
{
    countLabel.setText (makeCountText (generatorModel.getAvailablePatches().size(), generatorModel.getNumPatches()),
                        juce::dontSendNotification);
}

void TagSearchPanel::updateFromModel (const juce::String& message)
{
    const bool filterChanged = changesTheFilter (message);
    // What the user is typing stays until it is applied or the filter itself changes.
    if (filterChanged || ! fieldEdited)
    {
        // Replaces any typed text and clears the edit flag; the false argument keeps onTextChange
        // from setting the flag again.
        searchField.setText (generatorModel.getSearchString(), false);
        fieldEdited = false;
    }

    updateCount();

    if (generatorModel.isFilterActive())
        resetButton.setColour (juce::TextButton::buttonColourId, highlightColour);
    else
        resetButton.removeColour (juce::TextButton::buttonColourId);

    for (auto& cluster : clusters)
        for (auto& label : cluster.labels)
            label->updateFromModel();

    // Focus leaves the field when the filter changed, so further keystrokes do not edit the
    // replaced text.
    if (filterChanged && searchField.hasKeyboardFocus (true))
        searchField.giveAwayKeyboardFocus();
}

void TagSearchPanel::applySearch()
{
    // The flag is cleared first, so a model update that follows the new search text rewrites the
    // field from the model.
    fieldEdited = false;
    generatorModel.setSearchString (searchField.getText().trim());
    searchField.giveAwayKeyboardFocus();
}

void TagSearchPanel::reset()
{
    // The field is emptied without a change message, and the flag cleared, before the model calls,
    // so any update they trigger finds the field already in step.
    searchField.setText ({}, false);
    fieldEdited = false;
    generatorModel.setSearchString ({});
    generatorModel.clearSelectedTags();
    searchField.giveAwayKeyboardFocus();
}

juce::StringArray TagSearchPanel::getClusterNames() const
{
    juce::StringArray names;
    for (const auto& cluster : clusters)
        names.add (cluster.name);
    return names;
}

juce::Array<TagLabel*> TagSearchPanel::getTagLabels (const juce::String& name) const
{
    juce::Array<TagLabel*> labels;
    for (const auto& cluster : clusters)
        if (cluster.name == name)
            for (const auto& label : cluster.labels)
                labels.add (label.get());
    return labels;
}

// A tag listed by several clusters has one label in each; this returns the one in the earliest
// cluster.
TagLabel* TagSearchPanel::findTagLabel (const juce::String& tag) const
{
    for (const auto& cluster : clusters)
        for (const auto& label : cluster.labels)
            if (label->getTag() == tag)
                return label.get();
    return nullptr;
}

juce::Label* TagSearchPanel::findClusterCaption (const juce::String& name) const
{
    for (const auto& cluster : clusters)
        if (cluster.name == name)
            return cluster.caption.get();
    // Also null for a cluster that was dropped because none of the tags belonged to it.
    return nullptr;
}
