/*
 * Describes the interface components to the type registry, pairing each field name with a member
 * pointer or with a getter and setter. One public function runs the helpers behind a
 * function-local static, and a namespace constant triggers it during static initialization, so
 * load-time registration and explicit calls share a single pass. Fields inherited from a base
 * component come from the templates in the header, and the helpers add what is specific to a type.
 * Templates refer to the strings, so a C++ member can be renamed freely but its string cannot.
 */
#include "host/ui/UiTypes.h"

#include "host/graphics/Camera.h"
#include "host/object/TypeRegistry.h"
#include "host/ui/Button.h"
#include "host/ui/Canvas.h"
#include "host/ui/CanvasScaler.h"
#include "host/ui/ContentSizeFitter.h"
#include "host/ui/GridLayoutGroup.h"
#include "host/ui/InputField.h"
#include "host/ui/RawImage.h"
#include "host/ui/RectMask2D.h"
#include "host/ui/ScrollRect.h"
#include "host/ui/Slider.h"
#include "host/ui/Text.h"
#include "host/ui/UIImage.h"

namespace resident::host {
namespace {

// Canvas and CanvasScaler both have a referencePixelsPerUnit field; the entries belong to separate
// types and do not collide.
void RegisterCanvases() {
    TypeRegistry::Register<Canvas>("Canvas")
        .Field("renderMode", &Canvas::renderMode)
        .Field("worldCamera", &Canvas::worldCamera)
        .Field("planeDistance", &Canvas::planeDistance)
        .Field("overrideSorting", &Canvas::overrideSorting)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("sortingLayerID", &Canvas::sortingLayerID)
        .Field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit);
    TypeRegistry::Register<CanvasScaler>("CanvasScaler")
        .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit);
    // Registered without fields: a template can name the component but has no values to set on it.
    TypeRegistry::Register<RectMask2D>("RectMask2D");
}

void RegisterGraphics() {
    // The registered name is "Image" although the class is UIImage; templates depend on the string
    // alone.
    auto image = TypeRegistry::Register<UIImage>("Image");
    // The sprite file and border are reached through accessors instead of member pointers, so a
    // value from a template takes the same path as a setter call in code.
    AddGraphicFields(image)
        .Field(
            "spriteFile", [](const UIImage& i) { return i.spriteFile(); },
            [](UIImage& i, const std::string& f) { i.setSpriteFile(f); })
        .Field(
            "spriteBorder", [](const UIImage& i) { return i.spriteBorder(); },
            [](UIImage& i, Vec4 b) { i.setSpriteBorder(b); })
        .Field("preserveAspect", &UIImage::preserveAspect)
        .Field("type", &UIImage::type)
        .Field("fillCenter", &UIImage::fillCenter)
        .Field("pixelsPerUnitMultiplier", &UIImage::pixelsPerUnitMultiplier)
        .Field("fillMethod", &UIImage::fillMethod)
        .Field("fillAmount", &UIImage::fillAmount)
        .Field("fillOrigin", &UIImage::fillOrigin);
    auto raw = TypeRegistry::Register<RawImage>("RawImage");
    AddGraphicFields(raw).Field(
        "uvRect",
        [](const RawImage& r) {
            // The rectangle travels as a Vec4 whose z and w are width and height, not the far
            // corner: (0.5, 0, 0.5, 1) means x 0.5 and width 0.5, so it ends at 1.
            return Vec4{r.uvRect.x, r.uvRect.y, r.uvRect.width, r.uvRect.height};
        },
        [](RawImage& r, Vec4 v) {
            r.uvRect = {v.x, v.y, v.z, v.w};
        });
    auto text = TypeRegistry::Register<Text>("Text");
    AddGraphicFields(text)
        .Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("horizontalOverflow", &Text::horizontalOverflow)
        .Field("verticalOverflow", &Text::verticalOverflow)
        .Field("lineSpacing", &Text::lineSpacing);
}

void RegisterWidgets() {
    auto button = TypeRegistry::Register<Button>("Button");
    AddSelectableFields(button);
    // The value is written through SetValueWithoutNotify, keeping template loading apart from
    // changes that are meant to be announced.
    auto slider = TypeRegistry::Register<Slider>("Slider");
    AddSelectableFields(slider)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("direction", &Slider::direction)
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field(
            "value", [](const Slider& s) { return s.value(); }, [](Slider& s, float v) { s.SetValueWithoutNotify(v); });
    // The text follows the same rule as the slider's value and uses the setter without
    // notification.
    auto input = TypeRegistry::Register<InputField>("InputField");
    AddSelectableFields(input)
        .Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Field("characterLimit", &InputField::characterLimit)
        .Field("contentType", &InputField::contentType)
        .Field("caretBlinkRate", &InputField::caretBlinkRate)
        .Field(
            "text", [](const InputField& f) { return f.text(); },
            [](InputField& f, const std::string& t) { f.SetTextWithoutNotify(t); });
    // ScrollRect adds nothing of its own here, so a derived type that registers itself through the
    // same helper gets an identical set of fields.
    AddScrollRectFields(TypeRegistry::Register<ScrollRect>("ScrollRect"));
}

void RegisterLayout() {
    TypeRegistry::Register<GridLayoutGroup>("GridLayoutGroup")
        .Field("paddingLeft", &GridLayoutGroup::paddingLeft)
        .Field("paddingRight", &GridLayoutGroup::paddingRight)
        .Field("paddingTop", &GridLayoutGroup::paddingTop)
        .Field("paddingBottom", &GridLayoutGroup::paddingBottom)
        .Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("startCorner", &GridLayoutGroup::startCorner)
        .Field("startAxis", &GridLayoutGroup::startAxis)
        .Field("childAlignment", &GridLayoutGroup::childAlignment)
        .Field("constraint", &GridLayoutGroup::constraint)
        .Field("constraintCount", &GridLayoutGroup::constraintCount);
    TypeRegistry::Register<ContentSizeFitter>("ContentSizeFitter")
        .Field("horizontalFit", &ContentSizeFitter::horizontalFit)
        .Field("verticalFit", &ContentSizeFitter::verticalFit);
}

// Templates may name these types before anything else touches the interface.
const bool kRegistered = (RegisterUiTypes(), true);

}  // namespace

void RegisterUiTypes() {
    // The initializer runs on the first call only, and the language makes concurrent first calls
    // wait for it. At load time that call comes from kRegistered, so the registry must accept
    // entries before main starts. The helpers must not call this function: re-entering the
    // initializer of a local static is undefined behavior.
    static const bool once = [] {
        RegisterCanvases();
        RegisterGraphics();
        RegisterWidgets();
        RegisterLayout();
        return true;
    }();
    (void)once;
    (void)kRegistered;
}

}  // namespace resident::host
