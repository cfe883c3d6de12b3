/*
 * Remembers held controls whatever the context, so that the first See in the box can mute them.
 */
#include "pad/name_box_guard.h"

namespace plimbo::pad {

void NameBoxGuard::See(Context context, std::uint64_t now) {
    if (context != Context::NameBox) {
        inBox_ = false;
        kept_.reset();
        return;
    }
    if (inBox_) return;
    inBox_ = true;
    openedAt_ = now;
    kept_ = held_;
}

bool NameBoxGuard::Press(Control control, std::uint64_t now) {
    const std::size_t i = Index(control);
    held_.set(i);
    // Opened at 5000, a press at 5999 is kept out and a fresh one at 6000 acts.
    if (inBox_ && now < openedAt_ + kNameBoxQuiet) kept_.set(i);
    return !kept_[i];
}

void NameBoxGuard::Release(Control control) {
    const std::size_t i = Index(control);
    held_.reset(i);
    kept_.reset(i);
}

}  // namespace plimbo::pad
