/*
 * Builds a patch library text from a sources folder. A manifest lists collection, family and draft
 * files in order, and the page templates under pages/ are encoded into DEFINE lines. build reads
 * the manifest and writes a head holding the templates and collections. It checks the families and
 * drafts against the templates and appends only the families, after a "---" line. readCollections
 * runs the collection parsing alone, buildBuiltInPages encodes the pages under builtin/, and every
 * fault stops the work at the first one, naming the file and line where one applies.
 */
#include "LibraryBuilder.h"

#include "PageDescription.h"

#include "patterns/PatternModel.h"
#include "patterns/StepData.h"

#include <set>

namespace
{
// The message takes the form "name:line: text" with the file name only, not its path; callers pass
// 1-based lines as i + 1.
juce::Result faultIn (const juce::File& file, int line, const juce::String& text)
{
    return juce::Result::fail (file.getFileName() + ":" + juce::String (line) + ": " + text);
}

/** Lines of a source file: line ends normalised, trailing blanks removed. */
juce::StringArray sourceLines (const juce::File& file)
{
    // Trailing blank lines are removed, so the last line holds text; appendFamily relies on that
    // when it looks for a closing "---".
    auto lines = juce::StringArray::fromLines (file.loadFileAsString());
    for (auto& line : lines)
        line = line.trimEnd();
    while (! lines.isEmpty() && lines[lines.size() - 1].isEmpty())
        lines.remove (lines.size() - 1);
    return lines;
}

juce::String withoutComment (const juce::String& line)
{
    // Everything from the first "//" on is dropped, even inside a value, and the rest is trimmed
    // at both ends.
    return line.upToFirstOccurrenceOf ("//", false, false).trim();
}

bool isTemplateName (const juce::String& name)
{
    // Lower-case letters and digits, with single hyphens only inside: "bass-1" passes, while
    // "-bass", "bass-" and "bass--1" do not.
    return name.isNotEmpty() && name.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789-") && ! name.startsWithChar ('-')
           && ! name.endsWithChar ('-') && ! name.contains ("--");
}

bool isCollectionName (const juce::String& name)
{
    // Unlike a template name, this allows either case, underscores, and hyphens anywhere.
    return name.isNotEmpty() && name.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-");
}

/** The template names written as "{name}" in a line. */
juce::StringArray templateReferences (const juce::String& line)
{
    juce::StringArray names;
    // Each "{" starts a search for the next "}": for "{a{b}" the first candidate, "a{b", fails the
    // name check, and the scan from the second "{" then finds "b". A "{" with no "}" after it ends
    // the scan.
    for (int start = line.indexOfChar ('{'); start >= 0; start = line.indexOfChar (start + 1, '{'))
    {
        const int end = line.indexOfChar (start + 1, '}');
        if (end < 0)
            break;
        const auto name = line.substring (start + 1, end);
        if (isTemplateName (name))
            names.add (name);
    }
    return names;
}

/** A collection entry that is a pattern text must read back as written, step by step: a token the
    pattern text reader understands differently (a typo, an unsupported mark) is a fault. */
juce::Result checkPatternEntry (const juce::String& entry)
{
    if (entry.contains ("!!"))
        return juce::Result::ok(); // a multi-string: sections of pattern texts behind code words

    PatternModel pattern (PatternModel::defaultText, nullptr);
    // The text parseHeader returns is split on "|" into step tokens; an empty text counts as an
    // entry without steps.
    const auto body = pattern.parseHeader (entry, false).trim();
    if (body.isEmpty())
        return juce::Result::fail ("an entry without steps");
    for (auto token : juce::StringArray::fromTokens (body, "|", ""))
    {
        token = token.trim();
        StepData step ("-", 0, nullptr, true);
        // Each trimmed token goes through a fresh step and back to text, and any difference is the
        // reported fault.
        step.setFromText (token, 100);
        if (step.toText() != token)
            return juce::Result::fail ("the step \"" + token + "\" reads as \"" + step.toText() + "\"");
    }
    return juce::Result::ok();
}

// Fills known while reading: a "collection" line opens the current collection, an "include" line
// copies in one defined earlier, and any other line is a checked pattern entry. Includes and
// entries are echoed to out as "Collection for collection:" and "String for collection:" lines.
juce::Result appendCollections (const juce::File& file, const juce::String& path, LibraryBuilder::Collections& known,
                                juce::String& out)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("missing collection file " + file.getFullPathName());

    const auto lines = sourceLines (file);
    juce::String current;
    out << "//\n// Collections of " << path << "\n";

    for (int i = 0; i < lines.size(); ++i)
    {
        const auto line = withoutComment (lines[i]);
        if (line.isEmpty())
            continue;

        if (line.startsWith ("collection "))
        {
            current = line.fromFirstOccurrenceOf ("collection ", false, false).trim();
            if (! isCollectionName (current))
                return faultIn (file, i + 1, "a collection name is letters, digits, \"_\" and \"-\"");
            // Creates the collection even when it gets no entries, so a later include of it is
            // accepted; a repeated name adds to the existing one.
            known[current];
            continue;
        }
        if (current.isEmpty())
            return faultIn (file, i + 1, "an entry before the first \"collection\" line");

        if (line.startsWith ("include "))
        {
            const auto other = line.fromFirstOccurrenceOf ("include ", false, false).trim();
            // Only collections already in known, from this file or an earlier one, may be
            // included.
            if (known.count (other) == 0)
                return faultIn (file, i + 1, "\"" + other + "\" is not defined above");
            // The entries are copied now, so entries added to the other collection later do not
            // reach this one.
            known[current].addArray (known[other]);
            out << "Collection for collection: " << current << ", " << other << "\n";
            continue;
        }

        if (auto result = checkPatternEntry (line); result.failed())
            return faultIn (file, i + 1, result.getErrorMessage());
        known[current].add (line);
        out << "String for collection: " << current << ", " << line << "\n";
    }
    return juce::Result::ok();
}

// Copies a family file to out line by line, trimmed and with its comments kept. Comments are
// stripped only for the checks, which test each {name} against the templates found and record it
// as used.
juce::Result appendFamily (const juce::File& file, const juce::String& path, const std::set<juce::String>& templates,
                           std::set<juce::String>& used, juce::String& out)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("missing family file " + file.getFullPathName());

    const auto lines = sourceLines (file);
    if (lines.isEmpty())
        return juce::Result::fail ("empty family file " + file.getFullPathName());
    juce::StringArray defaultKeys;

    out << "// Family " << path << "\n";
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto statement = withoutComment (lines[i]);
        for (const auto& name : templateReferences (statement))
        {
            if (templates.count (name) == 0)
                return faultIn (file, i + 1, "no page template \"" + name + "\" in pages/");
            used.insert (name);
        }
        // The keys of "Default KEY: value" lines, each kept once in first-seen order, for the
        // reset lines written below.
        if (statement.startsWith ("Default ") && statement.containsChar (':'))
            defaultKeys.addIfNotAlreadyThere (
                statement.fromFirstOccurrenceOf ("Default ", false, false).upToFirstOccurrenceOf (":", false, false).trim());
        out << lines[i].trim() << "\n";
    }
    // The lines are not empty and the last one holds text, so this closes the family with a
    // separator unless one is already there.
    if (! lines[lines.size() - 1].trim().startsWith ("---"))
        out << "---\n";

    // A family's defaults end with it: an empty "Default " value clears an override. The lines make
    // a patch text of their own, which holds no page and so makes no patch.
    if (! defaultKeys.isEmpty())
    {
        // For example, a family holding "Default Tempo: 120" is followed by "Default Tempo:" and a
        // "---" line.
        for (const auto& key : defaultKeys)
            out << "Default " << key << ":\n";
        out << "---\n";
    }
    return juce::Result::ok();
}
} // namespace

namespace
{
struct ManifestEntry
{
    juce::String kind, path;
    juce::File file;
};

// Each non-empty line is a kind and a path split at the first space. The path must lie inside the
// sources folder, the kind must be one of three, and every collections line must come before any
// family or draft line.
juce::Result readManifest (const juce::File& sourcesFolder, std::vector<ManifestEntry>& entries)
{
    const auto manifest = sourcesFolder.getChildFile (LibraryBuilder::manifestName);
    if (! manifest.existsAsFile())
        return juce::Result::fail ("no " + juce::String (LibraryBuilder::manifestName) + " in "
                                   + sourcesFolder.getFullPathName());

    const auto lines = sourceLines (manifest);
    bool familySeen = false;
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto line = withoutComment (lines[i]);
        if (line.isEmpty())
            continue;
        ManifestEntry entry{ line.upToFirstOccurrenceOf (" ", false, false),
                             line.fromFirstOccurrenceOf (" ", false, false).trim(),
                             {} };
        entry.file = sourcesFolder.getChildFile (entry.path);
        // A line without a space has an empty path and fails here, and so does a path such as
        // "../x" that leaves the folder.
        if (entry.path.isEmpty() || ! entry.file.isAChildOf (sourcesFolder))
            return faultIn (manifest, i + 1,
                            "expected \"collections FILE\", \"family FILE\" or \"draft FILE\" inside the sources folder");
        if (entry.kind != "collections" && entry.kind != "family" && entry.kind != "draft")
            return faultIn (manifest, i + 1, "unknown kind \"" + entry.kind + "\"");
        if (entry.kind == "collections" && familySeen)
            return faultIn (manifest, i + 1, "collections come before the first family");
        // Drafts count as families for this order.
        familySeen = familySeen || entry.kind != "collections";
        entries.push_back (entry);
    }
    return juce::Result::ok();
}
} // namespace

// Checks run in this order: pages, then manifest entries, then unused templates, then the head's
// content. libraryText is set only when all of them pass.
juce::Result LibraryBuilder::build (PluginModel& model, const juce::File& sourcesFolder, juce::String& libraryText)
{
    std::vector<ManifestEntry> manifest;
    if (auto result = readManifest (sourcesFolder, manifest); result.failed())
        return result;

    juce::String out;
    out << "// Corvalis patch library.\n"
        << "// Generated by \"patchlib build\" from the sources in resources/patches: edit those, not this text.\n"
        << "//\n"
        << "// Page templates: each DEFINE gives a template's page data as container text (\"patchlib page-decode\"\n"
        << "// shows it as a description).\n";

    // Page templates, sorted by name.
    auto pageFiles = sourcesFolder.getChildFile ("pages").findChildFiles (juce::File::findFiles, false, "*.page");
    // Sorting by file name puts the DEFINE lines in the same order whatever order the file system
    // lists them in.
    std::sort (pageFiles.begin(), pageFiles.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFileName().compare (b.getFileName()) < 0; });
    std::set<juce::String> templates;
    for (const auto& file : pageFiles)
    {
        const auto name = file.getFileNameWithoutExtension();
        if (! isTemplateName (name))
            return juce::Result::fail (file.getFileName() + ": a template name is lower-case letters and digits joined by \"-\"");
        juce::String container;
        if (auto result = PageDescription::encode (model, file.loadFileAsString(), container); result.failed())
            return juce::Result::fail (file.getFileName() + ": " + result.getErrorMessage());
        out << "DEFINE {" << name << "}: " << container << "\n";
        templates.insert (name);
    }

    // Collections and families in the order of the manifest; drafts are checked, not included.
    Collections collections;
    std::set<juce::String> used;
    juce::String families, drafts;
    for (const auto& entry : manifest)
    {
        // Collections go into the head (out) and families into families; drafts go into a text
        // that is then dropped. Drafts therefore get every family check but reach no output, and a
        // template used only in a draft still counts as used.
        const auto result = entry.kind == "collections" ? appendCollections (entry.file, entry.path, collections, out)
                            : entry.kind == "family"    ? appendFamily (entry.file, entry.path, templates, used, families)
                                                        : appendFamily (entry.file, entry.path, templates, used, drafts);
        if (result.failed())
            return result;
    }
    // Every page file under pages/ must be referenced by some family or draft.
    for (const auto& name : templates)
        if (used.count (name) == 0)
            return juce::Result::fail ("pages/" + name + ".page: no family uses the template");

    // Everything above the first "---" is one text without a page, which makes no patch.
    if (out.containsIgnoreCase ("page 1:"))
        return juce::Result::fail ("the library head must not contain \"page 1:\"");
    // This separator closes the head; each family brings its own closing separators.
    out << "---\n" << families;

    libraryText = out;
    return juce::Result::ok();
}

juce::Result LibraryBuilder::readCollections (const juce::File& sourcesFolder, Collections& collections)
{
    std::vector<ManifestEntry> manifest;
    if (auto result = readManifest (sourcesFolder, manifest); result.failed())
        return result;
    // Only the collections are wanted, so the text appendCollections writes is thrown away;
    // families and drafts are not read, and their faults do not show here.
    juce::String ignored;
    for (const auto& entry : manifest)
        if (entry.kind == "collections")
            if (auto result = appendCollections (entry.file, entry.path, collections, ignored); result.failed())
                return result;
    return juce::Result::ok();
}

juce::Result LibraryBuilder::buildBuiltInPages (PluginModel& model, const juce::File& sourcesFolder, BuiltInPages& pages)
{
    // Only the top level of builtin/ is searched, and these files are not sorted.
    for (const auto& file : sourcesFolder.getChildFile ("builtin").findChildFiles (juce::File::findFiles, false, "*.page"))
    {
        const auto name = file.getFileNameWithoutExtension();
        // Only lower-case letters are allowed here, with no digits or hyphens, which is stricter
        // than a template name.
        if (! name.containsOnly ("abcdefghijklmnopqrstuvwxyz"))
            return juce::Result::fail ("builtin/" + file.getFileName() + ": a built-in page name is lower-case letters");
        juce::String container;
        if (auto result = PageDescription::encode (model, file.loadFileAsString(), container); result.failed())
            return juce::Result::fail ("builtin/" + file.getFileName() + ": " + result.getErrorMessage());
        // Each container is stored with a trailing newline added.
        pages[name] = container + "\n";
    }
    return juce::Result::ok();
}

juce::String LibraryBuilder::builtInPageFileName (const juce::String& name)
{
    // The name followed by a fixed suffix ending in ".txt".
    return name + "PageCorvalis.txt";
}

// Returns 0 for equal texts, otherwise the 1-based number of the first differing line, where a
// line missing from the shorter text counts as different: "a\nb" against "a\nc" gives 2, and "a"
// against "a\nb" gives 2.
int LibraryBuilder::firstDifferentLine (const juce::String& a, const juce::String& b)
{
    if (a == b)
        return 0;
    const auto linesA = juce::StringArray::fromLines (a), linesB = juce::StringArray::fromLines (b);
    for (int i = 0; i < juce::jmax (linesA.size(), linesB.size()); ++i)
        if (i >= linesA.size() || i >= linesB.size() || linesA[i] != linesB[i])
            return i + 1;
    // fromLines splits "\r\n" and "\n" alike, so "a\nb" against "a\r\nb" reaches here and gives 3.
    return juce::jmax (linesA.size(), linesB.size()) + 1; // the texts differ in their line ends only
}
