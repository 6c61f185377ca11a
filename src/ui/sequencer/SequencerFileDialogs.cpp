/*
 * Each function opens an asynchronous dialog through the instance's dialogs object, starting in a
 * user folder. The completion lambda acts only when the returned file differs from a
 * default-constructed File, which is treated as no choice. Loading and preset saving go to the
 * page-file service. Saving a pattern writes the document text itself.
 */
#include "ui/sequencer/SequencerFileDialogs.h"

#include "base/UserFolders.h"
#include "core/FrameworkDialogs.h"
#include "core/PluginModel.h"
#include "storage/LoadSave.h"
#include "storage/PageFileService.h"

namespace SequencerFileDialogs
{
void choosePatternFileToLoad (PluginModel& model, PatternModel& pattern)
{
    // The model and pattern are captured by reference, so both must still exist when the dialog
    // completes.
    model.getDialogs().chooseFileToOpenAsync ("Choose a file to open...", getPatternsFolder(), "*.ptn",
                                              [&model, &pattern] (const juce::File& file)
                                              {
                                                  if (file != juce::File())
                                                      model.getPageFiles().loadPatternFile (pattern, file);
                                              });
}

void choosePatternFileToSave (PluginModel& model, PatternModel& pattern)
{
    // The text is built before the dialog opens and captured by value, so the file gets the
    // pattern as it was at this call.
    const auto text = LoadSave::toDocumentText (*model.getLoadSave().writePatternXml (pattern, 0));
    model.getDialogs().chooseFileToSaveAsync ("Save as...", getPatternsFolder().getChildFile ("pattern.ptn"), "*.ptn", false,
                                              [text] (const juce::File& file)
                                              {
                                                  if (file != juce::File())
                                                      file.replaceWithText (text, false, false, "\r\n");
                                              });
}

void choosePresetFileToLoad (PluginModel& model, PageModel& page)
{
    // The filter accepts two extensions; the page-file service is given only the path and chooses
    // between preset and container.
    model.getDialogs().chooseFileToOpenAsync ("Choose a file to open...", getPresetsFolder(), "*.pge; *.wkq",
                                              [&model, &page] (const juce::File& file)
                                              {
                                                  if (file != juce::File())
                                                      model.getPageFiles().openPresetOrContainerFile (page,
                                                                                                      file.getFullPathName());
                                              });
}

void choosePresetFileToSave (PluginModel& model, PageModel& page)
{
    // The save dialog starts in the current preset folder, while loading starts in the presets
    // folder.
    model.getDialogs().chooseFileToSaveAsync ("Save as...", getCurrentPresetFolder().getChildFile ("preset.pge"), "*.pge", false,
                                              [&model, &page] (const juce::File& file)
                                              {
                                                  if (file != juce::File())
                                                      model.getPageFiles().savePresetFile (page, model.getCurrentPageIndex(),
                                                                                           file.getFullPathName(),
                                                                                           model.getCurrentPage());
                                              });
}
} // namespace SequencerFileDialogs
