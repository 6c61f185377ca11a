/*
 * Forwards each PluginStateAccess call to the PluginModel it holds by reference, so the model must
 * outlive this object. Page, change-number and sub-project calls go to the model itself, the sound
 * calls go to the model's synth audio source, and broadcast sends an action message from the
 * model.
 */
#include "core/PluginModelStateAccess.h"

#include "core/PluginModel.h"

PluginModelStateAccess::PluginModelStateAccess (PluginModel& modelToUse)
    : model (modelToUse)
{
}

int PluginModelStateAccess::getNumPages() const
{
    return model.getNumPages();
}

PageModel* PluginModelStateAccess::getPage (int index)
{
    return model.getPage (index);
}

int PluginModelStateAccess::getCurrentPageIndex() const
{
    return model.getCurrentPageIndex();
}

void PluginModelStateAccess::setCurrentPage (int index, bool force)
{
    // The model's answer on whether it selected the page is dropped here.
    model.setCurrentPage (index, force);
}

int PluginModelStateAccess::getInternalChangeNumber() const
{
    return model.getInternalChangeNumber();
}

void PluginModelStateAccess::setInternalChangeNumber (int number)
{
    model.setInternalChangeNumber (number);
}

int PluginModelStateAccess::getSoundNumber() const
{
    // The sound number read here is the same value setSoundType writes on the synth audio source.
    return model.getSynthAudioSource().getSoundType();
}

juce::String PluginModelStateAccess::getSoundName() const
{
    return model.getSynthAudioSource().getSoundName();
}

void PluginModelStateAccess::setSoundType (int soundNumber)
{
    model.getSynthAudioSource().setSoundType (soundNumber);
}

void PluginModelStateAccess::setSoundName (const juce::String& name)
{
    model.getSynthAudioSource().setSoundName (name);
}

void PluginModelStateAccess::refreshSubProjectPageView()
{
    model.refreshSubProject();
}

void PluginModelStateAccess::broadcast (const juce::String& message)
{
    model.sendActionMessage (message);
}
