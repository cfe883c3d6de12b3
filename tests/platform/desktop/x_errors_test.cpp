// Which X protocol errors the game lets pass: only an event sent to a window that is gone.
#include "platform/desktop/x_errors.h"

#include <gtest/gtest.h>
// After GoogleTest: the X headers' macros (None, Bool) would clash with its names.
#include <X11/X.h>
#include <X11/Xproto.h>

namespace plimbo::platform {
namespace {

TEST(XErrors, OnlyAnEventSentToAGoneWindowPasses) {
    struct Case {
        unsigned char error;
        unsigned char request;
        bool passes;
    };
    const Case cases[] = {
        {BadWindow, X_SendEvent, true},
        {BadWindow, X_ChangeProperty, false},  // a request of the game's about its own window
        {BadValue, X_SendEvent, false},
        {BadAlloc, X_PutImage, false},
        {BadMatch, X_SendEvent, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsEventToGoneWindow(c.error, c.request), c.passes)
            << "error " << int{c.error} << " of request " << int{c.request};
    }
}

}  // namespace
}  // namespace plimbo::platform
