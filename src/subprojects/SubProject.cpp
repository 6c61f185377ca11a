/*
 * Implements the shared engine base. It holds per-page seeds and checksums, a debounce timer that
 * compares the live parameters with the checksum stored at the last generation, the editor
 * component with its optional page view, and the conversion of one page's state to and from XML.
 * setPage, generate and storeChecksumAfterGenerate work as a cycle: setPage loads the page's seed,
 * generate writes the page, and the stored checksum becomes the baseline for later change checks.
 */
#include "subprojects/SubProject.h"

#include "base/TextUtilities.h"
#include "patterns/PageHost.h"
#include "patterns/PageModel.h"
#include "subprojects/SubProjectHost.h"

#include <juce_cryptography/juce_cryptography.h>

SubProject::SubProject (SubProjectHost& hostToUse)
    : host (hostToUse)
{
    // Every page starts at defaultSeed until newRandomSeed or setFromXml replaces it.
    pageSeeds.fill (defaultSeed);
}

SubProject::~SubProject()
{
    // The pending change check is stopped before the components go away.
    stopTimer();
    deleteComponent();
}

void SubProject::deleteComponent()
{
    stopTimer();
    // Non-owning pointer, cleared along with the components so updateGenerateButton finds null
    // rather than a stale widget.
    generateButton = nullptr;
    // The page view is a child of component, so it is released while its parent still exists.
    pageView.reset();
    component.reset();
}

//==============================================================================
void SubProject::layOutComponents()
{
    if (component == nullptr)
        return;
    for (auto* parameter : parameters)
        parameter->setBounds();
    if (pageView != nullptr)
    {
        // The page view is at most 50 px high and sits along the bottom edge; with a height of 660
        // it spans y 610 … 660.
        const int h = juce::jmin (component->getHeight(), 50);
        pageView->setBounds (0, component->getHeight() - h, component->getWidth(), h);
    }
}

void SubProject::setPage (int page, bool force)
{
    // Without force, choosing the page that is already shown reloads no seed and never generates.
    if (! force && page == currentPage)
        return;
    currentPage = page;
    randomSeed = getPageSeed (page);
    setParameterPages (page);

    auto* shown = host.getCurrentPage();
    // Generates only if the page shown has not yet been written by a sub-project. Setting the flag
    // afterwards makes later visits skip this step.
    if (shown != nullptr && ! shown->getSubProjectGeneratedDataBefore())
    {
        generate();
        if (auto* again = host.getCurrentPage())
            again->setSubProjectGeneratedDataBefore (true);
    }
}

void SubProject::setParameterPages (int page)
{
    for (auto* parameter : parameters)
    {
        // Only parameters that are on another page are moved and told about it with
        // "changePageNumber".
        if (parameter->getPageIndex() != page)
        {
            parameter->setPageIndexSilently (page);
            parameter->sendActionMessage ("changePageNumber");
        }
    }
}

void SubProject::refreshPageView()
{
    if (pageView != nullptr)
        host.showCurrentPageIn (*pageView);
    updateGenerateButton();
}

void SubProject::newRandomSeed()
{
    juce::Random random;
    randomSeed = random.nextInt();
    // Outside pages 0 … 11 the new seed lives only in randomSeed and is not saved.
    if (juce::isPositiveAndBelow (currentPage, numPages))
        pageSeeds[(size_t)currentPage] = randomSeed;
}

int SubProject::getPageSeed (int page) const
{
    return juce::isPositiveAndBelow (page, numPages) ? pageSeeds[(size_t)page] : 0;
}

juce::String SubProject::getStoredChecksum (int page) const
{
    return juce::isPositiveAndBelow (page, numPages) ? parameterChecksums[(size_t)page] : juce::String();
}

//==============================================================================
void SubProject::parameterChanged (SubProjectParameter& parameter)
{
    if (component == nullptr)
        return;
    // startTimer restarts a timer that is already running, so a burst of changes gives a single
    // check after the last one. Strings wait 2 ms; numbers wait numericChangeDelayMs, which
    // defaults to 400.
    startTimer (parameter.getType() == "string" ? 2 : numericChangeDelayMs);
}

void SubProject::timerCallback()
{
    stopTimer();
    // An empty stored checksum, whether the page was never generated or the loaded checksum was
    // rejected, never equals an MD5 and so always reports "changed".
    const bool changed = computeChecksum (-1) != getStoredChecksum (currentPage);
    sendActionMessage (changed ? changedMessage : unchangedMessage);
}

juce::String SubProject::getChecksumSource (int page) const
{
    const int target = page < 0 ? currentPage : page;
    juce::String text;
    for (auto* parameter : parameters)
    {
        if (parameter->isExcludedFromChecksum())
            continue;
        // A parameter at its default adds nothing to the text, so adding a new parameter left at
        // its default keeps existing checksums matching.
        if (! parameter->isCountedEvenIfDefault() && parameter->isDefault (target))
            continue;
        text << parameter->getChecksumText (target);
    }
    return text;
}

juce::String SubProject::computeChecksum (int page) const
{
    return juce::MD5 (getChecksumSource (page).toUTF8()).toHexString();
}

void SubProject::storeChecksumAfterGenerate()
{
    if (juce::isPositiveAndBelow (currentPage, numPages))
        parameterChecksums[(size_t)currentPage] = computeChecksum (-1);
    updateGenerateButton();

    auto& pages = host.getPageHost();
    // The change number wraps modulo 998, so 997 is followed by 0.
    if (pages.shouldReportChangeToHost())
        pages.setInternalChangeNumber ((pages.getInternalChangeNumber() + 1) % 998);
}

void SubProject::addCondition (SubProjectParameterString& parameter, const juce::String& operation, const juce::String& compared)
{
    // The type is always "string", which is the only type areConditionsMet evaluates.
    conditions.add ({ &parameter, "string", operation, compared });
}

bool SubProject::areConditionsMet() const
{
    bool result = false;
    for (const auto& condition : conditions)
    {
        if (condition.type != "string" || condition.parameter == nullptr)
            continue;
        const auto value = condition.parameter->getValue (-1);
        // The conditions are combined with OR, so any one that passes enables the button.
        // "contains" tests for a substring, "isNot" for inequality, and other operations are
        // ignored.
        if (condition.operation == "contains")
            result = result || value.contains (condition.compared);
        else if (condition.operation == "isNot")
            result = result || value != condition.compared;
    }
    return result;
}

void SubProject::updateGenerateButton()
{
    // The engine's hook runs before the conditions read the parameter values.
    beforeGenerateButtonUpdate();
    const bool enabled = areConditionsMet();
    if (generateButton != nullptr)
        generateButton->setEnabled (enabled);
}

//==============================================================================
void SubProject::setComponent (std::unique_ptr<juce::Component> newComponent)
{
    // The old page view is dropped before the component is replaced. A new one is made only when
    // the engine wants one and the host returns one.
    pageView.reset();
    component = std::move (newComponent);
    if (component != nullptr && wantsPageView())
    {
        pageView = host.createPageView();
        if (pageView != nullptr)
        {
            pageView->setVisible (true);
            component->addChildComponent (*pageView);
        }
    }
}

void SubProject::addParameterComponents (const ViewFactory& makeView)
{
    if (component == nullptr || parameters.isEmpty() || makeView == nullptr)
        return;
    for (auto* parameter : parameters)
    {
        parameter->setView (makeView (*parameter));
        auto* view = parameter->getView();
        if (view == nullptr)
            continue;
        if (auto* widget = view->getWidget())
        {
            component->addChildComponent (widget);
            // Widgets and labels follow isShown, and a label is added only when its parameter has
            // one.
            widget->setVisible (parameter->isShown());
        }
        if (auto* label = view->getLabel(); label != nullptr && parameter->hasLabel())
        {
            component->addChildComponent (label);
            label->setVisible (parameter->isShown());
        }
    }
}

void SubProject::putLabelsBelow()
{
    for (auto* parameter : parameters)
        parameter->placeLabelBelow();
}

SubProjectParameter* SubProject::findParameter (const juce::String& name) const
{
    for (auto* parameter : parameters)
        if (parameter->getName() == name)
            return parameter;
    return nullptr;
}

//==============================================================================
juce::String SubProject::majorMinorVersion (const juce::String& version)
{
    juce::StringArray parts;
    // "1.0.0" gives "1.0".
    parts.addTokens (version, ".", "\"");
    if (parts.size() < 2)
        return version;
    return parts[0] + "." + parts[1];
}

std::unique_ptr<juce::XmlElement> SubProject::createXml (int page) const
{
    const int target = page < 0 ? currentPage : page;
    auto element = std::make_unique<juce::XmlElement> ("subProject");
    element->setAttribute ("versionCode", majorMinorVersion (frameworkVersion));
    element->setAttribute ("projectName", getName());
    element->setAttribute ("index", target);
    element->setAttribute ("rndSeed", getPageSeed (target));
    element->setAttribute ("parametersChecksum", getStoredChecksum (target));
    for (auto* parameter : parameters)
    {
        const auto type = parameter->getType();
        // Only these four parameter types are written; parameters of any other type are not
        // stored.
        if (type == "double" || type == "int" || type == "string" || type == "stateComponent")
            element->setAttribute (parameter->getName(), parameter->getValueText (target));
    }
    return element;
}

bool SubProject::setFromXml (const juce::XmlElement& element, int page)
{
    const int target = page == -1 ? currentPage : page;

    if (element.getTagName() != "subProject"
        || (element.hasAttribute ("projectName") && element.getStringAttribute ("projectName") != getName()))
    {
        lastErrorText = foreignProductText;
        return false;
    }

    const auto ownVersion = majorMinorVersion (frameworkVersion);
    // A missing versionCode counts as this version. A different version is refused when
    // versionStringParts returns true for it.
    const auto fileVersion = element.getStringAttribute ("versionCode", ownVersion);
    if (fileVersion != ownVersion && versionStringParts (fileVersion, ownVersion))
    {
        lastErrorText = newerVersionText;
        return false;
    }

    // Only the twelve pages have a seed, a checksum and values to take the element.
    if (! juce::isPositiveAndBelow (target, numPages))
    {
        lastErrorText = foreignProductText;
        return false;
    }

    const auto seedText = element.getStringAttribute ("rndSeed").trim();
    // Only signs and digits go to parseLenientInt; any other text, such as "abc", falls back to
    // 42.
    const bool seedIsNumber = seedText.isNotEmpty() && seedText.containsOnly ("-+0123456789");
    pageSeeds[(size_t)target] = seedIsNumber ? parseLenientInt (seedText) : defaultSeed;
    // randomSeed follows the current page even when the element was read into another page.
    randomSeed = getPageSeed (currentPage);

    // A checksum is 32 hex digits; anything else can only mean "changed since".
    const auto checksum = element.getStringAttribute ("parametersChecksum");
    parameterChecksums[(size_t)target] =
        checksum.length() == 32 && checksum.containsOnly ("0123456789abcdef") ? checksum : juce::String();

    // Each parameter receives either its attribute's text or null, so a parameter missing from the
    // element is still reset for that page.
    for (auto* parameter : parameters)
    {
        const auto name = parameter->getName();
        if (element.hasAttribute (name))
        {
            const auto text = element.getStringAttribute (name);
            parameter->setStoredValue (&text, target);
        }
        else
        {
            parameter->setStoredValue (nullptr, target);
        }
    }

    // Notifications are sent only after all values are set, so no listener sees a page that is
    // only half loaded.
    for (auto* parameter : parameters)
        parameter->sendActionMessage ("valueChangeWithoutNewRndGenerate");

    afterXmlRead();
    updateGenerateButton();
    return true;
}
