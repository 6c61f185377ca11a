/*
 * Builds a page view: a scrolled body holding the trigger-type list, the page chord-effects button
 * and one row per pattern, with the header strip laid out below the viewport. Switching pages
 * re-points the header, the body's listener and each row's pattern instead of rebuilding them,
 * then refreshes the controls and scrolls to the top.
 */
#include "ui/sequencer/PageComponent.h"

#include "core/PluginModel.h"
#include "core/PluginWindow.h"
#include "patterns/InputTransformer.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"

PageBodyComponent::PageBodyComponent (PageModel& p, PluginModel& model)
    : page (&p),
      pluginModel (model)
{
    const auto patterns = page->getAllPatterns();
    for (int i = 0; i < patterns.size(); ++i)
        addAndMakeVisible (rows.add (new PatternComponent (patterns[i], i == 0, pluginModel)));

    triggerTypeBox.setJustificationType (juce::Justification::centred);
    // Item ids are the trigger type plus one, because a ComboBox id of 0 means no selection.
    triggerTypeBox.addItem ("Single notes", 1);
    triggerTypeBox.addItem ("Chords (Restart)", 2);
    triggerTypeBox.addItem ("Chords (Sequence)", 3);
    triggerTypeBox.onChange = [this] { chooseTriggerType (triggerTypeBox.getSelectedId()); };
    addAndMakeVisible (triggerTypeBox);

    page->addActionListener (this);
    pluginModel.addActionListener (this);
    pageCfxButton.onClick = [this] { editTransformer(); };
    addAndMakeVisible (pageCfxButton);
    updateFromModel();
}

PageBodyComponent::~PageBodyComponent()
{
    rows.clear();
    page->removeActionListener (this);
    pluginModel.removeActionListener (this);
}

void PageBodyComponent::setPage (PageModel& newPage)
{
    page->removeActionListener (this);
    page = &newPage;
    page->addActionListener (this);
}

void PageBodyComponent::updateFromModel()
{
    triggerTypeBox.setSelectedId (page->getPatternTriggerType() + 1, juce::dontSendNotification);
    pageCfxButton.setToggleState (page->getInputTransformer()->getText().isNotEmpty(), juce::dontSendNotification);
}

void PageBodyComponent::chooseTriggerType (int id)
{
    // Rejects 0 and out-of-range ids and skips an unchanged type, so playback is only disturbed by
    // a real change.
    if (id < 1 || id > 3 || id == page->getPatternTriggerType() + 1)
        return;
    page->setPatternTriggerType (id - 1);
    // Triggered patterns and sequence players are stopped before listeners hear of the change;
    // Chords (Sequence) also rewinds playback.
    pluginModel.releaseAllTriggeredPatterns();
    pluginModel.finishSequencePlayers();
    if (id == 3)
        pluginModel.resetPlaybackPosition();
    page->sendGuarded ("patternTriggerTypeChange");
}

void PageBodyComponent::editTransformer()
{
    auto* parent = pluginModel.getWindow() != nullptr ? &pluginModel.getWindow()->getFullScreenComponent() : nullptr;
    InputTransformer::showMenu (
        page->getInputTransformer()->getText(), parent, &pluginModel, page->getPatternTriggerType() == 2,
        [safe = juce::Component::SafePointer<PageBodyComponent> (this), shown = page] (const juce::String& result)
        {
            // The answer is dropped after cancel, after this component is deleted, or when
            // setPageModel has since switched to another page.
            if (safe == nullptr || result == "cancel" || safe->page != shown)
                return;
            shown->getInputTransformer()->setFromText (result);
        });
}

void PageBodyComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF1C1C1C));
}

void PageBodyComponent::resized()
{
    triggerTypeBox.setBounds (80, 11, 170, 28);
    pageCfxButton.setBounds (260, 11, 100, 28);
    // Rows start below a 50-pixel band and get up to 187 pixels each; 50 + 30 × 187 = 5660, the
    // body's height, so thirty rows fill it exactly.
    int y = juce::jmin (getHeight(), 50);
    for (auto* row : rows)
    {
        const int height = juce::jmin (juce::jmax (0, getHeight() - y), 187);
        row->setBounds (0, y, getWidth() - juce::jmin (getWidth(), 3), height);
        y += height;
    }
}

//==============================================================================
PageComponent::PageComponent (PageModel& p, PluginModel& model)
    : page (&p),
      header (p, model, false),
      body (p, model)
{
    viewport.setViewedComponent (&body, false);
    addAndMakeVisible (viewport);
    addAndMakeVisible (header);
}

PageComponent::~PageComponent()
{
    // The body is declared after the viewport and so is destroyed first; detaching it here keeps
    // the viewport from pointing at a destroyed component.
    viewport.setViewedComponent (nullptr, false);
}

void PageComponent::setPageModel (PageModel& newPage)
{
    page = &newPage;
    header.setPageModel (newPage);
    body.setPage (newPage);
    const auto patterns = newPage.getAllPatterns();
    // Only rows that exist in both the body and the new page are re-pointed.
    for (int i = 0; i < body.getNumRows() && i < patterns.size(); ++i)
        body.getRow (i)->setPattern (patterns[i]);
    body.updateFromModel();
    scrollToTop();
}

void PageComponent::scrollToTop()
{
    viewport.setViewPosition (0, 0);
}

void PageComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void PageComponent::resized()
{
    // The header takes the bottom 50 pixels, or all of a shorter height; the body keeps a fixed
    // 1100 × 5660 size and scrolls inside the viewport.
    const int strip = juce::jmin (getHeight(), 50);
    header.setBounds (0, getHeight() - strip, getWidth(), strip);
    viewport.setBounds (0, 0, getWidth(), getHeight() - strip);
    body.setBounds (0, 0, 1100, 5660);
}
