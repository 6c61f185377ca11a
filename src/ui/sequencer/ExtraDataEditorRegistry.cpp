/*
 * Keeps one PatternExtraDataComponent per PluginModel in a process-wide map keyed by the model's
 * address. The map owns each editor; the parent only holds it as a child. create makes an editor
 * and parents it, and get reuses one or makes it inside the model's open window. delete detaches
 * and destroys an editor, and hide asks it to close its edit.
 */
#include "ui/sequencer/ExtraDataEditorRegistry.h"

#include "core/PluginModel.h"
#include "core/PluginWindow.h"
#include "ui/sequencer/PatternExtraDataComponent.h"

#include <map>
#include <memory>

namespace
{
std::map<PluginModel*, std::unique_ptr<PatternExtraDataComponent>>& registry()
{
    // A function-local static, so the map is built on its first use.
    static std::map<PluginModel*, std::unique_ptr<PatternExtraDataComponent>> editors;
    return editors;
}

/** The editor made for the model; null when there is none. */
PatternExtraDataComponent* findEditor (PluginModel* model)
{
    auto& editors = registry();
    const auto found = editors.find (model);
    return found != editors.end() ? found->second.get() : nullptr;
}
} // namespace

PatternExtraDataComponent* createExtraDataComponentFor (PluginModel* model, juce::Component& parent)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    if (model == nullptr)
        return nullptr;
    if (auto* existing = findEditor (model))
        return existing;
    auto editor = std::make_unique<PatternExtraDataComponent> (*model);
    // Fixed bounds inside the parent; addChildComponent leaves the editor hidden.
    editor->setBounds (100, 181, 529, 276);
    parent.addChildComponent (*editor);
    return (registry()[model] = std::move (editor)).get();
}

PatternExtraDataComponent* getExtraDataComponentFor (PluginModel* model)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    if (model == nullptr)
        return nullptr;
    if (auto* existing = findEditor (model))
        return existing;
    if (auto* window = model->getWindow())
        return createExtraDataComponentFor (model, window->getFullScreenComponent());
    return nullptr;
}

void deleteExtraDataComponentFor (PluginModel* model)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    auto& editors = registry();
    if (auto found = editors.find (model); found != editors.end())
    {
        // Ownership moves out before the erase, so the entry is gone before the editor is detached
        // and then destroyed at the end of this block.
        auto editor = std::move (found->second);
        editors.erase (found);
        if (auto* parent = editor->getParentComponent())
            parent->removeChildComponent (editor.get());
    }
}

void hideExtraDataComponentFor (PluginModel* model)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    if (auto* editor = findEditor (model))
        editor->closeEdit();
}

int countExtraDataComponents()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    return (int)registry().size();
}
