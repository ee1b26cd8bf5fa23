#pragma once

// The user-interface image component is host::UIImage: the name host::Image
// already belongs to the pixel buffer in host/graphics/Image.h.
#include "host/ui/UIImage.h"
