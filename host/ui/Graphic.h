#pragma once

#include <vector>

#include "host/math/Color.h"
#include "host/math/Rect.h"
#include "host/math/Vector.h"
#include "host/scene/Component.h"
#include "host/scene/RectTransform.h"

namespace resident::host {

class Canvas;
class Texture;

// One corner of a user-interface triangle, in its graphic's rectangle space.
struct UIVertex {
    Vec3 position;
    Vec2 uv;
    Color32 color;
};

// What a graphic knows of where it is drawn while it builds its mesh.
struct UIMeshContext {
    float pixelsPerUnit = 1;  // screen pixels per unit of the rectangle (the canvas scale)
};

// Anything a canvas draws inside a rectangle: images, raw images, texts. The
// canvas draws its graphics in hierarchy order (later siblings on top); the
// event system hits those with raycastTarget set.
class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;
    // Multiplied into `color` when drawn; selectables tint their target graphic through it.
    Color tint{1, 1, 1, 1};

    RectTransform* rectTransform() const { return sceneObject().rectTransform(); }
    // The nearest canvas on this object or above it, or null.
    Canvas* canvas() const;
    // The texture the mesh samples: plain white unless a graphic says otherwise.
    virtual Texture* mainTexture() const;
    // True when the texture's red channel is coverage to multiply into the colour (glyphs).
    virtual bool alphaTexture() const { return false; }
    // Appends triangles (three vertices each) in the rectangle's local space.
    virtual void PopulateMesh(std::vector<UIVertex>& out, const UIMeshContext& context);
    // Refines the rectangle test for a point in the rectangle's local space.
    virtual bool Raycast(Vec2 localPoint) const;
    // Draw order in the frame last drawn or hit-tested, −1 when it was not drawn.
    int depth() const { return depth_; }

    Color32 drawColor() const;
    static void AddQuad(std::vector<UIVertex>& out, Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, Color32 color);

private:
    friend class UISystem;
    int depth_ = -1;
};

}  // namespace resident::host
