// Page and pattern XML from outside (".pge" and ".ptn" files, copy buffers, pasted container
// text): reading never crashes or hangs, a refused element leaves the page as it was, and what a
// page writes after reading anything reads back to the same XML. With flag 8 the bytes are also
// the presets folder's tag cache: read, it names no file outside the folder.
#include "base/ContainerText.h"
#include "base/UserFolders.h"
#include "core/PluginModel.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "patterns/TestPageHost.h"
#include "storage/LoadSave.h"
#include "storage/StoredAttributes.h"
#include "storage/TagBrowserDataModel.h"
#include "support/TestSupport.h"

#include <cstdlib>

namespace
{
void check (bool condition)
{
    if (! condition)
        std::abort();
}

juce::String pageText (LoadSave& loadSave, const PageModel& page)
{
    return LoadSave::toDocumentText (*loadSave.writePageXml (page, 0, true));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const juce::ScopedJuceInitialiser_GUI juce;
    static PluginModel model;
    static LoadSave loadSave (model, "Dawnhollow", "1.0");

    if (size < 1)
        return 0;
    const auto flags = data[0];
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data + 1), static_cast<int> (size - 1));
    const bool fullSettings = (flags & 1) != 0;
    const bool withChannel = (flags & 2) != 0;

    TestPageHost host;
    host.loading = true; // no message loop runs here: pages stay silent
    {
        PageModel page (host, 1234);
        const auto before = pageText (loadSave, page);

        if (auto element = parseStoredXml (text))
        {
            const bool accepted = loadSave.readPageXml (page, *element, fullSettings, withChannel);
            if (! accepted)
                check (pageText (loadSave, page) == before && loadSave.getLastError().isNotEmpty());

            if (auto* pattern = page.getPattern (0))
                loadSave.readPatternXml (*pattern, *element, (flags & 4) != 0, withChannel);

            // Whatever was read, the written form is stable.
            const auto written = pageText (loadSave, page);
            PageModel reread (host, 1235);
            check (loadSave.readPageXml (reread, *parseStoredXml (written), true, true));
            check (pageText (loadSave, reread) == written);
        }

        // The same text as pasted page data; without dialogs nothing is asked or written.
        loadSave.pasteContainerText (page, encodeContainer (text, "lyp1"), true);
        loadSave.pasteContainerText (page, text, false);
    }
    check (host.pool.size() == 0);

    if ((flags & 8) != 0)
    {
        static const auto folder = juce::File::createTempFile ("pageXmlFuzzerPresets");
        folder.createDirectory();
        folder.getChildFile (TagBrowserDataModel::cacheFileName).replaceWithData (data + 1, size - 1);
        TagBrowserDataModel::Cache entries;
        TagBrowserDataModel::readCacheFile (folder, entries);
        for (const auto& [key, entry] : entries)
            check (TagBrowserDataModel::isValidKeyIn (folder, key) && isInsideFolder (folder.getChildFile (key), folder));
    }
    return 0;
}
