/*
 * Binds UI component classes to the names content files use for them, with the fields that can be
 * loaded and the methods that can be called by name. RegisterUiTypes registers the asset loaders,
 * then adds an entry per component to the global ComponentRegistry, chaining Field, FieldFn and
 * Method on it. The strings belong to the content format: renaming a C++ member only changes its
 * pointer here, while changing a string breaks content that uses it.
 */
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"

namespace rampline::engine::ui {

void RegisterUiTypes() {
  // Fields below such as Image::sprite, Text::font and Text::spriteAtlas hold assets, so the
  // loaders for sprites, atlases and fonts are registered along with the components.
  RegisterSpriteLoaders();
  RegisterFontLoader();
  // Must stay a reference: a copy would take the entries and vanish at the end of the function.
  auto& r = ComponentRegistry::Global();
  // drivenBySafeArea has no entry because it is state set at run time while a SafeArea is active,
  // not placement data.
  r.Register<RectTransform>("RectTransform")
      .Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta);
  r.Register<Canvas>("Canvas")
      .Field("sortingOrder", &Canvas::sortingOrder)
      .Field("renderMode", &Canvas::renderMode);
  r.Register<CanvasGroup>("CanvasGroup")
      .Field("alpha", &CanvasGroup::alpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  r.Register<CanvasScaler>("CanvasScaler")
      .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
      .Field("scaleFactor", &CanvasScaler::scaleFactor)
      .Field("referenceResolution", &CanvasScaler::referenceResolution)
      .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
  // Image, RawImage and Text take these fields over with Inherits<Graphic>(), so a field added
  // here reaches them too.
  r.Register<Graphic>("Graphic")
      .Field("color", &Graphic::color)
      .Field("raycastTarget", &Graphic::raycastTarget);
  r.Register<Image>("Image")
      .Inherits<Graphic>()
      .Field("sprite", &Image::sprite)
      .Field("imageType", &Image::type)  // "type" names the component in content files
      .Field("fillMethod", &Image::fillMethod)
      .Field("fillOrigin", &Image::fillOrigin)
      .Field("fillAmount", &Image::fillAmount)
      .Field("fillClockwise", &Image::fillClockwise)
      .Field("preserveAspect", &Image::preserveAspect)
      .Method("SetNativeSize", &Image::SetNativeSize);
  r.Register<RawImage>("RawImage")
      .Inherits<Graphic>()
      .Field("texture", &RawImage::texture)
      .FieldFn("uvRect", [](RawImage& img, const Json& j, LoadContext& ctx) {
        // Converted by hand: the value is read as a Vec4 and its x, y, z, w go in that order into
        // uvRect.
        Vec4 v;
        FieldCodec<Vec4>::Read(j, v, ctx);
        img.uvRect = {v.x, v.y, v.z, v.w};
      });
  // textScale is left out, as code sets it through ApplyScale. A new string needs no further call,
  // because the layout cache compares the text itself.
  r.Register<Text>("Text")
      .Inherits<Graphic>()
      .Field("text", &Text::text)
      .Field("font", &Text::font)
      .Field("fallbackFonts", &Text::fallbackFonts)
      .Field("fontSize", &Text::fontSize)
      .Field("bestFit", &Text::bestFit)
      .Field("bestFitMinSize", &Text::bestFitMinSize)
      .Field("alignment", &Text::alignment)
      .Field("wrapping", &Text::wrapping)
      .Field("overflow", &Text::overflow)
      .Field("lineSpacing", &Text::lineSpacing)
      .Field("richText", &Text::richText)
      .Field("spriteAtlas", &Text::spriteAtlas)
      .Field("shadowColor", &Text::shadowColor)
      .Field("shadowOffset", &Text::shadowOffset)
      .Method("SetText", &Text::SetText);
  r.Register<Button>("Button")
      .Field("interactable", &Button::interactable)
      .Field("transition", &Button::transition)
      .Field("targetGraphic", &Button::targetGraphic)
      .Field("normalColor", &Button::normalColor)
      .Field("pressedColor", &Button::pressedColor)
      .Field("disabledColor", &Button::disabledColor)
      .Field("colorMultiplier", &Button::colorMultiplier)
      .Field("onClick", &Button::onClick)
      .Method("SetInteractable", &Button::SetInteractable);
  r.Register<PointerTrigger>("PointerTrigger")
      .Field("onPointerDown", &PointerTrigger::onPointerDown)
      .Field("onPointerUp", &PointerTrigger::onPointerUp)
      .Field("onPointerClick", &PointerTrigger::onPointerClick);
  r.Register<GridLayout>("GridLayout")
      .Field("cellSize", &GridLayout::cellSize)
      .Field("spacing", &GridLayout::spacing)
      .Field("paddingLeft", &GridLayout::paddingLeft)
      .Field("paddingTop", &GridLayout::paddingTop)
      .Field("columns", &GridLayout::columns)
      .Field("centre", &GridLayout::centre)
      .Method("Arrange", &GridLayout::Arrange);
  r.Register<BackKey>("BackKey").Field("button", &BackKey::button);
  // No fields: SafeArea acts through OnEnable and OnDisable, so naming it in content is enough.
  r.Register<SafeArea>("SafeArea");
  r.Register<RectMask>("RectMask");
}

}  // namespace rampline::engine::ui
