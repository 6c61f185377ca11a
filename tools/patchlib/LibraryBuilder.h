#pragma once

#include <juce_core/juce_core.h>

#include <map>

class PluginModel;

/**
    Assembles the patch library text from its readable sources (resources/patches):

    - pages/NAME.page: page templates (PageDescription), each turned into a line
      "DEFINE {NAME}: " + its "lyp1" container text, sorted by name, at the head of the library; a
      family refers to one as "{NAME}", and every template must be used;
    - library.txt: the manifest, naming in order the collection files ("collections FILE") and the
      patch family files ("family FILE") that follow; "draft FILE" names a family that is checked like
      the others but not yet part of the library;
    - collection files: "collection NAME" starts a collection, every further line is one entry
      ("String for collection:") or "include OTHER" ("Collection for collection:");
    - family files: patches in the rule language, copied as they are. The build closes each family
      with "---" and then clears the "Default " keys the family set, so that no default leaks into
      the next family.

    The same sources always give byte-identical text (LF line ends, no time stamps).
*/
namespace LibraryBuilder
{
/** The file name of the manifest inside the sources folder. */
constexpr const char* manifestName = "library.txt";

/** Builds the library text from the sources folder; the result names the first fault found. */
juce::Result build (PluginModel& model, const juce::File& sourcesFolder, juce::String& libraryText);

/** Collection name -> entries (an "include" adds the other collection's entries). */
using Collections = std::map<juce::String, juce::StringArray>;

/** The collections of the manifest's collection files, checked as the build checks them. */
juce::Result readCollections (const juce::File& sourcesFolder, Collections& collections);

/** Built-in page name (the file name in builtin/ without ".page") -> its "lyp1" container text and
    a line end: page data the program carries outside the library, embedded as resources. */
using BuiltInPages = std::map<juce::String, juce::String>;

/** Encodes every builtin/NAME.page of the sources folder. */
juce::Result buildBuiltInPages (PluginModel& model, const juce::File& sourcesFolder, BuiltInPages& pages);

/** The resource file of a built-in page: NAME + "PageCorvalis.txt" (embedded as NAMEPageCorvalis_txt). */
juce::String builtInPageFileName (const juce::String& name);

/** The first line (1-based) at which two texts differ, 0 when they are equal. */
int firstDifferentLine (const juce::String& a, const juce::String& b);
} // namespace LibraryBuilder
