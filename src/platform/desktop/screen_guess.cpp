#include "platform/desktop/screen_guess.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace plimbo::platform {

namespace {

// The place and size of an output's picture, if it is lit.
std::optional<ScreenBounds> Lit(Display* display, XRRScreenResources* resources, RROutput output) {
    std::unique_ptr<XRROutputInfo, decltype(&XRRFreeOutputInfo)> info(
        XRRGetOutputInfo(display, resources, output), &XRRFreeOutputInfo);
    if (!info || info->connection != RR_Connected || info->crtc == None) return std::nullopt;
    std::unique_ptr<XRRCrtcInfo, decltype(&XRRFreeCrtcInfo)> crtc(
        XRRGetCrtcInfo(display, resources, info->crtc), &XRRFreeCrtcInfo);
    if (!crtc || crtc->width == 0 || crtc->height == 0) return std::nullopt;
    return ScreenBounds{crtc->x, crtc->y, static_cast<int>(crtc->width),
                        static_cast<int>(crtc->height)};
}

}  // namespace

ScreenBounds FirstDisplay(Display* display) {
    const int screen = DefaultScreen(display);
    // The root window as it is now: the X library's own figures are those of the start.
    ScreenBounds whole{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    XWindowAttributes now{};
    if (XGetWindowAttributes(display, RootWindow(display, screen), &now) != 0) {
        whole.width = now.width;
        whole.height = now.height;
    }
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    // As SDL does: the monitors as RandR (1.3 or later) lists them, the primary one first.
    if (!XRRQueryExtension(display, &event, &error) || !XRRQueryVersion(display, &major, &minor) ||
        major < 1 || (major == 1 && minor < 3)) {
        return whole;
    }
    const Window root = RootWindow(display, screen);
    std::unique_ptr<XRRScreenResources, decltype(&XRRFreeScreenResources)> resources(
        XRRGetScreenResourcesCurrent(display, root), &XRRFreeScreenResources);
    if (!resources || resources->noutput == 0) return whole;
    const RROutput primary = XRRGetOutputPrimary(display, root);
    if (primary != None) {
        if (const auto size = Lit(display, resources.get(), primary)) return *size;
    }
    for (int k = 0; k < resources->noutput; ++k) {
        if (resources->outputs[k] == primary) continue;
        if (const auto size = Lit(display, resources.get(), resources->outputs[k])) return *size;
    }
    return whole;
}

struct ScreenGuess::Connection {
    Display* display = nullptr;
    ~Connection() {
        if (display != nullptr) XCloseDisplay(display);
    }
};

ScreenGuess::ScreenGuess() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return;
    connection_ = std::make_unique<Connection>();
    connection_->display = XOpenDisplay(name);
    if (connection_->display != nullptr) {
        const ScreenBounds first = FirstDisplay(connection_->display);
        size_ = ScreenSize{first.width, first.height};
    }
}

// Defined here, where Connection is complete, as unique_ptr needs to delete it.
ScreenGuess::~ScreenGuess() = default;

ScreenChanges::ScreenChanges(Display* display) : display_(display) {
    if (display_ == nullptr) return;
    // The root window's changes of size, added to what SDL asks of it: a client's one mask
    // on a window replaces the last it gave.
    const Window root = DefaultRootWindow(display_);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, root, &attributes) == 0) {
        display_ = nullptr;
        return;
    }
    XSelectInput(display_, root, attributes.your_event_mask | StructureNotifyMask);
}

std::optional<ScreenBounds> ScreenChanges::Take(XEvent& event) {
    if (display_ == nullptr || event.type != ConfigureNotify ||
        event.xconfigure.window != DefaultRootWindow(display_)) {
        return std::nullopt;
    }
    return FirstDisplay(display_);
}

}  // namespace plimbo::platform
