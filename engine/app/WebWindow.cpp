/*
 * Connects a browser page to the engine: it creates a WebGL2 context on the canvas, keeps the
 * drawing size in step with the page, and turns DOM events into InputFeed calls. open() makes the
 * context current, attaches the renderer, sizes the canvas and only then registers the callbacks,
 * which receive the window as a raw pointer. Pointer positions go through toPixels(), which
 * depends on the height and ratio last stored by updateSize(). Hiding the page cancels input and
 * pauses the engine, and the destructor removes the listeners before it releases the context.
 */
#include "engine/app/WebWindow.h"

#include <emscripten/html5.h>

#include <cmath>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputFeed.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
constexpr const char* kCanvas = "#canvas";

// DOM key names to ours; keys we do not use stay the browser's.
KeyCode mapKey(const EmscriptenKeyboardEvent& e) {
    struct Named {
        const char* name;
        KeyCode key;
    };
    static const Named kNamed[] = {
        {"Escape", KeyCode::Escape},
        {"Enter", KeyCode::Return},
        {"Backspace", KeyCode::Backspace},
        {"Tab", KeyCode::Tab},
        {"Delete", KeyCode::Delete},
        {"ArrowUp", KeyCode::UpArrow},
        {"ArrowDown", KeyCode::DownArrow},
        {"ArrowLeft", KeyCode::LeftArrow},
        {"ArrowRight", KeyCode::RightArrow},
        {"Home", KeyCode::Home},
        {"End", KeyCode::End},
        {"PageUp", KeyCode::PageUp},
        {"PageDown", KeyCode::PageDown},
        {"Insert", KeyCode::Insert},
        {"GoBack", KeyCode::Escape},
        {"BrowserBack", KeyCode::Escape},
    };
    for (auto& n : kNamed)
        if (std::strcmp(e.key, n.name) == 0) return n.key;
    // The modifiers are matched by code because key says only "Shift" for either side, while code
    // tells left from right.
    if (std::strcmp(e.code, "ShiftLeft") == 0) return KeyCode::LeftShift;
    if (std::strcmp(e.code, "ShiftRight") == 0) return KeyCode::RightShift;
    if (std::strcmp(e.code, "ControlLeft") == 0) return KeyCode::LeftControl;
    if (std::strcmp(e.code, "ControlRight") == 0) return KeyCode::RightControl;
    if (std::strcmp(e.code, "AltLeft") == 0) return KeyCode::LeftAlt;
    if (std::strcmp(e.code, "AltRight") == 0) return KeyCode::RightAlt;
    // The digit test keeps the plain letter F out of this branch. "F12" gives 12 and so F1 + 11;
    // "F13" passes the digit test but fails the range and ends as None.
    if (e.key[0] == 'F' && e.key[1] >= '1' && e.key[1] <= '9') {
        int n = std::atoi(e.key + 1);
        if (n >= 1 && n <= 12) return static_cast<KeyCode>(int(KeyCode::F1) + n - 1);
    }
    unsigned char c = static_cast<unsigned char>(e.key[0]);
    // A zero second byte means a one-character name, so unlisted longer names and non-ASCII
    // letters fall through to None. Upper case is folded: Shift+A arrives as 'A' (65) and becomes
    // 'a' (97), the same key as without Shift.
    if (c >= 32 && c < 127 && e.key[1] == '\0') {
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
        return static_cast<KeyCode>(c);
    }
    return KeyCode::None;
}

WebWindow* self(void* user) { return static_cast<WebWindow*>(user); }

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    TouchPhase phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? TouchPhase::Began
                       : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? TouchPhase::Moved
                       : type == EMSCRIPTEN_EVENT_TOUCHEND  ? TouchPhase::Ended
                                                            : TouchPhase::Canceled;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The list also holds fingers that did not cause this event. Without this test a finger
        // resting on the canvas would be given another finger's phase, such as Ended.
        if (!t.isChanged) continue;
        Vec2 p = self(user)->toPixels(double(t.targetX), double(t.targetY));
        InputFeed::touch(int64_t(t.identifier), phase, p.x, p.y);
    }
    return EM_TRUE;  // no scroll, zoom, selection or emulated mouse events
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    Vec2 p = self(user)->toPixels(double(e->targetX), double(e->targetY));
    // The DOM numbers buttons left 0, middle 1, right 2; here right becomes 1 and middle 2. Other
    // buttons become -1 and send nothing.
    int b = e->button == 0 ? 0 : e->button == 2 ? 1 : e->button == 1 ? 2 : -1;
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) InputFeed::mouseMove(p.x, p.y);
    else if (b >= 0 && type == EMSCRIPTEN_EVENT_MOUSEDOWN) InputFeed::mouseButtonDown(b, p.x, p.y);
    else if (b >= 0 && type == EMSCRIPTEN_EVENT_MOUSEUP) InputFeed::mouseButtonUp(b, p.x, p.y);
    return EM_TRUE;
}

EM_BOOL onWheel(int, const EmscriptenWheelEvent* e, void*) {
    // DOM wheels count down as positive, in pixels; ours count notches up.
    InputFeed::scroll(float(-e->deltaX / 100.0), float(-e->deltaY / 100.0));
    return EM_TRUE;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    KeyCode k = mapKey(*e);
    if (k == KeyCode::None) return EM_FALSE;
    if (e->repeat) return EM_TRUE;
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) InputFeed::keyDown(k);
    else InputFeed::keyUp(k);
    return EM_TRUE;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void* user) {
    self(user)->updateSize();
    return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    self(user)->setHidden(e->hidden != 0);
    return EM_FALSE;
}

}  // namespace

std::unique_ptr<WebWindow> WebWindow::open(Engine& e, const AppOptions& o, std::string& error) {
    if (o.headless) {
        error = "a page has no offscreen pictures";
        return nullptr;
    }
    std::unique_ptr<WebWindow> w(new WebWindow(e));
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;  // WebGL2 is OpenGL ES 3.0
    attrs.minorVersion = 0;
    attrs.alpha = EM_TRUE;  // the multisample resolve into the canvas needs it
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;  // the renderer resolves its own multisampled target
    attrs.premultipliedAlpha = EM_FALSE;
    w->context_ = emscripten_webgl_create_context(kCanvas, &attrs);
    if (w->context_ <= 0) {
        error = "WebGL2 context: the browser offers none (error " + std::to_string(w->context_) + ")";
        return nullptr;
    }
    emscripten_webgl_make_context_current(w->context_);
    if (!e.service<Renderer>().attachContext(error)) return nullptr;
    w->updateSize();
    w->listen();
    // The callback reports changes only, so a page that was already hidden when opened has to be
    // asked once, or it would run without its pause.
    EmscriptenVisibilityChangeEvent v{};
    if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS && v.hidden) w->setHidden(true);
    Log::infof("drawing into the page's canvas at {}x{} ({} device pixels per CSS pixel)", w->width_, w->height_, w->ratio_);
    return w;
}

void WebWindow::listen() {
    void* me = this;
    emscripten_set_touchstart_callback(kCanvas, me, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, me, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(kCanvas, me, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, me, EM_TRUE, onTouch);
    emscripten_set_mousedown_callback(kCanvas, me, EM_TRUE, onMouse);
    // Moves and releases are followed past the canvas's edge.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, me, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, me, EM_TRUE, onMouse);
    emscripten_set_wheel_callback(kCanvas, me, EM_TRUE, onWheel);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, me, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, me, EM_TRUE, onKey);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, me, EM_FALSE, onResize);
    emscripten_set_visibilitychange_callback(me, EM_FALSE, onVisibility);
}

WebWindow::~WebWindow() {
    // This drops every HTML5 callback registered in the module, not only this window's. It comes
    // first because the callbacks hold a pointer to this object.
    emscripten_html5_remove_all_event_listeners();
    if (context_ > 0) {
        emscripten_webgl_make_context_current(context_);
        // findService() may find no renderer, hence the null test. Detaching has to come before
        // the context is destroyed, while the context is still current.
        if (Renderer* r = engine_.findService<Renderer>()) r->detachContext();
        emscripten_webgl_destroy_context(context_);
    }
}

void WebWindow::updateSize() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    ratio_ = emscripten_get_device_pixel_ratio();
    // Written as a negation so that NaN is replaced as well as zero and negative ratios.
    if (!(ratio_ > 0)) ratio_ = 1;
    // A 360x640 CSS box at ratio 2.625 gives 945x1680. The minimum of 1 keeps a collapsed canvas
    // from giving a zero-sized target.
    int w = std::max(1, int(std::lround(cssW * ratio_))), h = std::max(1, int(std::lround(cssH * ratio_)));
    // pump() calls this again and again, and setting a canvas's size clears it, so an unchanged
    // size returns early. The stored size starts at 0x0 while w and h are at least 1, so the first
    // call goes through.
    if (w == width_ && h == height_) return;
    width_ = w;
    height_ = h;
    emscripten_set_canvas_element_size(kCanvas, w, h);
    // A phone's CSS pixel is about 1/160 inch.
    Screen::set(w, h, float(160.0 * ratio_));
    engine_.service<Renderer>().setTarget(0, w, h);
}

// With height_ 1680 and ratio_ 2.625, CSS (100, 200) becomes (262.5, 1155).
Vec2 WebWindow::toPixels(double cssX, double cssY) const {
    // DOM positions are CSS pixels from the top left; ours are drawing pixels from the bottom left.
    return {float(cssX * ratio_), float(double(height_) - cssY * ratio_)};
}

void WebWindow::setHidden(bool hidden) {
    // Repeated reports of the same state are dropped, so pauses and resumes alternate.
    if (hidden == hidden_) return;
    hidden_ = hidden;
    if (hidden) InputFeed::cancelAll();
    // A hidden page is the phone's app in the background: a pause, and a
    // resume on return (saves are flushed on the pause).
    engine_.SendApplicationPause(hidden);
}

bool WebWindow::pump() {
    // The canvas's box can change without a window resize (the page's
    // layout, an address bar that slides away).
    updateSize();
    return true;
}

}  // namespace engine
