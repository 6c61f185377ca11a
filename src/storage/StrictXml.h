#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Bounds of every XML document read from outside (plug-in state, settings and theme files, page
    and pattern files, copy buffers, container payloads). The framework's parser recurses once per
    nesting level, and so does the destructor of the tree it builds: a document nested thousands
    of levels deep would overflow the stack. Our own documents nest at most four levels (page,
    pattern, step list, step) and a full state holds about 200,000 elements. */
struct XmlBounds
{
    static constexpr int maxDepth = 64;
    static constexpr int maxElements = 1 << 18;
    static constexpr int maxBytes = 16 * 1024 * 1024;
    /** The framework's parser appends every reference in an attribute value to the text read so
        far, copying it: a long value of many references would take minutes. A value's references
        times its length is bounded, both counted as the framework's writer would write the value
        (every character it escapes as a reference of at most ten bytes), so that any value read
        is also read back from what the system writes of it. */
    static constexpr juce::int64 maxReferenceWork = juce::int64 (1) << 28;
};

/** True when the text is one document in the plain form this system writes, within XmlBounds:
    an optional leading XML declaration, then exactly one element of elements, attributes in
    quotes, text and the predefined or numeric entity references, each element closed by its own
    name, nothing but white space after it, and well-formed UTF-8 throughout. Comments, processing
    instructions, CDATA and DOCTYPE are refused. One linear pass without recursion; every XML text
    from outside passes it before the framework's parser sees it, so that parser only ever reads
    texts whose tree it builds exactly as this pass walked it. */
bool isBoundedPlainXml (const juce::String& text);

/** Parses one of the system's own small XML files (settings, theme choice, plug-in state)
    strictly: texts that fail isBoundedPlainXml, parse errors or more than maxBytes are refused
    with null. */
std::unique_ptr<juce::XmlElement> parseStrictXml (const juce::String& text);
/** The same for a file whose bytes are well-formed UTF-8 (after a byte-order mark, if any);
    missing files, files above maxBytes and files of other bytes are refused with null. */
std::unique_ptr<juce::XmlElement> parseStrictXmlFile (const juce::File& file, juce::int64 maxBytes = 1 << 20);

/** The bytes of an XML file from outside without a leading byte-order mark; nothing when the file
    is missing, no regular file, unreadable or larger than maxBytes. */
std::optional<juce::MemoryBlock> readXmlFileBytes (const juce::File& file, juce::int64 maxBytes);
