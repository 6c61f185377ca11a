// The plug-in state element: the general settings and the twelve pages.
#include "patterns/PageModel.h"
#include "storage/LoadSave.h"
#include "storage/PluginStateAccess.h"
#include "storage/StoredAttributes.h"

// A state kept by rebuildStateXml is handed out unchanged, so the live model is not read.
// Otherwise a fresh element is built: a "general" child, then one page element for each index that
// getPage answers with a page.
void LoadSave::writeState (juce::XmlElement& target, PluginStateAccess& plugin) const
{
    if (keptState != nullptr)
    {
        target = *keptState;
        return;
    }

    juce::XmlElement state (productWord);
    auto* general = state.createNewChildElement ("general");
    general->setAttribute ("version", versionText);
    general->setAttribute ("numberOfPages", juce::String (plugin.getNumPages()));
    general->setAttribute ("currentPageNumber", plugin.getCurrentPageIndex());
    general->setAttribute ("internalChangeNumber", plugin.getInternalChangeNumber());
    general->setAttribute ("soundNumber", plugin.getSoundNumber());
    general->setAttribute ("soundName", plugin.getSoundName());

    for (int index = 0; index < plugin.getNumPages(); ++index)
        if (auto* page = plugin.getPage (index))
            state.addChildElement (writePageXml (*page, index, true).release());

    target = state;
}

void LoadSave::readState (const juce::XmlElement& state, PluginStateAccess& plugin)
{
    // The root name is compared ignoring case. A state with another name changes nothing, and no
    // repaint is broadcast.
    if (! state.getTagName().equalsIgnoreCase (productWord))
        return;

    for (auto* child : state.getChildIterator())
    {
        // Element names in any letter case; attribute names as written.
        if (child->getTagName().equalsIgnoreCase ("general"))
        {
            // An out-of-range page number leaves the current page as it is. For example, with 12
            // pages, -1 and 12 are both ignored.
            const auto current = intAttribute (*child, "currentPageNumber", 0);
            if (juce::isPositiveAndBelow (current, plugin.getNumPages()))
                plugin.setCurrentPage (current, false);
            plugin.setInternalChangeNumber (intAttribute (*child, "internalChangeNumber", 0));
            // A state without a sound turns the preview sound off and selects the default one.
            plugin.setSoundType (intAttribute (*child, "soundNumber", 0));
            plugin.setSoundName (child->getStringAttribute ("soundName"));
            plugin.refreshSubProjectPageView();
        }
        else if (child->getTagName().equalsIgnoreCase ("page") && child->hasAttribute ("index"))
        {
            // A page index for which getPage returns null skips the element.
            if (auto* page = plugin.getPage (intAttribute (*child, "index")))
                readPageXml (*page, *child, true, true);
        }
    }

    plugin.broadcast ("repaintEverything");
}

// keptState is cleared first so that writeState builds from the model and does not copy the old
// kept state. The new element is kept only once it is complete.
void LoadSave::rebuildStateXml (PluginStateAccess& plugin)
{
    keptState.reset();
    auto fresh = std::make_unique<juce::XmlElement> (productWord);
    writeState (*fresh, plugin);
    keptState = std::move (fresh);
}
