#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A drawable made from an SVG text; null for an empty text, text that is no XML, or XML that is
    no SVG document. */
std::unique_ptr<juce::Drawable> drawableFromSvg (const juce::String& svgText);

/** The SVG text of the embedded icon resource with this name ("iconCog_svg", "iconDice_svg",
    "iconFolderOpen_svg", "iconArrowLeft_svg", "iconArrowRight_svg", "iconArrowUp_svg",
    "iconArrowDown_svg", "iconClipboard_svg", "iconSoundSelect_svg", "volumedown_svg",
    "poweroff_svg", "signoutalt_svg", …); empty when there is none. */
juce::String iconSvgText (const char* resourceName);
