/*
 * Presents the engine through SDL2 and OpenGL 3.3, either in a visible window or, for headless
 * runs, in a hidden window whose frames go to an offscreen target that can be saved as a PNG.
 * open() sets up the video subsystem, window, context and renderer in that order; a failure
 * returns null and the destructor undoes what was made. pump() drains SDL's events into InputFeed,
 * converting positions to bottom-left pixels with the sizes that updateSize() or open() stored.
 * present() swaps buffers or reads pixels back, and finish() reports whether a requested picture
 * was written.
 */
#include "engine/app/Window.h"

#include <SDL2/SDL.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputFeed.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
KeyCode mapKey(SDL_Keycode k) {
    // Printable SDL key codes are ASCII and are used directly, with 'A' (65) folded to 'a' (97).
    // 127 is excluded here and reaches the switch as SDLK_DELETE.
    if (k >= 32 && k < 127) {
        if (k >= 'A' && k <= 'Z') k += 32;
        return static_cast<KeyCode>(k);
    }
    switch (k) {
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Escape;  // a phone's back gesture too
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_INSERT: return KeyCode::Insert;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
        default: break;
    }
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(int(KeyCode::F1) + (k - SDLK_F1));
    return KeyCode::None;
}
}  // namespace

Window::Window(Engine& e, const AppOptions& o) : engine_(e), options_(o) {}

std::unique_ptr<Window> Window::open(Engine& e, const AppOptions& o, std::string& error) {
    std::unique_ptr<Window> w(new Window(e, o));
    w->offscreen_ = o.headless;
    // Headless pictures never need a display, even when one is there.
    if (w->offscreen_) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // SDL chooses its video driver during this call, so the offscreen hint has to be set before
    // it.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL video: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL;
    int width = o.windowWidth > 0 ? o.windowWidth : 540, height = o.windowHeight > 0 ? o.windowHeight : 960;
    if (w->offscreen_) {
        flags |= SDL_WINDOW_HIDDEN;
        width = height = 16;  // frames go to our own framebuffer
    } else {
        flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    }
    w->window_ = SDL_CreateWindow("Knockabout", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!w->window_) {
        error = std::string("SDL window: ") + SDL_GetError();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("OpenGL 3.3 context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    if (!w->offscreen_) SDL_GL_SetSwapInterval(1);
    Renderer& r = e.service<Renderer>();
    if (!r.attachContext(error)) return nullptr;
    if (w->offscreen_) {
        w->target_ = std::make_unique<RenderTarget>();
        if (!w->target_->create(Screen::width(), Screen::height(), error)) return nullptr;
        r.setTarget(w->target_->framebuffer(), Screen::width(), Screen::height());
        // Window coordinates are target pixels (events only come from tests here).
        w->windowW_ = w->drawableW_ = Screen::width();
        w->windowH_ = w->drawableH_ = Screen::height();
        // The frame to capture is screenshotFrame if given, else the run's last frame, else -1
        // when the length is not known in frames. With frames 300 and no screenshotFrame it is
        // 300.
        w->captureFrame_ = o.screenshotFrame >= 0 ? o.screenshotFrame : o.frames >= 0 ? o.frames : -1;
        Log::infof("rendering offscreen at {}x{} ({})", Screen::width(), Screen::height(), SDL_GetCurrentVideoDriver());
    } else {
        w->updateSize();
        r.setAdaptiveQuality(true);  // a screen to hold a frame rate on
    }
    return w;
}

Window::~Window() {
    // An open() that failed early leaves context_ null, so there are no GL objects to release.
    // Otherwise the context must be current while target_ and the renderer let go of theirs, and
    // it is deleted before its window.
    if (context_) {
        SDL_GL_MakeCurrent(window_, context_);
        target_.reset();
        if (Renderer* r = engine_.findService<Renderer>()) r->detachContext();
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::updateSize() {
    SDL_GetWindowSize(window_, &windowW_, &windowH_);
    SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
    float dpi = 160.f;
    float ddpi = 0;
    // The display's dpi is taken as per window point and scaled to drawable pixels: 110 dpi with a
    // 540-point window and a 1080-pixel drawable gives 220. If SDL cannot tell, 160 stays.
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
        dpi = ddpi * (windowW_ > 0 ? float(drawableW_) / float(windowW_) : 1.f);
    Screen::set(drawableW_, drawableH_, dpi);
    engine_.service<Renderer>().setTarget(0, drawableW_, drawableH_);
}

// For a 540x960 window with a 1080x1920 drawable, (100, 200) becomes (200, 1520). A zero window
// size falls back to scale 1 instead of dividing by zero.
Vec2 Window::toPixels(float x, float y) const {
    // SDL gives window points from the top left; we use drawable pixels from the bottom left.
    float sx = windowW_ > 0 ? float(drawableW_) / float(windowW_) : 1.f;
    float sy = windowH_ > 0 ? float(drawableH_) / float(windowH_) : 1.f;
    return {x * sx, float(drawableH_) - y * sy};
}

// The frame about to run is frameCount() + 1, so with captureFrame_ 60 drawing is switched on once
// 59 frames are done and off again after that. When captureFrame_ is -1 the render switch is left
// alone.
bool Window::pump() {
    // Render only the frame to capture when it is known.
    if (offscreen_ && captureFrame_ >= 0) engine_.setRenderEnabled(engine_.frameCount() + 1 == captureFrame_);
    SDL_Event ev;
    // handleEvent() stands first in the && so that it still runs after a quit: the rest of the
    // queue is drained and the quit is not forgotten.
    bool running = true;
    while (SDL_PollEvent(&ev)) running = handleEvent(ev) && running;
    return running;
}

bool Window::handleEvent(const SDL_Event& ev) {
    switch (ev.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            if (offscreen_) break;
            if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED) updateSize();
            else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Releases may go to another window once focus is lost, so held input is cancelled
                // before the pause goes out. backgrounded_ pairs each resume with one pause.
                InputFeed::cancelAll();
                // The desktop's form of leaving the app: components hear a pause, and a resume on return.
                if (!backgrounded_) engine_.SendApplicationPause(backgrounded_ = true);
            } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && backgrounded_) {
                engine_.SendApplicationPause(backgrounded_ = false);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (ev.button.which == SDL_TOUCH_MOUSEID) break;  // the touch itself drives the pointer
            Vec2 p = toPixels(float(ev.button.x), float(ev.button.y));
            int b = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1 : ev.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
            if (b < 0) break;
            if (ev.type == SDL_MOUSEBUTTONDOWN) InputFeed::mouseButtonDown(b, p.x, p.y);
            else InputFeed::mouseButtonUp(b, p.x, p.y);
            break;
        }
        case SDL_MOUSEMOTION: {
            if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
            Vec2 p = toPixels(float(ev.motion.x), float(ev.motion.y));
            InputFeed::mouseMove(p.x, p.y);
            break;
        }
        case SDL_MOUSEWHEEL:
            if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
            InputFeed::scroll(float(ev.wheel.x), float(ev.wheel.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions of the window from the top left: (0.5, 0.25)
            // on a 1080x1920 drawable becomes (540, 1440).
            float x = ev.tfinger.x * float(drawableW_), y = (1.f - ev.tfinger.y) * float(drawableH_);
            TouchPhase ph = ev.type == SDL_FINGERDOWN ? TouchPhase::Began : ev.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
            InputFeed::touch(int64_t(ev.tfinger.fingerId), ph, x, y);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (ev.key.repeat) break;
            KeyCode k = mapKey(ev.key.keysym.sym);
            if (k == KeyCode::None) break;
            if (ev.type == SDL_KEYDOWN) InputFeed::keyDown(k);
            else InputFeed::keyUp(k);
            break;
        }
        default:
            break;
    }
    return true;
}

void Window::present(long frame) {
    if (!offscreen_) {
        SDL_GL_SwapWindow(window_);
        return;
    }
    if (options_.screenshot.empty() || captured_) return;
    Renderer& r = engine_.service<Renderer>();
    if (captureFrame_ >= 0) {
        if (frame != captureFrame_) return;
        lastPixels_ = r.readPixels();
        captured_ = writeScreenshot(options_.screenshot);
        // Set even when the write failed, so finish() does not try again and log a second error.
        screenshotTried_ = true;
    } else {
        // With no capture frame known, each presented frame's pixels replace the previous ones,
        // and finish() writes what is left.
        lastPixels_ = r.readPixels();
    }
}

bool Window::finish() {
    if (!offscreen_ || options_.screenshot.empty() || captured_) return true;
    // A picture that was asked for and not written fails the run (exit 1),
    // with the one line that said why.
    if (!screenshotTried_) {
        // A run that ends at frame 60 when frame 100 was asked for gets this error. Otherwise the
        // pixels kept by present() are written, or writeScreenshot() reports that there are none.
        if (captureFrame_ >= 0 && engine_.frameCount() < captureFrame_)
            Log::errorf("--screenshot-frame {}: the run ended at frame {}, no picture written", captureFrame_, engine_.frameCount());
        else
            captured_ = writeScreenshot(options_.screenshot);
    }
    return captured_;
}

bool Window::writeScreenshot(const std::string& path) {
    Renderer& r = engine_.service<Renderer>();
    if (lastPixels_.empty()) {
        Log::errorf("screenshot {}: no frame was rendered", path);
        return false;
    }
    // The size is the renderer's target size at this moment, so the target must not change size
    // between readPixels() and this call.
    if (!Texture::writePng(path, r.targetWidth(), r.targetHeight(), lastPixels_.data())) {
        Log::errorf("screenshot {}: cannot write the file", path);
        return false;
    }
    Log::infof("screenshot written: {} ({}x{})", path, r.targetWidth(), r.targetHeight());
    return true;
}

}  // namespace engine
