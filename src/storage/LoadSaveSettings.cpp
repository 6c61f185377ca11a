// "settings.xml": the few user choices shared by every instance.
#include "base/UserFolders.h"
#include "storage/FileNameEscaping.h"
#include "storage/LoadSave.h"
#include "storage/SettingsHost.h"
#include "storage/StrictXml.h"

#include <cmath>
#include <optional>

namespace
{
const char* const storedPaths[] = { "lastMidiImportFolder", "lastMidiExportFolder", "lockGeneratorScale",
                                    "lastMidiPatternImportFolder" };

constexpr double minimumScaleFactor = 0.5;
constexpr double maximumScaleFactor = 2.0;

/** The number the whole text spells, or nothing when it spells no finite number. */
std::optional<double> strictNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return {};

    auto p = trimmed.getCharPointer();
    const auto value = juce::CharacterFunctions::readDoubleValue (p);
    if (! p.isEmpty() || ! std::isfinite (value))
        return {};
    return value;
}
} // namespace

juce::File LoadSave::getSettingsFile()
{
    return getSettingsFolder().getChildFile ("settings.xml");
}

void LoadSave::readSettings()
{
    // The input transform starts from the neutral one; only a sound file of ours changes it.
    settings.setInputTransformText ({});

    const auto file = getSettingsFile();
    if (! file.existsAsFile())
        return;

    // A truncated or otherwise broken file sets nothing else.
    const auto xml = parseStrictXmlFile (file);
    if (xml == nullptr)
        return;

    // Another product's file sets none of the variables.
    if (xml->getTagName() != "settings")
    {
        lastError = "File format not compatible.";
        return;
    }

    settings.setInputTransformText (xml->getStringAttribute ("inputTransform"));

    for (const auto* name : storedPaths)
        if (xml->hasAttribute (name))
            settings.setStringVariable (name, unescapeFileName (xml->getStringAttribute (name)));

    if (xml->hasAttribute ("uiScaleFactor"))
    {
        // A scale that is no finite number keeps the current value; numbers are clamped.
        if (const auto scale = strictNumber (unescapeFileName (xml->getStringAttribute ("uiScaleFactor"))))
            settings.setDoubleVariable ("uiScaleFactor", juce::jlimit (minimumScaleFactor, maximumScaleFactor, *scale));
    }
}

bool LoadSave::writeSettings()
{
    juce::XmlElement xml ("settings");
    xml.setAttribute ("inputTransform", settings.getInputTransformText());
    for (const auto* name : storedPaths)
        xml.setAttribute (name, escapeFileName (settings.getStringVariable (name, {})));
    xml.setAttribute ("uiScaleFactor", escapeFileName (juce::String (settings.getDoubleVariable ("uiScaleFactor", 1.0))));

    const auto file = getSettingsFile();
    file.getParentDirectory().createDirectory();
    const bool written = xml.writeTo (file);

    settings.announceSettingsChange();
    return written;
}
