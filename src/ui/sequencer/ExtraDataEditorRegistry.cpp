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
    static std::map<PluginModel*, std::unique_ptr<PatternExtraDataComponent>> editors;
    return editors;
}
} // namespace

PatternExtraDataComponent* createExtraDataComponentFor (PluginModel* model, juce::Component& parent)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (model == nullptr)
        return nullptr;
    auto& editors = registry();
    if (auto found = editors.find (model); found != editors.end())
        return found->second.get();
    auto editor = std::make_unique<PatternExtraDataComponent> (*model);
    editor->setBounds (100, 181, 529, 276);
    parent.addChildComponent (*editor);
    return (editors[model] = std::move (editor)).get();
}

PatternExtraDataComponent* getExtraDataComponentFor (PluginModel* model)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (model == nullptr)
        return nullptr;
    auto& editors = registry();
    if (auto found = editors.find (model); found != editors.end())
        return found->second.get();
    if (auto* window = model->getWindow())
        return createExtraDataComponentFor (model, window->getFullScreenComponent());
    return nullptr;
}

void deleteExtraDataComponentFor (PluginModel* model)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& editors = registry();
    if (auto found = editors.find (model); found != editors.end())
    {
        auto editor = std::move (found->second);
        editors.erase (found);
        if (auto* parent = editor->getParentComponent())
            parent->removeChildComponent (editor.get());
    }
}

void hideExtraDataComponentFor (PluginModel* model)
{
    auto& editors = registry();
    if (auto found = editors.find (model); found != editors.end())
        found->second->closeEdit();
}

int countExtraDataComponents()
{
    return (int)registry().size();
}
