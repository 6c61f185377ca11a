/*
 * Lists the program lists of a hosted VST3 module as "vst3.KEY: VALUE" lines. A visitor takes the
 * module's component from the instance's extensions, and the component is then asked for its unit
 * information interface; without either one the result is empty. Each list whose info can be read
 * prints its name, followed by each program's name keyed by list index and program index.
 */
#include "Vst3Record.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

namespace
{
struct Vst3ComponentVisitor : juce::ExtensionsVisitor
{
    void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
    Steinberg::Vst::IComponent* component = nullptr;
};

juce::String fromString128 (const Steinberg::Vst::String128 text)
{
    // String128 holds zero-terminated UTF-16, read as such into a framework string.
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}
} // namespace

juce::String describeVst3Record (juce::AudioPluginInstance& plugin)
{
    Vst3ComponentVisitor visitor;
    plugin.getExtensions (visitor);
    Steinberg::Vst::IUnitInfo* units = nullptr;
    if (visitor.component == nullptr
        || visitor.component->queryInterface (Steinberg::Vst::IUnitInfo::iid, reinterpret_cast<void**> (&units))
               != Steinberg::kResultOk
        || units == nullptr)
        return {};

    juce::String text;
    text << "vst3.programLists: " << units->getProgramListCount() << "\n";
    for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
    {
        Steinberg::Vst::ProgramListInfo info{};
        // A list whose info cannot be read is skipped, but its index still counts, so the keys of
        // later lists keep their own numbers.
        if (units->getProgramListInfo (list, info) != Steinberg::kResultOk)
            continue;
        text << "vst3.programList." << list << ": " << fromString128 (info.name) << "\n";
        for (Steinberg::int32 program = 0; program < info.programCount; ++program)
        {
            Steinberg::Vst::String128 name{};
            // The result goes unchecked: a failing call leaves the zero-filled name, which prints
            // as empty.
            units->getProgramName (info.id, program, name);
            text << "vst3.programName." << list << "." << program << ": " << fromString128 (name) << "\n";
        }
    }
    // Gives back the reference that queryInterface added.
    units->release();
    return text;
}
