#pragma once

namespace resident::host {

// Registers the user-interface components with the type registry under the
// names templates use ("Canvas", "CanvasScaler", "Image", "RawImage", "Text",
// "Button", "Slider", "InputField", "ScrollRect", "GridLayoutGroup",
// "ContentSizeFitter", "RectMask2D") and their fields. Runs when the library
// loads; calling it again does nothing.
void RegisterUiTypes();

}  // namespace resident::host
