/*
 * Lists the PNG files of a themes folder, loads the chosen one as the theme image and keeps its
 * name in theme.xml in a settings folder. setFolders has to come before initialise for its folders
 * to be used; otherwise initialise takes both from the user data folder. initialise scans, then
 * applies the saved choice or falls back to Standard and saves that. Every theme change goes
 * through select, which checks the name before touching any file.
 */
#include "core/PluginTheme.h"

#include "base/PngPicture.h"
#include "base/RegularFile.h"
#include "base/UserFolders.h"
#include "storage/StrictXml.h"

namespace
{
bool isPlainThemeName (const juce::String& name)
{
    // A theme is a file directly in the themes folder: nothing that leads elsewhere.
    return name.isNotEmpty() && ! name.containsAnyOf ("/\\") && ! name.contains ("..") && ! juce::File::isAbsolutePath (name);
}
} // namespace

void PluginTheme::setFolders (const juce::File& themes, const juce::File& settings)
{
    themesFolder = themes;
    settingsFolder = settings;
    foldersSet = true;
}

void PluginTheme::initialise()
{
    if (! foldersSet)
    {
        const auto product = userDataFolder ("Corvalis", false);
        themesFolder = product.getChildFile ("themes");
        settingsFolder = product.getChildFile ("settings");
    }
    currentThemeName = "noTheme";
    themeImage = {};
    themeNames.clear();

    scanThemes();
    if (! loadSavedChoice())
        select ("Standard", true);
}

void PluginTheme::scanThemes()
{
    themeNames.clear();
    if (! themesFolder.isDirectory())
        return;

    // The scan recurses into subfolders, but select takes only files directly in the themes
    // folder, so a nested theme is listed yet cannot be chosen.
    for (const auto& entry : juce::RangedDirectoryIterator (themesFolder, true, "*.png", juce::File::findFiles))
        themeNames.add (entry.getFile().getFileNameWithoutExtension());
}

bool PluginTheme::select (const juce::String& name, bool save)
{
    if (! isPlainThemeName (name))
        return false;

    const auto file = themesFolder.getChildFile (name + ".png");
    // The parent check also turns away names that resolve elsewhere despite passing
    // isPlainThemeName.
    if (! isRegularFile (file) || file.getParentDirectory() != themesFolder)
        return false;

    currentThemeName = name;
    themeImage = PngPicture::load (file);

    if (save)
    {
        juce::XmlElement xml ("theme");
        xml.setAttribute ("themeName", currentThemeName);
        settingsFolder.createDirectory();
        // Overwrites theme.xml with CRLF line ends and no byte order mark.
        settingsFolder.getChildFile ("theme.xml").replaceWithText (xml.toString(), false, false, "\r\n");
    }
    return true;
}

bool PluginTheme::loadSavedChoice()
{
    const auto file = settingsFolder.getChildFile ("theme.xml");
    if (! file.existsAsFile())
        return false;

    const auto xml = parseStrictXmlFile (file);
    if (xml == nullptr || xml->getTagName() != "theme")
        return false;

    const auto name = xml->getStringAttribute ("themeName");
    if (name.isEmpty())
        return false;

    // true comes back whatever select answers, so a saved name without a matching file leaves the
    // theme at noTheme instead of Standard.
    select (name, false);
    return true;
}
