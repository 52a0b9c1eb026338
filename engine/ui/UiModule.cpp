/*
 * Adds the UI component types to the TypeRegistry, then registers the sprite loader and the image
 * content check.
 */
#include "engine/ui/UiModule.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace engine {

void UiModule::registerAll() {
    TypeRegistry::add<Button, Canvas, Image, Outline, RectMask2D, RectTransform, Scrollbar, Shadow, Slider, Text>();
    // Sprite has no entry in the list above; it registers a loader.
    Sprite::registerLoader();
    Image::registerContentCheck();
}

}  // namespace engine
