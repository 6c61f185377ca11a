#pragma once

// A lower layer that reaches up: the layer check must refuse this include.
#include "core/PluginModel.h"
