/*
 * Draws a test's scene offscreen and hands the pixels back. SetUp goes from engine to screen size
 * to window, then turns rendering on; a test adds its objects, calls shoot() and looks at single
 * pixels with at(). The pixel buffer is replaced by the next shoot(), so a test comparing two
 * frames must copy what it needs in between.
 */
#pragma once
// A small offscreen picture: an engine with a manual clock, a hidden window
// on SDL's offscreen driver and a 270 x 480 screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/Window.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "tests/support/EngineFixture.h"

namespace testing_support {

struct Pixel {
    int r, g, b, a;
};

class RenderFixture : public EngineFixture {
protected:
    static constexpr int W = 270, H = 480;

    void SetUp() override {
        EngineFixture::SetUp();
        engine::Screen::set(W, H);
        engine::AppOptions o;
        o.headless = true;
        std::string err;
        window = engine::Window::open(*engine, o, err);
        ASSERT_TRUE(window) << err;
        engine->setRenderEnabled(true);
    }
    void TearDown() override {
        // The window was opened on the engine, so it goes before the base class tears down.
        window.reset();
        EngineFixture::TearDown();
    }

    engine::Renderer& renderer() { return engine->service<engine::Renderer>(); }

    // Renders one frame and keeps its pixels.
    void shoot() {
        engine->Step();
        pixels = renderer().readPixels();
        // Four bytes a pixel: 270 * 480 * 4 = 518400. A failure here leaves shoot() but not the
        // test that called it.
        ASSERT_EQ(pixels.size(), size_t(W) * H * 4);
    }
    // x, y in screen pixels from the bottom left, like Camera.
    Pixel at(int x, int y) const {
        // Rows are stored from the top, so y is flipped: at(0, 0) reads row 479, starting at byte
        // 479 * 270 * 4 = 517320. There is no bounds check; x must be in 0..269 and y in 0..479.
        size_t i = (size_t(H - 1 - y) * W + size_t(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    void save(const std::string& path) const { engine::Texture::writePng(path, W, H, pixels.data()); }

    engine::Camera* addCamera(engine::Vec3 pos, engine::Vec3 euler) {
        auto* o = make("Main Camera");
        o->setTag("MainCamera");
        o->transform().setPosition(pos);
        o->transform().setEulerAngles(euler);
        return o->AddComponent<engine::Camera>();
    }
    engine::Light* addLight(engine::Vec3 euler = {50, -30, 0}) {
        auto* o = make("Light");
        o->transform().setEulerAngles(euler);
        return o->AddComponent<engine::Light>();
    }
    engine::MeshRenderer* addMesh(const std::string& name, const std::string& mesh, engine::Vec3 pos, engine::Color c,
                                  engine::Vec3 scale = {1, 1, 1}) {
        auto* o = make(name);
        o->transform().setPosition(pos);
        o->transform().setLocalScale(scale);
        auto* r = o->AddComponent<engine::MeshRenderer>();
        r->mesh = engine::Assets::get<engine::Mesh>(mesh);
        // Colours this object's own material, so meshes sharing a shape can differ in colour.
        r->material().setColor(c);
        return r;
    }

    std::unique_ptr<engine::Window> window;
    std::vector<uint8_t> pixels;
};

}  // namespace testing_support
