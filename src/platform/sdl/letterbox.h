#pragma once
// Moved to the engine layer: the draw list culls against it.
#include "platform/letterbox.h"
