#include "core/PluginModel.h"

#include "core/SettingsHelper.h"
#include "core/UserFolders.h"
#include "core/VersionManager.h"
#include "generation/GeneratorModel.h"
#include "storage/LoadSave.h"

PluginModel::PluginModel()
{
    // Settings: shared broadcaster, variables, "settings.xml", factory content, write test.
    SettingsHelper::addUser (this);
    parseUiVariables();
    loadSave = std::make_unique<LoadSave> (*this, "Dawnhollow", "1.0");
    createUserFolders();
    loadSave->readSettings();
    devMode = getSettingsFolder().getChildFile ("devMode.txt").exists();
    versionManager = std::make_unique<VersionManager> (getProductFolder(), this);
    if (versionManager->needsFactoryContent())
        versionManager->extractFactoryContentIfNeeded (true);
    checkSettingsFolderWritable();

    // The generator model is the last model built and the first deleted.
    generatorModel = std::make_unique<GeneratorModel> (*this);
}

PluginModel::~PluginModel()
{
    generatorModel.reset();
    loadSave.reset();
    versionManager.reset();
    SettingsHelper::removeUser (this);
}

void PluginModel::actionListenerCallback (const juce::String& message)
{
    if (message == "updateSettingsInAllInstances")
        loadSave->readSettings();
}

// Settings store ------------------------------------------------------------------------------

void PluginModel::parseUiVariables()
{
    uiVariables.parse (VariablesStore::buildUiVariablesText());
}

void PluginModel::broadcastSettingsChange()
{
    SettingsHelper::broadcast ("updateSettingsInAllInstances");
}

void PluginModel::refreshFactoryContentAndPackages()
{
    if (factoryCheckDone)
        return;
    factoryCheckDone = true;
    versionManager->extractFactoryContentIfNeeded (false);
}

juce::String PluginModel::settingsFolderErrorText (const juce::File& settingsFolder)
{
    return juce::String ("Error: It is not possible to write to the settings directory.\n"
                         "This is a severe error that means that the product won't work properly.") +
           "\n\nSettings directory:\n" + settingsFolder.getFullPathName() + "\n\nYou can contact the Brightmoss support here:\n" +
           "https://www.brightmoss.com/support";
}

void PluginModel::checkSettingsFolderWritable()
{
    fatalSettingsErrorText.clear();
    const auto folder = getSettingsFolder();
    const auto marker = folder.getChildFile ("testWrite");
    if (marker.existsAsFile())
        return;

    folder.createDirectory();
    marker.replaceWithText ({}, false, false, "\r\n");
    if (! marker.existsAsFile())
    {
        fatalSettingsError = true;
        fatalSettingsErrorText = settingsFolderErrorText (folder);
    }
}
