// Tags and preview sounds from patch names, the tag filter and the search text.

#include "base/UserFolders.h"
#include "generation/GeneratorHost.h"
#include "generation/GeneratorModel.h"

#include <set>

namespace
{
// Ten colours handed to tags in the order the tags are first met across the patches; the eleventh
// new tag wraps back to the first colour.
const std::array<juce::uint32, 10> tagPalette{ 0xFFE9325F, 0xFFF58231, 0xFFFFE119, 0xFFBFEF45, 0xFF3CB44B,
                                               0xFF42D4F4, 0xFF4363D8, 0xFF911EB4, 0xFFF032E6, 0xFFA9A9A9 };

/** The pieces of a rule text separated by ";", line breaks removed. */
juce::StringArray rulePieces (const juce::String& text)
{
    juce::StringArray pieces;
    // Each piece may be empty (";;") or span lines; callers skip pieces lacking their separator.
    for (auto piece : juce::StringArray::fromTokens (text, ";", {}))
        pieces.add (piece.removeCharacters ("\r\n"));
    return pieces;
}

/** Whole members of a cluster's member text (", a, b"). */
juce::StringArray clusterMembers (const juce::String& memberText)
{
    // ", a, b" tokenises to "", "a", "b"; trimming and dropping empties leaves a and b, so
    // membership compares whole tags.
    auto members = juce::StringArray::fromTokens (memberText, ",", {});
    members.trim();
    members.removeEmptyStrings();
    return members;
}
} // namespace

// Rebuilds the tag state from the host's variables: name rules add tags, then clusters, colours,
// the sorted tag list and availableTags are derived afresh from the patches' current tags,
// availableTags holding every tag until the next filterPatches.
void GeneratorModel::applyAutomaticTagsFromNames()
{
    // Tag rules in the iteration order of a 101-slot hash map of the tag names.
    juce::HashMap<juce::String, juce::StringArray> rules (101);
    const auto tagRules = host.getStringVariable ("automaticTagsFromNames", {});
    if (tagRules.isNotEmpty())
        for (const auto& piece : rulePieces (tagRules))
        {
            if (! piece.contains ("="))
                continue;
            // "bass=sub, low," tokenises after "=" to "sub", "low" and "", the last dropped below.
            auto keywords = juce::StringArray::fromTokens (piece.fromFirstOccurrenceOf ("=", false, false), ",", {});
            keywords.trim();
            // A comma list drops a trailing empty item; an empty keyword would match every name.
            if (keywords.size() > 1 && keywords[keywords.size() - 1].isEmpty())
                keywords.remove (keywords.size() - 1);
            // The tag is the trimmed text before the first "="; a later piece naming the same tag
            // replaces the earlier keywords instead of adding to them.
            rules.set (piece.upToFirstOccurrenceOf ("=", false, false).trim(), keywords);
        }

    for (auto* patch : patches)
    {
        // Patches with locked tags are left as they are.
        if (! patch->areTagsEditable())
            continue;
        for (juce::HashMap<juce::String, juce::StringArray>::Iterator rule (rules); rule.next();)
            for (const auto& keyword : rule.getValue())
                if (patch->getName().containsIgnoreCase (keyword))
                {
                    // One matching keyword is enough for a rule; addTag ignores a tag the patch
                    // already has.
                    patch->addTag (rule.getKey());
                    break;
                }
    }

    // Clusters come from "name: a, b" pieces. Each member list is stored behind a leading ", ",
    // which clusterMembers drops, and the general cluster below is extended by appending "tag, ".
    tagClusters.clear();
    const auto clusterText = host.getStringVariable ("tagClusters", {});
    if (clusterText.isNotEmpty())
        for (const auto& piece : rulePieces (clusterText))
            if (piece.contains (":"))
                tagClusters.set (piece.upToFirstOccurrenceOf (":", false, false).trim(),
                                 ", " + piece.fromFirstOccurrenceOf (":", false, false).trim());

    const auto generalName = host.getStringVariable ("generalTagName", "General");
    tagColours.clear();
    tagTextColours.clear();
    allTags.clear();
    int paletteIndex = 0;
    for (auto* patch : patches)
        for (const auto& tag : patch->getTags())
        {
            // A tag seen on an earlier patch keeps its first colour and is added to allTags and to
            // a cluster only once.
            if (tagColours.contains (tag))
                continue;
            const juce::Colour colour (tagPalette[(size_t)paletteIndex]);
            paletteIndex = (paletteIndex + 1) % (int)tagPalette.size();
            tagColours.set (tag, colour);
            // Dark text on colours brighter than 0.8, white text otherwise.
            tagTextColours.set (tag, colour.getBrightness() > 0.8f ? juce::Colour (0xFF141414) : juce::Colours::white);
            allTags.add (tag);

            // Clusters list whole tags: "bass" is no member of ", sub bass".
            const auto cluster = getClusterOfTag (tag);
            // A tag that no cluster lists, or that the general cluster lists, is appended to the
            // cluster named by generalTagName (default "General").
            if (cluster.isEmpty() || cluster == generalName)
                tagClusters.set (generalName, tagClusters[generalName] + tag + ", ");
        }

    // A case-sensitive sort; filterPatches later narrows availableTags to the tags of the patches
    // that pass.
    allTags.sort (false);
    availableTags = allTags;

    // With the variable at 1, every patch's sorted tags are written to tagsForName.txt in the data
    // folder, replacing its contents.
    if (host.getIntVariable ("generateTagsAndWriteThemToFile", 0) == 1)
    {
        juce::String report ("// ------ start of Tags for name -------\n");
        for (auto* patch : patches)
        {
            auto sorted = patch->getTags();
            sorted.sort (false);
            report << "Tags for name: " << patch->getName() << " = " << sorted.joinIntoString (", ") << "\n";
        }
        report << "// ------ end of Tags for name -------\n\n";
        getDataFolder().getChildFile ("tagsForName.txt").replaceWithText (report, false, false, "\n");
    }
}

// Rules read "kw1+kw2=sound". For each patch, the first rule in written order whose keywords all
// occur in the name, ignoring case, sets its sound; a rule with no keywords matches every name. An
// empty variable leaves every sound as it was.
void GeneratorModel::applyAutomaticSoundsFromNames()
{
    const auto text = host.getStringVariable ("automaticSoundsFromNames", {});
    if (text.isEmpty())
        return;

    struct SoundRule
    {
        juce::StringArray keywords;
        juce::String sound;
    };
    std::vector<SoundRule> rules;
    for (const auto& piece : rulePieces (text))
    {
        if (! piece.contains ("="))
            continue;
        auto keywords = juce::StringArray::fromTokens (piece.upToFirstOccurrenceOf ("=", false, false), "+", {});
        keywords.trim();
        keywords.removeEmptyStrings();
        rules.push_back ({ keywords, piece.fromFirstOccurrenceOf ("=", false, false).trim() });
    }

    for (auto* patch : patches)
        for (const auto& rule : rules)
        {
            bool all = true;
            for (const auto& keyword : rule.keywords)
                all = all && patch->getName().containsIgnoreCase (keyword);
            if (all)
            {
                patch->setSoundName (rule.sound);
                break;
            }
        }
}

juce::Colour GeneratorModel::getTagColour (const juce::String& tag) const
{
    // A tag not coloured by applyAutomaticTagsFromNames gets a fixed fallback colour here and
    // white text below.
    return tagColours.contains (tag) ? tagColours[tag] : juce::Colour (0xFF7FFFD4);
}

juce::Colour GeneratorModel::getTagTextColour (const juce::String& tag) const
{
    return tagTextColours.contains (tag) ? tagTextColours[tag] : juce::Colour (0xFFFFFFFF);
}

//==============================================================================
juce::String GeneratorModel::getClusterOfTag (const juce::String& tag) const
{
    // The first key, in the hash map's order, whose members include the tag as a whole item; empty
    // when no cluster lists it.
    for (const auto& key : tagClusters.getAllKeys())
        if (clusterListsTag (key, tag))
            return key;
    return {};
}

bool GeneratorModel::clusterListsTag (const juce::String& cluster, const juce::String& tag) const
{
    // A cluster not in the map yields an empty member list.
    return clusterMembers (tagClusters[cluster]).contains (tag);
}

// A patch passes when its name contains the search text, ignoring case (an empty text passes all),
// and it carries every selected tag of every cluster, so selections combine with AND within and
// across clusters. availableTags becomes the union of the passing patches' tags.
void GeneratorModel::filterPatches()
{
    availableTags.clear();
    for (auto* patch : patches)
    {
        const auto tags = patch->getTags();
        bool passes = searchString.isEmpty() || patch->getName().containsIgnoreCase (searchString);
        for (juce::HashMap<juce::String, juce::StringArray>::Iterator cluster (selectedTagsByCluster); passes && cluster.next();)
            for (const auto& tag : cluster.getValue())
                passes = passes && tags.contains (tag);
        if (passes)
            for (const auto& tag : tags)
                availableTags.addIfNotAlreadyThere (tag);
        patch->setAvailable (passes);
    }
    sendActionMessageIfListening ("gmFilterPatches");
}

void GeneratorModel::setSearchString (const juce::String& text)
{
    // An unchanged text neither refilters nor notifies.
    if (text == searchString)
        return;
    searchString = text;
    filterPatches();
    sendActionMessageIfListening ("gmSetSearchString");
}

void GeneratorModel::setSelectedTags (const juce::StringArray& tags, bool selected)
{
    bool changed = false;
    if (selected)
    {
        // One look-up per tag: the selection and the clusters' members in sets, the cluster lists
        // extended once at the end (each copy of a list would cost its length).
        std::set<juce::String> known (selectedTags.begin(), selectedTags.end());
        std::map<juce::String, juce::String> clusterOfMember;
        for (const auto& key : tagClusters.getAllKeys())
            for (const auto& member : clusterMembers (tagClusters[key]))
                clusterOfMember.emplace (member, key); // the first cluster naming it
        std::map<juce::String, juce::StringArray> added;

        for (const auto& tag : tags)
        {
            // Selection stops at maxSelectedTags; later tags in the list are dropped without
            // notice.
            if (selectedTags.size() >= maxSelectedTags)
                break;
            // Empty tags and duplicates, whether already selected or repeated in the list, are
            // skipped by the set's insert result.
            if (tag.isEmpty() || ! known.insert (tag).second)
                continue;
            selectedTags.add (tag);
            const auto cluster = clusterOfMember.find (tag);
            // Tags no cluster lists are grouped under the empty key.
            added[cluster != clusterOfMember.end() ? cluster->second : juce::String()].add (tag);
            changed = true;
        }
        for (const auto& [cluster, list] : added)
        {
            // A cluster not yet present yields an empty list, so its first tag creates the entry.
            auto all = selectedTagsByCluster[cluster];
            all.addArray (list);
            selectedTagsByCluster.set (cluster, all);
        }
    }
    else
    {
        // Each removed tag leaves the first cluster list holding it, and a list left empty leaves
        // the map; the loop breaks at once because the map was just changed under its iterator.
        for (const auto& tag : tags)
        {
            if (tag.isEmpty() || ! selectedTags.contains (tag, true))
                continue;
            selectedTags.removeString (tag, true);
            for (juce::HashMap<juce::String, juce::StringArray>::Iterator it (selectedTagsByCluster); it.next();)
            {
                auto list = it.getValue();
                if (! list.contains (tag, true))
                    continue;
                list.removeString (tag, true);
                const auto key = it.getKey();
                if (list.isEmpty())
                    selectedTagsByCluster.remove (key);
                else
                    selectedTagsByCluster.set (key, list);
                break;
            }
            changed = true;
        }
    }
    // When no tag was added or removed, nothing is refiltered or sent.
    if (! changed)
        return;
    filterPatches();
    sendActionMessageIfListening ("gmSelectTag");
}

void GeneratorModel::toggleSelectedTag (const juce::String& tag, bool selected)
{
    setSelectedTags (juce::StringArray (tag), selected);
}

void GeneratorModel::clearSelectedTags()
{
    // Clearing an empty selection sends no message.
    if (selectedTags.isEmpty())
        return;
    selectedTags.clear();
    selectedTagsByCluster.clear();
    filterPatches();
    sendActionMessageIfListening ("gmClearSelectedTags");
}

bool GeneratorModel::isFilterActive() const
{
    return searchString.isNotEmpty() || ! selectedTags.isEmpty();
}
