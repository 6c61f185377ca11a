#include "ToolHome.h"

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
    folder.deleteRecursively();
}
