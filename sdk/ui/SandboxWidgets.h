#pragma once
// The few widgets the sandbox screens (test ads, the consent form) are built
// from with the engine's UI: rectangles, filled panels, labels, buttons.
#include <functional>
#include <string>

#include "engine/core/Math.h"


namespace engine {
class Button;
class Image;
class SceneObject;
class Text;
class Transform;
}  // namespace engine

namespace sandbox_ui {

// A child with a RectTransform (canvas units of the reference resolution).
engine::SceneObject* child(engine::Transform& parent, const char* name, engine::Vec2 anchorMin, engine::Vec2 anchorMax,
                           engine::Vec2 pivot, engine::Vec2 pos, engine::Vec2 size);
// A child that fills its parent.
engine::SceneObject* stretch(engine::Transform& parent, const char* name);
engine::Image* fill(engine::SceneObject* o, engine::Color c);
engine::Text* label(engine::SceneObject* o, const std::string& s, int size, engine::Color c, bool bold = true);
// Sets the text of `o`'s Text, if it has one.
void setText(engine::SceneObject* o, const std::string& s);
// A filled button with a centred caption; `press` runs on its click.
engine::Button* button(engine::SceneObject* o, engine::Color c, const std::string& caption, int size, engine::Color ink,
                       std::function<void()> press);

}  // namespace sandbox_ui
