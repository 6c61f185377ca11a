#pragma once

class PageModel;
class PatternModel;
class PluginModel;

/**
    The file dialogs of the sequencer screens: a pattern from and to a ".ptn" file, a page from a
    ".pge" or container file and to a ".pge" file. The dialogs are asynchronous; their completion
    goes to the instance's page-file service. Message thread only.
*/
namespace SequencerFileDialogs
{
void choosePatternFileToLoad (PluginModel& model, PatternModel& pattern);
/** The pattern's document is made now: later edits do not reach the file. */
void choosePatternFileToSave (PluginModel& model, PatternModel& pattern);
void choosePresetFileToLoad (PluginModel& model, PageModel& page);
void choosePresetFileToSave (PluginModel& model, PageModel& page);
} // namespace SequencerFileDialogs
