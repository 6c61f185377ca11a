#pragma once

class PluginModel;
class PatternExtraDataComponent;

namespace juce
{
class Component;
}

/**
    The one extra-data editor of each plug-in instance. The full-window component of the open
    editor owns the registration: it makes the entry (the editor is added hidden to it) and deletes
    it when it goes. The step columns, step buttons and the pattern page only look the editor up.

    Message thread, or a thread that holds the message manager's lock: a plug-in format's wrapper
    may destroy the editor, and with it the entry, on the host's thread under that lock.
*/

/** The editor of the instance; made first (hidden, inside the instance's open window) when there
    is none. Null for a null model, and while the instance has no open window and no editor. */
PatternExtraDataComponent* getExtraDataComponentFor (PluginModel* model);

/** Makes the editor of the instance as a hidden child of parent, once; later calls change nothing. */
PatternExtraDataComponent* createExtraDataComponentFor (PluginModel* model, juce::Component& parent);

/** Deletes the editor of the instance and its entry; nothing when there is none. */
void deleteExtraDataComponentFor (PluginModel* model);

/** Hides the editor of the instance and lets it forget its step, when there is one. */
void hideExtraDataComponentFor (PluginModel* model);

/** The number of registered editors in the process. */
int countExtraDataComponents();
