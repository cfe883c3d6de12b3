/*
 * Asks the X server for a monitor's size over a short-lived connection of its own. GuessScreenSize
 * tries the primary output, then the others in the server's order, and Lit turns away those
 * showing nothing. Once the display is open, a failed RandR step falls back to the size of the
 * whole X screen, so only a missing display gives no answer.
 */
#include "platform/screen_guess.h"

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
    // A monitor can be plugged in yet switched off: it is then connected but has no CRTC driving
    // it.
    if (!info || info->connection != RR_Connected || info->crtc == None) return std::nullopt;
    std::unique_ptr<XRRCrtcInfo, decltype(&XRRFreeCrtcInfo)> crtc(
        XRRGetCrtcInfo(display, resources, info->crtc), &XRRFreeCrtcInfo);
    if (!crtc || crtc->width == 0 || crtc->height == 0) return std::nullopt;
    return ScreenSize{static_cast<int>(crtc->width), static_cast<int>(crtc->height)};
}

}  // namespace

std::optional<ScreenSize> GuessScreenSize() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return std::nullopt;
    // Declared before the RandR resources, so destroyed after them: the connection closes last, on
    // every return.
    std::unique_ptr<Display, decltype(&XCloseDisplay)> display(XOpenDisplay(name), &XCloseDisplay);
    if (!display) return std::nullopt;
    const int screen = DefaultScreen(display.get());
    // Spans all monitors of the X screen: two of 1920 x 1080 side by side give 3840 x 1080.
    const ScreenSize whole{DisplayWidth(display.get(), screen),
                           DisplayHeight(display.get(), screen)};
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    // As SDL does: the monitors as RandR (1.3 or later) lists them, the primary one first.
    if (!XRRQueryExtension(display.get(), &event, &error) ||
        !XRRQueryVersion(display.get(), &major, &minor) || major < 1 || (major == 1 && minor < 3)) {
        return whole;
    }
    const Window root = RootWindow(display.get(), screen);
    // The "Current" call returns the configuration the server already holds, without probing the
    // outputs again, which can be slow. It and the primary output query came with RandR 1.3, hence
    // the version test above.
    std::unique_ptr<XRRScreenResources, decltype(&XRRFreeScreenResources)> resources(
        XRRGetScreenResourcesCurrent(display.get(), root), &XRRFreeScreenResources);
    if (!resources || resources->noutput == 0) return whole;
    const RROutput primary = XRRGetOutputPrimary(display.get(), root);
    // A primary output may be named and still be dark, so the search goes on when Lit turns it
    // down.
    if (primary != None) {
        if (const auto size = Lit(display.get(), resources.get(), primary)) return size;
    }
    for (int k = 0; k < resources->noutput; ++k) {
        // Already tried above.
        if (resources->outputs[k] == primary) continue;
        if (const auto size = Lit(display.get(), resources.get(), resources->outputs[k])) {
            return size;
        }
    }
    return whole;
}

}  // namespace plimbo::platform
