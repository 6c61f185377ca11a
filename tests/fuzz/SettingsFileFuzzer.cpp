// Feeds arbitrary bytes as "settings.xml": reading never crashes, keeps the UI scale factor a
// finite number in 0.5..2.0, and what it took survives a write and a second read unchanged.
#include "base/UserFolders.h"
#include "core/PluginModel.h"
#include "storage/FileNameEscaping.h"
#include "storage/LoadSave.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstdlib>

namespace
{
struct Instance
{
    Instance()
    {
        TestHome::installForProcess();
        juce::MessageManager::getInstance();
        model = std::make_unique<PluginModel>();
    }

    std::unique_ptr<PluginModel> model;
};

const char* const storedTexts[] = { "lastMidiImportFolder", "lastMidiExportFolder", "lockGeneratorScale",
                                    "lastMidiPatternImportFolder" };
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Instance instance;
    auto& model = *instance.model;
    auto& loadSave = model.getLoadSave();

    model.setDoubleVariable ("uiScaleFactor", 1.0);
    LoadSave::getSettingsFile().replaceWithData (data, size);
    loadSave.readSettings();

    const auto scale = model.getDoubleVariable ("uiScaleFactor", 1.0);
    if (! std::isfinite (scale) || scale < 0.5 || scale > 2.0)
        std::abort();

    juce::StringArray taken;
    for (const auto* name : storedTexts)
        taken.add (model.getStringVariable (name, {}));
    const auto transform = model.getInputTransformText();

    loadSave.writeSettings();
    for (const auto* name : storedTexts)
        model.setStringVariable (name, "changed");
    loadSave.readSettings();

    // The token scheme cannot tell a literal token text from an escaped character; such texts
    // are not expected to survive, everything else must.
    for (int i = 0; i < taken.size(); ++i)
        if (unescapeFileName (escapeFileName (taken[i])) == taken[i] && model.getStringVariable (storedTexts[i], {}) != taken[i])
            std::abort();
    if (model.getInputTransformText() != transform || model.getDoubleVariable ("uiScaleFactor", 1.0) != scale)
        std::abort();

    // Let the broadcasts of the write go out, so they do not pile up.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    return 0;
}
