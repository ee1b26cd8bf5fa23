#pragma once

#include "host/object/TypeRegistry.h"
#include "host/ui/Graphic.h"
#include "host/ui/ScrollRect.h"
#include "host/ui/Selectable.h"

namespace resident::host {

// Registers the user-interface components with the type registry under the
// names templates use ("Canvas", "CanvasScaler", "Image", "RawImage", "Text",
// "Button", "Slider", "InputField", "ScrollRect", "GridLayoutGroup",
// "ContentSizeFitter", "RectMask2D") and their fields. Runs when the library
// loads; calling it again does nothing.
void RegisterUiTypes();

// The fields of the base components, for a type derived from one that registers itself:
//   AddScrollRectFields(TypeRegistry::Register<MyScrollRect>("MyScrollRect"));
template <class T>
TypeBuilder<T>& AddGraphicFields(TypeBuilder<T>& b) {
    return b.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}
template <class T>
TypeBuilder<T>& AddGraphicFields(TypeBuilder<T>&& b) {
    return AddGraphicFields(b);
}

template <class T>
TypeBuilder<T>& AddSelectableFields(TypeBuilder<T>& b) {
    return b.Field("interactable", &Selectable::interactable)
        .Field("transition", &Selectable::transition)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field(
            "normalColor", [](const T& s) { return s.colors.normalColor; },
            [](T& s, Color c) { s.colors.normalColor = c; })
        .Field(
            "highlightedColor", [](const T& s) { return s.colors.highlightedColor; },
            [](T& s, Color c) { s.colors.highlightedColor = c; })
        .Field(
            "pressedColor", [](const T& s) { return s.colors.pressedColor; },
            [](T& s, Color c) { s.colors.pressedColor = c; })
        .Field(
            "selectedColor", [](const T& s) { return s.colors.selectedColor; },
            [](T& s, Color c) { s.colors.selectedColor = c; })
        .Field(
            "disabledColor", [](const T& s) { return s.colors.disabledColor; },
            [](T& s, Color c) { s.colors.disabledColor = c; })
        .Field(
            "colorMultiplier", [](const T& s) { return s.colors.colorMultiplier; },
            [](T& s, float m) { s.colors.colorMultiplier = m; });
}
template <class T>
TypeBuilder<T>& AddSelectableFields(TypeBuilder<T>&& b) {
    return AddSelectableFields(b);
}

template <class T>
TypeBuilder<T>& AddScrollRectFields(TypeBuilder<T>& b) {
    return b.Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("movementType", &ScrollRect::movementType)
        .Field("elasticity", &ScrollRect::elasticity)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("scrollSensitivity", &ScrollRect::scrollSensitivity);
}
template <class T>
TypeBuilder<T>& AddScrollRectFields(TypeBuilder<T>&& b) {
    return AddScrollRectFields(b);
}

}  // namespace resident::host
