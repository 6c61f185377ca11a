#pragma once

#include "subprojects/SubProjectParameter.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class PageModel;
class SubProjectHost;

/** Enables the generate button while the string parameter's value passes the test. */
struct SubProjectCondition
{
    SubProjectParameterString* parameter = nullptr;
    juce::String type;
    juce::String operation;
    juce::String compared;
};

/**
    The base of a parameterised generator engine that writes into the instance's current page.

    It keeps per page (0 … 11) a random seed and the checksum of the parameters at the last
    generation, and decides when the engine regenerates: the first time a page is shown (the page's
    subProjectGeneratedDataBefore flag) and after parameter changes that leave the current page's
    checksum different from the stored one. Changes are debounced: every parameter message
    restarts a timer (2 ms after a string parameter, numericChangeDelayMs after a number), and one
    check runs when it fires, sending "thereAreChangedParametersThatDidntTriggerANewGenerateYet" or
    "noChangedParameters". The editor component regenerates on the first.

    The engine's state for one page is stored as the element "subProject" (createXml, setFromXml).

    Engines construct their parameters as members (their order is the checksum's and the stored
    element's), implement getName and generate (ending with storeChecksumAfterGenerate), and call
    deleteComponent first in their destructors. The editor component comes from the view layer
    (setComponent, addParameterComponents); without one, parameter changes start no check.

    Message thread only.
*/
class SubProject : public juce::ActionBroadcaster, private juce::Timer
{
public:
    static constexpr int numPages = SubProjectParameter::numPages;
    static constexpr int defaultSeed = 42;
    static constexpr const char* frameworkVersion = "1.0.0";
    static constexpr const char* foreignProductText = "The file was saved by a different product.";
    static constexpr const char* newerVersionText =
        "The file was saved with a newer version. Please do an update to be able to load the file.";
    static constexpr const char* changedMessage = "thereAreChangedParametersThatDidntTriggerANewGenerateYet";
    static constexpr const char* unchangedMessage = "noChangedParameters";

    explicit SubProject (SubProjectHost& host);
    ~SubProject() override;

    //==============================================================================
    // The engine contract
    virtual void firstStart() {}
    virtual juce::String getName() const = 0;
    virtual void generate() = 0;
    virtual void beforePageFileLoad() {}
    virtual void afterXmlRead() {}
    virtual void beforeGenerateButtonUpdate() {}
    /** Parameter widgets and labels to their bounds; the page view along the bottom. */
    virtual void layOutComponents();

    //==============================================================================
    /** Shows the page (0 … 11); force repeats it for the current page. Generates when the
        instance's current page has not been written by a sub-project before. */
    void setPage (int page, bool force);
    int getCurrentPageIndex() const noexcept { return currentPage; }
    void refreshPageView();
    /** A new seed from the clock for the current page. */
    void newRandomSeed();
    int getRandomSeed() const noexcept { return randomSeed; }
    /** The page's seed; 0 beyond the stored pages. */
    int getPageSeed (int page) const;
    /** The page's stored checksum; empty beyond the stored pages. */
    juce::String getStoredChecksum (int page) const;

    /** Called by the parameters for every message they receive. */
    void parameterChanged (SubProjectParameter& parameter);
    /** 32 lower-case hex digits: MD5 of the parameters' checksum texts (page -1: current). */
    juce::String computeChecksum (int page = -1) const;
    /** The text computeChecksum digests. */
    juce::String getChecksumSource (int page = -1) const;
    void storeChecksumAfterGenerate();

    void addCondition (SubProjectParameterString& parameter, const juce::String& operation, const juce::String& compared);
    void updateGenerateButton();
    /** Whether the conditions enable the generate button now. */
    bool areConditionsMet() const;

    //==============================================================================
    /** Takes the editor component (kept until deleteComponent or the destructor) and, when the
        engine wants one, adds the page view the host makes. */
    void setComponent (std::unique_ptr<juce::Component> component);
    juce::Component* getComponent() const noexcept { return component.get(); }
    /** Gives every parameter a view made by the factory and adds its widget (and placed label)
        to the editor component. Nothing without an editor component. */
    using ViewFactory = std::function<std::unique_ptr<SubProjectParameterView> (SubProjectParameter&)>;
    void addParameterComponents (const ViewFactory& makeView);
    void deleteComponent();
    void setGenerateButton (juce::Component* button) noexcept { generateButton = button; }
    juce::Component* getGenerateButton() const noexcept { return generateButton; }
    juce::Component* getPageView() const noexcept { return pageView.get(); }
    void putLabelsBelow();

    int getWidth() const noexcept { return editorWidth < 0 ? 1100 : editorWidth; }
    int getHeight() const noexcept { return editorHeight < 0 ? 660 : editorHeight; }
    bool wantsPageView() const noexcept { return pageViewShowRaster != 0 || pageViewWanted != 0 || pageViewShowSwing != 0; }
    int getPageViewShowRaster() const noexcept { return pageViewShowRaster; }
    int getPageViewShowSwing() const noexcept { return pageViewShowSwing; }
    int getScaleChooserMode() const noexcept { return scaleChooserMode; }
    int getEngineTickMode() const noexcept { return engineTickMode; }
    int getNumericChangeDelayMs() const noexcept { return numericChangeDelayMs; }

    //==============================================================================
    /** The element "subProject" for the page (-1: current). */
    std::unique_ptr<juce::XmlElement> createXml (int page = -1) const;
    /** Reads the element into the page (-1: current). A foreign element, a newer version or a page
        outside 0 … 11 is refused before anything changes: false, with the reason in
        getLastErrorText. Values are clamped to their parameters' ranges and options. */
    bool setFromXml (const juce::XmlElement& element, int page = -1);
    const juce::String& getLastErrorText() const noexcept { return lastErrorText; }
    /** "a.b.c" → "a.b"; fewer than two parts are returned as they are. */
    static juce::String majorMinorVersion (const juce::String& version);

    const juce::Array<SubProjectParameter*>& getParameters() const noexcept { return parameters; }
    SubProjectParameter* findParameter (const juce::String& name) const;
    SubProjectHost& getHost() const noexcept { return host; }

    /** Called by the parameters' constructors. */
    void addParameter (SubProjectParameter& parameter) { parameters.add (&parameter); }

protected:
    void timerCallback() override;
    /** The parameters' page indices and widgets follow the page. */
    void setParameterPages (int page);

    juce::Component* generateButton = nullptr;
    int numericChangeDelayMs = 400;
    int randomSeed = defaultSeed;
    std::array<int, numPages> pageSeeds;
    std::array<juce::String, numPages> parameterChecksums;
    int editorWidth = -1;
    int editorHeight = -1;
    int pageViewShowRaster = 0;
    int pageViewWanted = 0;
    int pageViewShowSwing = 0;
    int scaleChooserMode = 0;
    int currentPage = 0;
    int engineTickMode = 0;

private:
    std::unique_ptr<juce::Component> component;
    std::unique_ptr<juce::Component> pageView;
    juce::Array<SubProjectParameter*> parameters;
    juce::String lastErrorText;
    juce::Array<SubProjectCondition> conditions;
    SubProjectHost& host;

    JUCE_DECLARE_NON_COPYABLE (SubProject)
};
