#pragma once

#include "ui/ModificatorPanelContent.h"
#include "ui/TagLabel.h"

#include <map>
#include <memory>
#include <vector>

/**
    The search panel of the side panel: a search field with "Search" and "Reset", the count of
    the patches found, and the tags of the generator model grouped under one caption per tag
    cluster. The filter itself is the generator model's; this panel sets its search text and
    toggles tags, and shows the model's state after each model message.

    A tag stands under every cluster that lists it (a cluster holds whole tags: "bass" is not a
    member of a cluster listing "sub bass"), with a label in each; all of a tag's labels show its
    state. The tags are those the model has when the panel is built.
*/
class TagSearchPanel : public ModificatorPanelContent
{
public:
    explicit TagSearchPanel (PluginModel& pluginModel);
    ~TagSearchPanel() override;

    void setContentWidth (int width) override;
    void updateFromModel (const juce::String& message) override;
    int getContentHeight() override { return contentHeight; }

    /** Applies the field's text as the search text (Return in the field, or "Search"). */
    void applySearch();
    /** Clears the search text and the selected tags ("Reset"). */
    void reset();

    /** "Found: a of t" while the filter hides patches, else empty. */
    static juce::String makeCountText (int found, int total);

    // The parts, for the page and its tests.
    juce::TextEditor& getSearchField() noexcept { return searchField; }
    juce::TextButton& getSearchButton() noexcept { return searchButton; }
    juce::TextButton& getResetButton() noexcept { return resetButton; }
    juce::Label& getCountLabel() noexcept { return countLabel; }
    juce::StringArray getClusterNames() const;
    /** The labels under a cluster's caption, in display order. */
    juce::Array<TagLabel*> getTagLabels (const juce::String& cluster) const;
    /** The tag's first label, in display order. */
    TagLabel* findTagLabel (const juce::String& tag) const;
    juce::Label* findClusterCaption (const juce::String& cluster) const;

    void resized() override;

private:
    struct Cluster
    {
        juce::String name;
        std::unique_ptr<juce::Label> caption;
        std::vector<std::unique_ptr<TagLabel>> labels;
    };

    void buildTagLabels();
    /** Runs the tag layout for the width; places the parts when place is set. Returns the
        content height. */
    int layoutTags (int width, bool place);
    void updateCount();

    juce::Label searchCaption;
    juce::Label countLabel;
    juce::TextEditor searchField;
    juce::TextButton searchButton{ "Search" };
    juce::TextButton resetButton{ "Reset" };
    std::vector<Cluster> clusters;
    int contentHeight = 100;
    /** The field holds typing not yet applied. */
    bool fieldEdited = false;

    JUCE_DECLARE_NON_COPYABLE (TagSearchPanel)
};
