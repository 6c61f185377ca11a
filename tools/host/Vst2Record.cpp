/*
 * Reads the raw VST2 effect record behind a hosted plug-in and prints it as "vst2.KEY: VALUE"
 * lines. A visitor passed to the instance's extensions picks up the effect pointer, which is set
 * only when the plug-in is a VST2 module; without it the result is empty. Most fields are printed
 * as they stand. The magic and the unique ID are printed as four characters and the flags as
 * names, and the program names are asked of the module through its dispatcher, first the current
 * one and then each one by its index.
 */
#include "Vst2Record.h"

namespace Vst2
{
#include <pluginterfaces/vst2.x/aeffect.h>
#include <pluginterfaces/vst2.x/aeffectx.h>
} // namespace Vst2

namespace
{
// Writes the value's four bytes as characters, highest byte first, the way four-character codes
// are packed: 0x41424344 gives "ABCD".
juce::String fourCharacters (int value)
{
    juce::String text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += juce::String::charToString (static_cast<juce::juce_wchar> ((value >> shift) & 0xff));
    return text;
}

// Names the set bits found in the table, in the table's order and joined by spaces; bits outside
// the table are left out, and no matching bit gives an empty string.
juce::String flagNames (int flags)
{
    static const std::pair<int, const char*> names[]{ { Vst2::effFlagsHasEditor, "editor" },
                                                      { Vst2::effFlagsCanReplacing, "replacing" },
                                                      { Vst2::effFlagsProgramChunks, "programChunks" },
                                                      { Vst2::effFlagsIsSynth, "synth" },
                                                      { Vst2::effFlagsNoSoundInStop, "noSoundInStop" },
                                                      { Vst2::effFlagsCanDoubleReplacing, "doubleReplacing" } };
    juce::StringArray set;
    for (const auto& [bit, name] : names)
        if ((flags & bit) != 0)
            set.add (name);
    return set.joinIntoString (" ");
}

struct RecordVisitor : juce::ExtensionsVisitor
{
    void visitVSTClient (const VSTClient& client) override
    {
        // Only a VST2 visit sets the pointer; for any other format it stays null, which
        // describeVst2Record reads as "not a VST2 module".
        effect = reinterpret_cast<const Vst2::AEffect*> (client.getAEffectPtr());
    }
    const Vst2::AEffect* effect = nullptr;
};
} // namespace

juce::String describeVst2Record (juce::AudioPluginInstance& plugin)
{
    RecordVisitor visitor;
    plugin.getExtensions (visitor);
    const auto* e = visitor.effect;
    if (e == nullptr)
        return {};

    // The program names as a VST2 host reads them for its program menu: the current program's,
    // and each program's by its index (24 characters and the terminating zero at most; the
    // buffer is larger, as hosts make it, for modules that write more).
    auto* effect = const_cast<Vst2::AEffect*> (e);
    const auto programName = [effect] (int opcode, int index)
    {
        // Zero-filled, so a module that writes nothing yields an empty name.
        char name[264] = {};
        // The index picks the program for the indexed opcode; for the current program's name it is
        // passed as 0.
        effect->dispatcher (effect, opcode, index, 0, name, 0.0f);
        return juce::String::fromUTF8 (name);
    };

    juce::String text;
    text << "vst2.magic: " << fourCharacters (e->magic) << "\n"
         << "vst2.flags: " << flagNames (e->flags) << "\n"
         << "vst2.programs: " << e->numPrograms << "\n"
         << "vst2.params: " << e->numParams << "\n"
         << "vst2.inputs: " << e->numInputs << "\n"
         << "vst2.outputs: " << e->numOutputs << "\n"
         << "vst2.uniqueId: " << fourCharacters (e->uniqueID) << "\n"
         << "vst2.version: " << e->version << "\n"
         << "vst2.programName: " << programName (Vst2::effGetProgramName, 0) << "\n";
    // One indexed name for each program from 0 to numPrograms - 1; a count of zero or less prints
    // none.
    for (int i = 0; i < e->numPrograms; ++i)
        text << "vst2.programName." << i << ": " << programName (Vst2::effGetProgramNameIndexed, i) << "\n";
    return text;
}
