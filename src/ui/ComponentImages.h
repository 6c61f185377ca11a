#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An embedded image, decoded the first time a component asks for it and kept with that
    component (in its properties) for its later paints. Not through the framework's image cache:
    that cache's timer outlives the last editor and would still run when the host unloads the
    module. Invalid when nothing is embedded under the name. */
juce::Image componentImage (juce::Component& owner, const char* resourceName);
