// Element "page": the stored form of one page with its 30 patterns, also the whole content of
// a ".pge" file, of the page data in container text and of the page copy buffers.
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "storage/LoadSave.h"
#include "storage/StoredAttributes.h"
#include "subprojects/SubProject.h"

std::unique_ptr<juce::XmlElement> LoadSave::writePageXml (const PageModel& page, int index, bool withPresetName) const
{
    const auto* scale = page.getScaleModel();

    auto element = std::make_unique<juce::XmlElement> ("page");
    element->setAttribute ("versionCode", hasSubProject() ? "1.0.0" : "3.0");
    element->setAttribute ("index", index);
    element->setAttribute ("patternTriggerType", page.getPatternTriggerType());
    element->setAttribute ("arpType", page.getArpType());
    setExactDoubleAttribute (*element, "swing", page.getSwing());
    setExactDoubleAttribute (*element, "speedModificator", page.getSpeedModificator());
    element->setAttribute ("swingType", page.getSwingType());
    element->setAttribute ("inputTransform", page.getInputTransformer()->getText());
    element->setAttribute ("presetName", withPresetName ? page.getPresetName() : juce::String());
    element->setAttribute ("subProjectGeneratedDataBefore", page.getSubProjectGeneratedDataBefore() ? 1 : 0);
    element->setAttribute ("tags", page.getTags());
    element->setAttribute ("octaveShift", page.getOctShift());
    element->setAttribute ("deterministicFactor", page.getDeterministicFactor());
    element->setAttribute ("scaleRootNote", scale->getRootNote());
    element->setAttribute ("scaleNumber", scale->getScaleNumber());
    element->setAttribute ("scaleNoteJumpArray", scale->getNoteJumpsText());

    const auto ids = page.getPatternIds();
    for (int slot = 0; slot < juce::jmin (PageModel::numSlots, ids.size()); ++slot)
        if (auto* pattern = page.getPattern (slot))
            element->addChildElement (writePatternXml (*pattern, slot).release());

    // The sub-project keeps state for the instance's twelve pages only; scratch pages and buffers
    // of other indices carry none.
    if (hasSubProject() && juce::isPositiveAndBelow (page.getIndex(), SubProject::numPages))
        element->addChildElement (subProject->createXml (page.getIndex()).release());

    return element;
}

bool LoadSave::readPageXml (PageModel& page, const juce::XmlElement& element, bool fullSettings, bool withChannel)
{
    if (element.getTagName() != "page")
    {
        setLastError (incompatibleFormatText);
        return false;
    }

    // The page's own "versionCode" is not tested, its patterns' codes are: a page from a newer
    // version is refused as a whole before anything changes, rather than read with the slots of
    // its newer patterns left holding what the page had before.
    // Child names are compared exactly: the framework's name iterator ignores case.
    for (auto* child : element.getChildIterator())
    {
        if (child->getTagName() == "pattern" && child->hasAttribute ("index")
            && page.getPattern (intAttribute (*child, "index")) != nullptr && isNewerPatternVersion (*child))
        {
            setLastError (newerVersionText);
            return false;
        }
    }

    page.reset (fullSettings, withChannel);

    if (element.hasAttribute ("patternTriggerType"))
        page.setPatternTriggerType (intAttribute (element, "patternTriggerType"));
    if (element.hasAttribute ("tags"))
        page.setTags (element.getStringAttribute ("tags"));
    if (element.hasAttribute ("inputTransform"))
        page.getInputTransformer()->setFromText (element.getStringAttribute ("inputTransform"));
    if (element.hasAttribute ("arpType"))
        page.setArpType (intAttribute (element, "arpType"));

    if (fullSettings)
    {
        auto* scale = page.getScaleModel();

        if (auto swing = finiteDoubleAttribute (element, "swing"))
            page.setSwing (*swing);
        if (element.hasAttribute ("swingType"))
            page.setSwingType (intAttribute (element, "swingType"));
        if (auto speed = finiteDoubleAttribute (element, "speedModificator"))
            page.setSpeedModificator (*speed);
        if (element.hasAttribute ("presetName"))
            page.setPresetName (element.getStringAttribute ("presetName"));
        if (element.hasAttribute ("octaveShift"))
            page.setOctShift (intAttribute (element, "octaveShift"));
        if (element.hasAttribute ("deterministicFactor"))
            page.setDeterministicFactor (intAttribute (element, "deterministicFactor"));
        if (element.hasAttribute ("subProjectGeneratedDataBefore"))
            page.setSubProjectGeneratedDataBefore (intAttribute (element, "subProjectGeneratedDataBefore") != 0);
        if (element.hasAttribute ("scaleRootNote"))
            scale->setRootNote (intAttribute (element, "scaleRootNote"));
        if (element.hasAttribute ("scaleNumber"))
            scale->setScaleNumber (intAttribute (element, "scaleNumber"));
        if (element.hasAttribute ("scaleNoteJumpArray"))
            scale->setNoteJumpsFromText (element.getStringAttribute ("scaleNoteJumpArray"));
        scale->updateText();
    }

    for (auto* child : element.getChildIterator())
    {
        if (child->getTagName() != "pattern" || ! child->hasAttribute ("index"))
            continue;
        if (auto* pattern = page.getPattern (intAttribute (*child, "index")))
            readPatternXml (*pattern, *child, false, withChannel);
    }

    // A preset read into a scratch page must not overwrite the state of the page the user sees:
    // only the instance's own pages hand their element to the sub-project.
    bool accepted = true;
    if (hasSubProject() && juce::isPositiveAndBelow (page.getIndex(), SubProject::numPages))
    {
        for (auto* child : element.getChildIterator())
        {
            if (child->getTagName() == "subProject" && ! subProject->setFromXml (*child, page.getIndex()))
            {
                setLastError (subProject->getLastErrorText());
                accepted = false;
            }
        }
    }
    return accepted;
}

void LoadSave::readPageFrom (PageModel& page, const PageModel& source)
{
    page.reset (false, false);

    page.setPatternTriggerType (source.getPatternTriggerType());
    page.setTags (source.getTags());
    page.getInputTransformer()->setFromText (source.getInputTransformer()->getText());
    page.setArpType (source.getArpType());

    // The page reset has just reset every pattern: a second reset changes nothing, and only a
    // page that sends needs its messages.
    const bool resetAgain = ! page.isSilent();
    const auto ids = source.getPatternIds();
    for (int slot = 0; slot < juce::jmin (PageModel::numSlots, ids.size()); ++slot)
        if (const auto* from = source.getPattern (slot))
            if (auto* pattern = page.getPattern (slot))
                readPatternFrom (*pattern, *from, resetAgain);
}

bool LoadSave::loadPageFile (PageModel& page, const juce::File& file, bool fullSettings, bool withChannel)
{
    auto element = parseStoredXmlFile (file);
    if (element == nullptr)
        return false;
    return readPageXml (page, *element, fullSettings, withChannel);
}

juce::String LoadSave::toDocumentText (const juce::XmlElement& element)
{
    return element.toString (juce::XmlElement::TextFormat()); // UTF-8 declaration, CR LF, 60 columns
}
