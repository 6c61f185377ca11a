// The VST2 module as a VST2 host sees it: its exported entry points and the record they return.
#include "host/HostRunner.h"

#include <gtest/gtest.h>

namespace
{
#ifdef CORVALIS_VST2_PATH
// Returns nm -D's defined dynamic symbols, one per line as value, type letter and name. It returns
// an empty string when nm cannot start or exits nonzero, which the test below reports as an
// unreadable module.
juce::String definedDynamicSymbols (const juce::String& module)
{
    juce::ChildProcess nm;
    if (! nm.start (juce::StringArray{ "nm", "-D", "--defined-only", module }))
        return {};
    auto text = nm.readAllProcessOutput();
    nm.waitForProcessToFinish (30000);
    return nm.getExitCode() == 0 ? text : juce::String();
}

TEST (Vst2Module, ExportsItsEntryUnderBothNames)
{
    const auto symbols = juce::StringArray::fromLines (definedDynamicSymbols (CORVALIS_VST2_PATH));
    ASSERT_FALSE (symbols.isEmpty()) << "nm could not read " << CORVALIS_VST2_PATH;

    for (const auto* name : { "VSTPluginMain", "main" })
    {
        const auto found = std::any_of (symbols.begin(), symbols.end(),
                                        [name] (const juce::String& line)
                                        {
                                            const auto fields = juce::StringArray::fromTokens (line, " ", "");
                                            // Exactly three fields with type T mark a defined
                                            // symbol in the text (code) section, that is, an
                                            // exported function of this name; data or undefined
                                            // symbols with the name do not count.
                                            return fields.size() == 3 && fields[1] == "T" && fields[2] == name;
                                        });
        EXPECT_TRUE (found) << name << " is not an exported function of " << CORVALIS_VST2_PATH;
    }
}

TEST (Vst2Module, RecordIsASynthWithEditorChunksAndOneProgramNamedAfterTheProduct)
{
    HostRunner host (CORVALIS_VST2_PATH);
    ASSERT_EQ (host.run ({ "--info", "--seconds", "0" }), 0) << host.output();
    // The host's output is searched line by line for "vst2.key: value" entries.
    const auto info = juce::StringArray::fromLines (host.output());

    const auto value = [&info] (const juce::String& key)
    {
        for (const auto& line : info)
            if (line.startsWith ("vst2." + key + ": "))
                return line.fromFirstOccurrenceOf (": ", false, false).trim();
        // An absent key gives "(missing)", so a failed EXPECT_EQ shows that the key was not
        // printed at all rather than an empty value.
        return juce::String ("(missing)");
    };

    EXPECT_EQ (value ("magic"), "VstP");
    // flags is a space-separated list; each of these four must be in it, in any order, and other
    // flags are allowed.
    const auto flags = juce::StringArray::fromTokens (value ("flags"), " ", "");
    for (const auto* flag : { "synth", "editor", "programChunks", "replacing" })
        EXPECT_TRUE (flags.contains (flag)) << flag << " missing from: " << value ("flags");
    EXPECT_EQ (value ("programs"), "1");
    // The program menu's one entry, current and by its index, as the host asks the module.
    EXPECT_EQ (value ("programName"), "Corvalis");
    EXPECT_EQ (value ("programName.0"), "Corvalis");
    EXPECT_EQ (value ("inputs"), "0");
    EXPECT_EQ (value ("outputs"), "2");
    EXPECT_EQ (value ("uniqueId"), "Crvl");
    EXPECT_EQ (value ("version"), juce::String (0x010000)); // 1.0.0
}
#endif
} // namespace
