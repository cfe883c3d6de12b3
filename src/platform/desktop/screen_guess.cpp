/*
 * Opens an X connection of its own and reads one screen size through it, all within the
 * constructor. FirstDisplay works down from RandR's primary output to the other outputs, with Lit
 * turning down those that show no picture, and falls back on the core protocol's screen size. The
 * RandR replies are freed before it returns, while the connection stays open as long as the object
 * lives.
 */
#include "platform/desktop/screen_guess.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace plimbo::platform {

namespace {

// The size of an output's picture, if it is lit.
std::optional<ScreenSize> Lit(Display* display, XRRScreenResources* resources, RROutput output) {
    std::unique_ptr<XRROutputInfo, decltype(&XRRFreeOutputInfo)> info(
        XRRGetOutputInfo(display, resources, output), &XRRFreeOutputInfo);
    // A connected output without a CRTC is switched off, so it has no size to give.
    if (!info || info->connection != RR_Connected || info->crtc == None) return std::nullopt;
    std::unique_ptr<XRRCrtcInfo, decltype(&XRRFreeCrtcInfo)> crtc(
        XRRGetCrtcInfo(display, resources, info->crtc), &XRRFreeCrtcInfo);
    if (!crtc || crtc->width == 0 || crtc->height == 0) return std::nullopt;
    return ScreenSize{static_cast<int>(crtc->width), static_cast<int>(crtc->height)};
}

// The first of SDL's displays, as above.
std::optional<ScreenSize> FirstDisplay(Display* display) {
    const int screen = DefaultScreen(display);
    // This spans all monitors: two of 1920 x 1080 side by side give 3840 x 1080.
    const ScreenSize whole{DisplayWidth(display, screen), DisplayHeight(display, screen)};
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    // As SDL does: the monitors as RandR (1.3 or later) lists them, the primary one first.
    if (!XRRQueryExtension(display, &event, &error) || !XRRQueryVersion(display, &major, &minor) ||
        major < 1 || (major == 1 && minor < 3)) {
        // Version 1.2 ends here, while 1.3 and 2.0 go on: the two requests below came with 1.3.
        return whole;
    }
    const Window root = RootWindow(display, screen);
    std::unique_ptr<XRRScreenResources, decltype(&XRRFreeScreenResources)> resources(
        XRRGetScreenResourcesCurrent(display, root), &XRRFreeScreenResources);
    if (!resources || resources->noutput == 0) return whole;
    const RROutput primary = XRRGetOutputPrimary(display, root);
    if (primary != None) {
        if (const auto size = Lit(display, resources.get(), primary)) return size;
    }
    for (int k = 0; k < resources->noutput; ++k) {
        // The primary output, if there is one, has already failed Lit above.
        if (resources->outputs[k] == primary) continue;
        if (const auto size = Lit(display, resources.get(), resources->outputs[k])) return size;
    }
    return whole;
}

}  // namespace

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
    // When the display cannot be opened, the size stays empty.
    if (connection_->display != nullptr) size_ = FirstDisplay(connection_->display);
}

// Defined here, where Connection is complete, as unique_ptr needs to delete it.
ScreenGuess::~ScreenGuess() = default;

}  // namespace plimbo::platform
