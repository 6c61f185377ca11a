#include "ToolHome.h"

#include "core/SharedSoundFonts.h"

#include <cstdlib>

ToolHome::ToolHome()
{
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getChildFile ("patchlib-home-" + juce::String (juce::Time::currentTimeMillis()) + "-"
                                + juce::String::toHexString (juce::Random().nextInt()));
    folder.getChildFile ("Documents").createDirectory();
    setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
}

ToolHome::~ToolHome()
{
    // A model that went does not wait for the SoundFont it asked for; a load still reading from
    // this home would fail, and FluidSynth would say so, once the folder is gone.
    SharedSoundFonts::waitForQueuedLoads();
    folder.deleteRecursively();
}
