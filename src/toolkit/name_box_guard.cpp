/*
 * Copies the held controls into a kept-out set when the box opens, adds those pressed during the
 * quiet time, and frees each on release.
 */
#include "toolkit/name_box_guard.h"

namespace tk {

void NameBoxGuard::See(bool nameBox, std::uint64_t now) {
    if (!nameBox) {
        inBox_ = false;
        kept_.clear();
        return;
    }
    if (inBox_) return;
    inBox_ = true;
    openedAt_ = now;
    kept_ = held_;
}

bool NameBoxGuard::Press(int control, std::uint64_t now) {
    held_.insert(control);
    // Opened at 5000, the box keeps out a press at 5999 but not one at 6000.
    if (inBox_ && now < openedAt_ + kNameBoxQuiet) kept_.insert(control);
    return Lets(control);
}

void NameBoxGuard::Release(int control) {
    held_.erase(control);
    kept_.erase(control);
}

}  // namespace tk
