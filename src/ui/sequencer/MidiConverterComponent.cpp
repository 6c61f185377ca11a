#include "ui/sequencer/MidiConverterComponent.h"

MidiConverterComponent::MidiConverterComponent (PluginModel&, bool) {}

MidiConverterComponent::~MidiConverterComponent() = default;

void MidiConverterComponent::applyAndClose()
{
    setVisible (false);
}
