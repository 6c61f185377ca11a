/*
 * Builds a SoundFont 2 file in memory out of nested RIFF chunks and writes it to disk. chunk wraps
 * a body in a four-byte id and a size, and list puts a list type in front of its chunks and wraps
 * them as a LIST chunk. build runs a lambda against a fresh stream to produce each body.
 * writeSineSoundFont assembles the INFO, sdta and pdta lists in the order the format lays them
 * out, wraps them in a RIFF chunk of type sfbk, and replaces the target file with the result.
 */
#include "support/SoundFontFixture.h"

#include <cmath>

namespace
{
// 44 000 Hz holds a 440 Hz sine in exactly 100 samples, so the loop is seamless.
constexpr int sampleRate = 44000;
constexpr int period = 100;
// Twenty periods, 2000 samples; the loop points in the sample header fall on whole periods inside
// this range.
constexpr int sampleLength = 20 * period;

// The framework's output streams write little-endian, the byte order that RIFF and SoundFont
// fields use; values are truncated to 16 bits.
void put16 (juce::MemoryOutputStream& out, int value)
{
    out.writeShort (static_cast<short> (value));
}
void put32 (juce::MemoryOutputStream& out, juce::uint32 value)
{
    out.writeInt (static_cast<int> (value));
}

void putName (juce::MemoryOutputStream& out, const juce::String& name)
{
    // Name fields are a fixed 20 bytes: at most 19 characters with zeros after them, so every name
    // ends in a terminator.
    char bytes[20] = {};
    name.substring (0, 19).copyToUTF8 (bytes, 20);
    out.write (bytes, 20);
}

juce::MemoryBlock chunk (const char* id, const juce::MemoryBlock& body)
{
    juce::MemoryOutputStream out;
    out.write (id, 4);
    // The size counts only the body, without the id, the size field or any pad byte.
    put32 (out, static_cast<juce::uint32> (body.getSize()));
    out << body;
    // RIFF keeps chunks on even offsets; the pad byte is written but left out of the size field.
    if (body.getSize() % 2 != 0)
        out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock list (const char* type, std::initializer_list<juce::MemoryBlock> chunks)
{
    juce::MemoryOutputStream body;
    body.write (type, 4);
    for (const auto& c : chunks)
        body << c;
    return chunk ("LIST", body.getMemoryBlock());
}

template <typename Writer> juce::MemoryBlock build (Writer&& write)
{
    juce::MemoryOutputStream out;
    write (out);
    return out.getMemoryBlock();
}
} // namespace

bool writeSineSoundFont (const juce::File& target, int rootKey)
{
    // ifil holds version 2.1. The strings are written with their terminating zero, giving even
    // lengths of 8 and 10 bytes, so no pad byte is added.
    const auto info = list ("INFO",
                            {
                                chunk ("ifil", build (
                                                   [] (auto& o)
                                                   {
                                                       put16 (o, 2);
                                                       put16 (o, 1);
                                                   })),
                                chunk ("isng", build ([] (auto& o) { o.write ("EMU8000", 8); })),
                                chunk ("INAM", build ([] (auto& o) { o.write ("Test sine", 10); })),
                            });

    const auto samples = build (
        [] (auto& o)
        {
            // Sample i is 20000·sin(2π·i/100), which leaves headroom below the 16-bit limit of
            // 32767 and repeats exactly every 100 samples.
            for (int i = 0; i < sampleLength; ++i)
                put16 (o, juce::roundToInt (20000.0 * std::sin (juce::MathConstants<double>::twoPi * i / period)));
            for (int i = 0; i < 46; ++i) // the zero samples every sample is followed by
                put16 (o, 0);
        });
    const auto sdta = list ("sdta", { chunk ("smpl", samples) });

    // Each pdta list ends in a terminal record whose index points one past the last real entry,
    // and a reader takes the next record's index as the end of an entry's range. Here the EOP
    // record's bag index 1 closes preset 0's single bag 0.
    const auto phdr = build (
        [&] (auto& o)
        {
            putName (o, "Sine");
            put16 (o, 0); // preset
            put16 (o, 0); // bank
            put16 (o, 0); // first bag
            put32 (o, 0), put32 (o, 0), put32 (o, 0);
            putName (o, "EOP");
            put16 (o, 0), put16 (o, 0), put16 (o, 1);
            put32 (o, 0), put32 (o, 0), put32 (o, 0);
        });
    // Two (generator index, modulator index) records: bag 0 starts at generator 0 and the terminal
    // bag at generator 1, so preset 0 has one generator and no modulators.
    const auto pbag = build ([] (auto& o) { put16 (o, 0), put16 (o, 0), put16 (o, 1), put16 (o, 0); });
    // One all-zero 10-byte modulator record, the terminal entry, used for both pmod and imod.
    const auto noMods = build ([] (auto& o) { o.writeRepeatedByte (0, 10); });
    const auto pgen = build (
        [] (auto& o)
        {
            put16 (o, 41), put16 (o, 0); // instrument 0
            // The all-zero terminal generator record.
            put16 (o, 0), put16 (o, 0);
        });
    const auto inst = build (
        [] (auto& o)
        {
            putName (o, "Sine");
            put16 (o, 0);
            putName (o, "EOI");
            put16 (o, 1);
        });
    // Instrument bag 0 covers generators 0 to 2; the terminal bag points at 3, the terminal record
    // of igen.
    const auto ibag = build ([] (auto& o) { put16 (o, 0), put16 (o, 0), put16 (o, 3), put16 (o, 0); });
    const auto igen = build (
        [&] (auto& o)
        {
            // With no key-range or velocity-range generator, the zone covers every key and
            // velocity.
            put16 (o, 58), put16 (o, rootKey); // root key
            put16 (o, 54), put16 (o, 1);       // loop continuously
            put16 (o, 53), put16 (o, 0);       // sample 0, last of the zone
            put16 (o, 0), put16 (o, 0);
        });
    const auto shdr = build (
        [] (auto& o)
        {
            putName (o, "Sine");
            // The header fields in order: start 0, end 2000, loop 400 to 1600 (twelve whole
            // periods, so the jump back is seamless), rate, original pitch 69, pitch correction 0,
            // sample link 0, then the type.
            put32 (o, 0);
            put32 (o, sampleLength);
            put32 (o, 4 * period);
            put32 (o, 16 * period);
            put32 (o, sampleRate);
            o.writeByte (69);
            o.writeByte (0);
            put16 (o, 0);
            put16 (o, 1); // mono
            putName (o, "EOS");
            // The terminal EOS record is 46 bytes like every sample header: the 20-byte name
            // followed by 26 zero bytes.
            o.writeRepeatedByte (0, 26);
        });
    const auto pdta = list ("pdta", { chunk ("phdr", phdr), chunk ("pbag", pbag), chunk ("pmod", noMods), chunk ("pgen", pgen),
                                      chunk ("inst", inst), chunk ("ibag", ibag), chunk ("imod", noMods), chunk ("igen", igen),
                                      chunk ("shdr", shdr) });

    juce::MemoryOutputStream body;
    body.write ("sfbk", 4);
    body << info << sdta << pdta;
    const auto riff = chunk ("RIFF", body.getMemoryBlock());

    // The parent folder is created first so that a target inside a new folder can be written; the
    // result reports only the write.
    target.getParentDirectory().createDirectory();
    return target.replaceWithData (riff.getData(), riff.getSize());
}
