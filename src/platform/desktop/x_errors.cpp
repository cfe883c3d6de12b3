#include "platform/desktop/x_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace plimbo::platform {

namespace {

// The handler the X library had before ours: it can call only a plain function.
XErrorHandler before = nullptr;

int OnError(Display* display, XErrorEvent* error) {
    if (IsEventToGoneWindow(error->error_code, error->request_code)) return 0;
    return before != nullptr ? before(display, error) : 0;
}

}  // namespace

bool IsEventToGoneWindow(int errorCode, int requestCode) {
    return errorCode == BadWindow && requestCode == X_SendEvent;
}

void LetEventsToGoneWindowsPass() {
    if (before == nullptr) before = XSetErrorHandler(OnError);
}

}  // namespace plimbo::platform
