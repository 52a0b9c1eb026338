/*
 * Builds UI objects in code, layer by layer: child makes a placed rectangle, stretch is a child
 * that follows its parent's size, and fill and label add a component to an object. button combines
 * them into a panel with a stretched caption on top.
 */
#include "sdk/ui/SandboxWidgets.h"

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace sandbox_ui {

SceneObject* child(Transform& parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size) {
    SceneObject* o = parent.engine().CreateObject(name, &parent);
    auto* r = o->AddComponent<RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->pivot = pivot;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return o;
}

SceneObject* stretch(Transform& parent, const char* name) {
    // Anchors at opposite corners with a zero sizeDelta leave no margin, so the rectangle keeps
    // matching the parent when that resizes.
    return child(parent, name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
}

Image* fill(SceneObject* o, Color c) {
    auto* img = o->AddComponent<Image>();
    img->color = c;
    return img;
}

Text* label(SceneObject* o, const std::string& s, int size, Color c, bool bold) {
    auto* t = o->AddComponent<Text>();
    t->text = s;
    t->fontSize = size;
    t->color = c;
    t->bold = bold;
    // The text must not take pointer hits, or a caption would cover the button under it.
    t->raycastTarget = false;
    t->alignment = TextAnchor::MiddleCenter;
    return t;
}

void setText(SceneObject* o, const std::string& s) {
    // A null object or one without a Text is silently ignored.
    if (Text* t = o ? o->GetComponent<Text>() : nullptr) t->setText(s);
}

Button* button(SceneObject* o, Color c, const std::string& caption, int size, Color ink, std::function<void()> press) {
    fill(o, c);
    auto* b = o->AddComponent<Button>();
    // The listener is registered with `o` as its owner object.
    b->onClick.AddListener(o, std::move(press));
    label(stretch(o->transform(), "Text"), caption, size, ink);
    return b;
}

}  // namespace sandbox_ui
