#pragma once
// Moved to the engine layer: the draw list places items with it.
#include "platform/affine.h"
