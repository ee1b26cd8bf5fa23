#pragma once

#include "host/scene/Component.h"

namespace resident::host {

// Clips the graphics below its object to its rectangle, as drawn and as hit:
// a scroll view's viewport carries one.
class RectMask2D final : public Component {};

}  // namespace resident::host
