#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The theme image of the editor: a PNG in the product's "themes" folder, named after its
    file. The choice is kept in "theme.xml" of the settings folder and shared by every instance. */
class PluginTheme
{
public:
    PluginTheme() = default;

    /** Scans the themes, loads the saved choice, else selects and saves "Standard". */
    void initialise();

    /** Selects the theme when its image exists directly in the themes folder; names with path
        separators or ".." are refused. With save set, writes "theme.xml". Returns true when
        the theme was selected. */
    bool select (const juce::String& name, bool save);

    /** True when "theme.xml" names a theme (selected when its image exists). */
    bool loadSavedChoice();

    /** Rebuilds the list of theme names from the "*.png" files of the themes folder, recursively. */
    void scanThemes();

    const juce::StringArray& getThemeNames() const noexcept { return themeNames; }
    const juce::String& getCurrentThemeName() const noexcept { return currentThemeName; }
    const juce::Image& getThemeImage() const noexcept { return themeImage; }

    /** Folders other than the product's own, for tests. */
    void setFolders (const juce::File& themes, const juce::File& settings);

private:
    juce::File themesFolder;
    juce::File settingsFolder;
    juce::String currentThemeName{ "noTheme" };
    juce::Image themeImage;
    juce::StringArray themeNames;
    bool foldersSet = false;
};
