#pragma once

#include "storage/NewPresetsListing.h"
#include "ui/LabelComponent.h"
#include "ui/RasterSliderLookAndFeel.h"
#include "ui/ScaleChooserComponent.h"
#include "ui/sequencer/ComboBoxWithArrows.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PageModel;
class PluginModel;
class UserDialogs;

/**
    The control strip of one page: swing, swing grid and octave, the scale, the page clipboard and
    file menu, the settings menu (themes) and the menu of new presets; with the preset list on, also
    the list of presets with folder navigation.

    Menus are asynchronous; their answers check that the header still shows the page they were
    opened for.
*/
class PageBorderComponent : public juce::Component, public juce::ActionListener
{
public:
    PageBorderComponent (PageModel& page, PluginModel& model, bool showPresetList);
    ~PageBorderComponent() override;

    /** Shows another page (the sliders and buttons are read again). */
    void setPageModel (PageModel& newPage);
    PageModel& getPageModel() const noexcept { return *page; }
    void updateFromModel();
    /** Takes the installed sub-project's tonic mode and slider choices into the layout (a header
        built while the engine was being made could not ask it yet). */
    void followSubProject();

    /** Refills the preset list for a sub-folder of the presets folder ("" the top level); only when
        the folder differs from the current one or force is set. */
    void fillPresetList (const juce::String& folder, bool force);
    /** The preset list's change: enters a folder or loads the chosen preset into the page. */
    void loadSelectedPreset();
    const juce::String& getCurrentFolder() const noexcept { return currentFolder; }
    ComboBoxWithArrows& getPresetList() noexcept { return presetList; }

    // The controls' actions.
    void setSwingType (int type);
    void setSwingFromSlider (double value);
    void setOctaveFromSlider (double value);
    /** The clipboard menu's items: 1 copy to clipboard, 2 paste from clipboard, 3 copy page,
        4 paste page, 5 load page, 6 save page, 7 import package. */
    void runClipboardItem (int item);
    /** The text "Copy to clipboard" puts on the clipboard (a page block "Paste from clipboard" reads). */
    juce::String pageClipboardText() const;
    void showClipboardMenu();
    void showSettingsMenu();
    /** Lists the new presets afresh, off the message thread, and shows them as a menu once listed. */
    void showNewPresetsMenu();

    juce::Slider& getSwingSlider() noexcept { return swingSlider; }
    juce::Slider& getOctaveSlider() noexcept { return octaveSlider; }
    juce::TextButton& getNewButton() noexcept { return newButton; }
    juce::TextButton& getSwingTypeButton (int type) noexcept { return type == 16 ? sixteenthButton : eighthButton; }
    juce::DrawableButton& getClipboardButton() noexcept { return clipboardButton; }
    juce::DrawableButton& getSettingsButton() noexcept { return settingsButton; }

    void actionListenerCallback (const juce::String&) override {}
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void loadPresetFile (const juce::File& file, const juce::String& presetName, bool rename);
    void showNewPresetsMenu (const juce::Array<juce::File>& files);
    /** The instance's boxes, menus and clipboard (the load/save service's; null shows nothing). */
    UserDialogs* dialogs() const;
    void rebuildScaleChooser();

    PageModel* page;
    PluginModel& pluginModel;
    ComboBoxWithArrows presetList;
    juce::String currentFolder = "_init_";
    RasterSliderLookAndFeel octaveLook;
    juce::Slider octaveSlider, swingSlider;
    juce::TextButton eighthButton{ "8" }, sixteenthButton{ "16" };
    std::unique_ptr<ScaleChooserComponent> scaleChooser;
    juce::Label requiredLabel{ {}, "(required)" };
    juce::TextButton newButton{ "New.." };
    juce::DrawableButton settingsButton{ "settingsButton", juce::DrawableButton::ImageOnButtonBackground };
    juce::DrawableButton clipboardButton{ "clipboardButton", juce::DrawableButton::ImageOnButtonBackground };
    LabelComponent octaveLabel{ "Octave", false }, swingLabel{ "Swing", false }, tonicLabel{ "Tonic", false };
    bool showTonic = false;
    int scaleChooserMode = 0;
    NewPresetsListing newPresetsListing;

    JUCE_DECLARE_NON_COPYABLE (PageBorderComponent)
};
