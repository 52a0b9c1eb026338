/*
 * Checks what the renderer draws, along with the materials, meshes, camera maths and window events
 * around it. The picture tests build a scene, shoot a frame, project a world point through the
 * camera to find its pixel, and compare colour channels there. They mostly ask for a clear margin
 * between channels or between two pixels, so small changes in shading do not fail them. The
 * material and mesh tests work without a window.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/render/RenderSettings.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;
using testing_support::Pixel;

namespace {

class RendererTest : public testing_support::RenderFixture {
protected:
    // A floor, a red ball on it, a camera behind and above looking at it.
    void scene() {
        cam = addCamera({0, 2, -6}, {12, 0, 0});
        addLight();
        floor = addMesh("Floor", "Plane", {0, 0, 0}, Color(0.2f, 0.7f, 0.3f), {10, 1, 10});
        ball = addMesh("Ball", "Sphere", {0, 0.5f, 0}, Color(0.9f, 0.1f, 0.1f));
    }
    // These stay null until scene() fills them. The fog, shadow and program tests build their own
    // objects and set just cam.
    Camera* cam = nullptr;
    MeshRenderer* floor = nullptr;
    MeshRenderer* ball = nullptr;
};

TEST_F(RendererTest, SkyAboveFloorBelowBallWhereItStands) {
    scene();
    shoot();
    save("/tmp/render-basic.png");
    Pixel sky = at(W / 2, H - 5);
    EXPECT_GT(sky.b, sky.r) << "sky is blue at the top";
    EXPECT_GT(sky.b, 150);
    Pixel ground = at(W / 2, 5);
    EXPECT_GT(ground.g, ground.r + 40) << "floor is green at the bottom";
    // The ball's centre is projected, and the pixel there shows the front of the ball on that line
    // of sight.
    Vec3 s = cam->WorldToScreenPoint({0, 0.5f, 0});
    Pixel b = at(int(s.x), int(s.y));
    EXPECT_GT(b.r, b.g + 60) << "the ball is red where it stands";
}

}  // namespace

namespace {

TEST_F(RendererTest, MaterialChangesShow) {
    scene();
    shoot();
    Vec3 s = cam->WorldToScreenPoint({0, 0.5f, 0});
    Pixel before = at(int(s.x), int(s.y));
    ball->material().setColor(Color(0.1f, 0.2f, 0.95f));
    // Must be read before the next shoot(), which replaces the pixels.
    Pixel sky0 = at(W / 2, H - 5);
    auto sky = std::make_shared<Material>("Skybox");
    RenderSettings::setSkybox(sky);
    // Set after the material was handed over, which covers changing a material that is already in
    // use.
    sky->SetFloat("_ContrastValue", 1.6f);
    shoot();
    // Neither camera nor ball has moved, so the screen point from the first frame still holds.
    Pixel after = at(int(s.x), int(s.y));
    EXPECT_GT(before.r, before.b + 60);
    EXPECT_GT(after.b, after.r + 60) << "the ball turned blue";
    Pixel sky1 = at(W / 2, H - 5);
    EXPECT_NE(sky0.r, sky1.r) << "sky contrast changed the sky";
}

// Each fog mode: the near box keeps its colour, the far one goes toward the
// fog's (linear between two distances, the exponential modes by density).
TEST_F(RendererTest, FogTurnsDistanceToTheFogColour) {
    cam = addCamera({0, 1, -5}, {0, 0, 0});
    addLight();
    addMesh("Near", "Box", {-1, 1, -1}, Color(1, 1, 1));
    addMesh("Far", "Box", {1.5f, 1, 40}, Color(1, 1, 1), {3, 3, 3});
    // Linear fog works from the two distances, so its density is left at 0.
    struct Case {
        FogMode mode;
        float density;
    } cases[] = {{FogMode::Linear, 0}, {FogMode::Exponential, 0.05f}, {FogMode::ExponentialSquared, 0.03f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(enumName(c.mode));
        RenderSettings::setFog(true);
        RenderSettings::setFogMode(c.mode);
        RenderSettings::setFogColor(Color(0.05f, 0.05f, 0.05f));
        // The camera is at z = -5. The near box's face, 3.5 m ahead, lies before the fog starts at
        // 5; the far face, 43.5 m ahead, is (43.5 - 5) / (60 - 5) = 70% fogged. By the usual
        // exponential formula, density 0.05 leaves the near face about 84% of its colour and the
        // far one about 11%.
        RenderSettings::setFogDistances(5, 60);
        RenderSettings::setFogDensity(c.density);
        EXPECT_EQ(RenderSettings::fogMode(), c.mode);
        EXPECT_FLOAT_EQ(RenderSettings::fogColor().g, 0.05f);
        shoot();
        // Points on the faces turned to the camera: the near box at z = -1 reaches to -1.5, the
        // far one at 40, scaled by 3, to 38.5.
        Vec3 n = cam->WorldToScreenPoint({-1, 1, -1.5f}), f = cam->WorldToScreenPoint({1.5f, 1, 38.5f});
        Pixel pn = at(int(n.x), int(n.y)), pf = at(int(f.x), int(f.y));
        EXPECT_GT(pn.r, 150);
        EXPECT_LT(pf.r, pn.r - 80) << "the far box is darkened toward the fog colour";
        // The same far point without fog shows that the darkness came from the fog and not from
        // the lighting.
        RenderSettings::setFog(false);
        shoot();
        EXPECT_GT(at(int(f.x), int(f.y)).r, pf.r + 40) << "without fog the far box is lit";
    }
}

TEST_F(RendererTest, ScreenPointsAndRaysRoundTrip) {
    // Nothing is drawn in this test, so the screen may differ in size from the window; the
    // fixture's size is put back at the end.
    Screen::set(1080, 1920);
    auto* c = addCamera({1, 3, -7}, {20, 15, 0});
    for (Vec3 world : {Vec3(0, 0, 0), Vec3(2, 1, 5), Vec3(-3, 0.5f, 2)}) {
        Vec3 s = c->WorldToScreenPoint(world);
        Ray r = c->ScreenPointToRay(s);
        // With a unit direction, the length of this cross product is the point's distance from the
        // ray's line.
        float d = glm::length(glm::cross(world - r.origin, r.direction));
        EXPECT_LT(d, 1e-3f) << "the ray through the pixel passes the point";
        // The z of the screen point carries the depth, which is what lets the way back find the
        // same world point.
        Vec3 back = c->ScreenToWorldPoint(s);
        EXPECT_LT(glm::length(back - world), 1e-3f);
    }
    // The screen centre looks along the camera's forward; bottom left is the origin.
    Ray centre = c->ScreenPointToRay({540, 960, 0});
    EXPECT_LT(glm::length(centre.direction - c->transform().forward()), 1e-4f);
    Vec3 right = c->WorldToScreenPoint(c->transform().position() + c->transform().forward() * 5.f + c->transform().right());
    EXPECT_GT(right.x, 540) << "+x of the camera is to the right of the picture";
    Screen::set(W, H);
}

TEST_F(RendererTest, IdenticalLimbsShareDrawCalls) {
    scene();
    auto limbs = [&](int n) {
        // Each with its own material copy and colour.
        for (int i = 0; i < n; ++i)
            addMesh("Limb", "Capsule", {float(i % 8) - 4, 0.5f, float(i / 8) * 0.5f + 1}, Color(float(i) / 40.f, 0.5f, 0.5f),
                    {0.2f, 0.4f, 0.2f});
    };
    limbs(20);
    shoot();
    int twenty = renderer().stats().drawCalls;
    // i starts at 0 again, so these 20 land exactly on the first 20, with the same colours.
    limbs(20);
    shoot();
    int forty = renderer().stats().drawCalls;
    // Within a batch the colours differ from limb to limb, so equal counts mean that differing
    // materials can still share a draw.
    EXPECT_EQ(forty, twenty) << "more identical limbs, no more draw calls";
    EXPECT_GE(renderer().stats().instances, 20);
}

TEST(MaterialTest, PropertiesByNameAndPrivateCopies) {
    std::string err;
    auto m = Material::fromJson(nlohmann::json::parse(R"({"shader": "Character",
        "properties": {"_Color": "#ff0000", "_NoiseTilling": [8, 9], "_Greyscale": 0.5}})"), "test", err);
    ASSERT_TRUE(m) << err;
    EXPECT_TRUE(m->HasProperty("_NoiseTilling"));
    // Not in the JSON above: the shader decides which properties exist, and the file just sets
    // some of them.
    EXPECT_TRUE(m->HasProperty("_ASEOutlineColor"));
    EXPECT_FALSE(m->HasProperty("_ContrastValue"));
    // Two numbers fill x and y; z and w become 0.
    EXPECT_EQ(m->GetVector("_NoiseTilling"), Vec4(8, 9, 0, 0));
    EXPECT_FLOAT_EQ(m->GetFloat("_Greyscale"), 0.5f);
    EXPECT_EQ(m->color(), Color(1, 0, 0, 1));
    auto copy = m->clone();
    copy->SetColor("_Color", Color(0, 1, 0));
    EXPECT_EQ(m->color(), Color(1, 0, 0, 1)) << "a copy leaves the original alone";

    Material lit("Lit");
    EXPECT_FALSE(lit.HasProperty("_NoiseTilling"));
    EXPECT_FLOAT_EQ(lit.GetFloat("_Greyscale"), 1) << "shader default";

    struct Bad {
        const char* json;
        const char* says;
    } bad[] = {
        {R"({"shader": "Glass"})", "unknown shader"},
        {R"({"shader": "Lit", "properties": {"_Contrast": 1}})", "no such property"},
        {R"({"shader": "Lit", "properties": {"_Color": "red"}})", "expected \"#RRGGBB\""},
        {R"({"shader": "Lit", "properties": {"_Glossiness": "high"}})", "expected a number"},
        {R"({"shader": "Lit", "colour": "#fff"})", "unknown key"},
    };
    for (auto& b : bad) {
        std::string e;
        EXPECT_FALSE(Material::fromJson(nlohmann::json::parse(b.json), "M.json", e)) << b.json;
        // An error has to give the reason and, checked below, the name of the source it was loaded
        // from.
        EXPECT_NE(e.find(b.says), std::string::npos) << e;
        EXPECT_NE(e.find("M.json"), std::string::npos) << e;
    }
}

TEST(MaterialTest, EveryShippedMaterialLoads) {
    namespace fs = std::filesystem;
    EngineConfig cfg;
    cfg.contentDir = KB_CONTENT_DIR;
    Engine e(cfg);
    int n = 0;
    for (auto& f : fs::recursive_directory_iterator(fs::path(KB_CONTENT_DIR) / "materials")) {
        if (f.path().extension() != ".json") continue;
        // An asset's name is its path below materials without the extension: materials/a/b.json
        // loads as "a/b".
        std::string name = fs::relative(f.path(), fs::path(KB_CONTENT_DIR) / "materials").replace_extension().string();
        std::string err;
        EXPECT_TRUE(Assets::load<Material>(name, &err)) << name << ": " << err;
        ++n;
    }
    // Keeps the test from passing on a folder where no material was found.
    EXPECT_GT(n, 0);
}

TEST(MeshTest, PrimitivesStayInTheTriangleBudgetAndFaceOutward) {
    for (const char* name : {"Box", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"}) {
        auto m = Mesh::primitive(name);
        ASSERT_TRUE(m) << name;
        EXPECT_LE(m->triangleCount(), 250u) << name;
        Vec3 c = m->bounds().center();
        int outward = 0, total = 0;
        // Three indices make a triangle. The cross product of two edges gives the side it faces,
        // which is compared with the direction from the mesh's centre to the triangle's middle.
        for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
            const Vec3 &a = m->vertices[m->indices[i]].position, &b = m->vertices[m->indices[i + 1]].position,
                       &d = m->vertices[m->indices[i + 2]].position;
            Vec3 n = glm::cross(b - a, d - a);
            // A triangle with no area has no facing, so it is left out of both counts.
            if (glm::length(n) < 1e-9f) continue;
            ++total;
            // On the flat Plane and Quad that direction lies in the surface and the dot product is
            // about 0, hence the small negative tolerance.
            outward += glm::dot(n, (a + b + d) / 3.f - c) >= -1e-6f;
        }
        EXPECT_EQ(outward, total) << name << ": every triangle winds outward";
    }
    std::string err;
    EXPECT_FALSE(Mesh::parseObj("v 0 0 0\nf 1 2 3\n", err));
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
    // A face with four corners is split into two triangles.
    auto tri = Mesh::parseObj("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 4 3\n", err);
    ASSERT_TRUE(tri) << err;
    EXPECT_EQ(tri->triangleCount(), 2u);
}

}  // namespace

#include <SDL2/SDL.h>

#include "engine/input/Input.h"

namespace {

TEST_F(RendererTest, WindowEventsReachInputInScreenPixels) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEBUTTONDOWN;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.x = 30;   // from the top left in window coordinates
    ev.button.y = 100;
    EXPECT_TRUE(window->handleEvent(ev));
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F3;
    window->handleEvent(key);
    // The events are handed over first; the step then makes them this frame's button and key
    // presses.
    engine->Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FLOAT_EQ(Input::mousePosition().x, 30);
    // SDL counts y from the top and Input from the bottom: 480 - 100 = 380.
    EXPECT_FLOAT_EQ(Input::mousePosition().y, H - 100) << "origin at the bottom left";
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::F3));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // False is the answer to a quit event, unlike the true for the mouse press above.
    EXPECT_FALSE(window->handleEvent(quit));
}

}  // namespace

namespace {

TEST_F(RendererTest, ABallCastsAShadowOnTheFloorUnderIt) {
    cam = addCamera({0, 2, -6}, {12, 0, 0});
    addLight({90, 0, 0});  // straight down
    addMesh("Floor", "Plane", {0, 0, 0}, Color(0.8f, 0.8f, 0.8f), {10, 1, 10});
    addMesh("Ball", "Sphere", {0, 0.5f, 0}, Color(0.9f, 0.1f, 0.1f));
    shoot();
    // With the light straight down, the shadow lies right below the ball. The first point is about
    // 0.42 m from its centre, inside a radius of 0.5, and on the camera's side, where the ball
    // does not hide it. The second is 2 m to the side, in the open.
    Vec3 under = cam->WorldToScreenPoint({0.3f, 0, -0.3f}), open = cam->WorldToScreenPoint({2, 0, -1});
    Pixel a = at(int(under.x), int(under.y)), b = at(int(open.x), int(open.y));
    EXPECT_LT(a.g, b.g - 40) << "the floor under the ball is in shadow";
}

// Programs of only the features a draw uses draw the same pixels as one
// with every feature (spots, fog and shadows from oblique lights, which
// put the shadows away from their casters).
TEST_F(RendererTest, SpecialisedProgramsChangeNoPixel) {
    cam = addCamera({0, 3, -7}, {18, 0, 0});
    Light* light = addLight();
    addMesh("Floor", "Plane", {0, 0, 0}, Color(0.8f, 0.8f, 0.8f), {10, 1, 10});
    // Two rows of three, spheres and capsules in turn: x is -1.5, 0 or 1.5 and z is 0 or 2.
    for (int i = 0; i < 6; ++i) {
        MeshRenderer* m = addMesh("Limb", i % 2 ? "Capsule" : "Sphere", {float(i % 3) * 1.5f - 1.5f, 0.6f, float(i / 3) * 2.f},
                                  Color(0.9f, 0.3f, 0.2f), {0.5f, 0.7f, 0.5f});
        if (i == 4) m->setSharedMaterial(std::make_shared<Material>("Character"));  // noise spots
    }
    RenderSettings::setFog(true);
    RenderSettings::setFogDistances(4, 20);
    for (Vec3 euler : {Vec3(50, -30, 0), Vec3(25, 70, 0), Vec3(90, 0, 0)}) {
        light->transform().setEulerAngles(euler);
        renderer().setSpecialisedPrograms(true);
        shoot();
        // A copy, since the second shoot() overwrites the pixels.
        std::vector<uint8_t> specialised = pixels;
        renderer().setSpecialisedPrograms(false);
        shoot();
        // Compared byte for byte, with no tolerance.
        EXPECT_TRUE(specialised == pixels) << "light at " << euler.x << ", " << euler.y;
    }
}

}  // namespace
