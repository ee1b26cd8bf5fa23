#pragma once

#include <string>

#include "host/app/Screen.h"
#include "host/graphics/Image.h"
#include "host/graphics/RenderPipeline.h"
#include "host/graphics/RenderTexture.h"
#include "host/scene/SceneObject.h"
#include "host/ui/Canvas.h"
#include "host/ui/UIImage.h"
#include "support/EngineFixture.h"

namespace resident::host::test {

// An engine whose screen (what the UI lays out on and what the pipeline draws
// into) has one size, with helpers that build rectangles the way templates do.
class UiFixture : public EngineFixture {
protected:
    void SetScreen(int width, int height) {
        Screen::SetResolution(width, height);
        engine().Service<RenderPipeline>().SetScreenSize(width, height);
    }

    static Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0) {
        SceneObject* o = SceneObject::CreateUI(name);
        Canvas* c = o->AddComponent<Canvas>();
        c->sortingOrder = sortingOrder;
        return c;
    }

    // A rectangle under `parent` by anchors, pivot, position and size.
    static SceneObject* MakeRect(Transform& parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
                                 Vec2 anchoredPosition, Vec2 sizeDelta, Vec2 pivot = {0.5f, 0.5f}) {
        SceneObject* o = SceneObject::CreateUI(name, &parent);
        RectTransform* rt = o->rectTransform();
        rt->setAnchorMin(anchorMin);
        rt->setAnchorMax(anchorMax);
        rt->setPivot(pivot);
        rt->setSizeDelta(sizeDelta);
        rt->setAnchoredPosition(anchoredPosition);
        return o;
    }

    // A centred box of `size` at `position` from the parent's centre.
    static SceneObject* MakeBox(Transform& parent, const std::string& name, Vec2 position, Vec2 size) {
        return MakeRect(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    }

    static UIImage* AddImage(SceneObject* o, Color color) {
        UIImage* image = o->AddComponent<UIImage>();
        image->color = color;
        return image;
    }

    Image RenderScreen() {
        Step();
        return engine().Service<RenderPipeline>().screen().ReadPixels();
    }
};

inline bool Near(const std::uint8_t* p, int r, int g, int b, int tolerance = 8) {
    auto close = [tolerance](int a, int e) { return a >= e - tolerance && a <= e + tolerance; };
    return close(p[0], r) && close(p[1], g) && close(p[2], b);
}

}  // namespace resident::host::test
