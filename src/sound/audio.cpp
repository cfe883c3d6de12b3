/*
 * Passes a library's sounds to the back-end, whose latest answer Ready() repeats.
 */
#include "sound/audio.h"

namespace plimbo {

bool TDGCAudio::SetSoundLibrary(const TDGCSoundLib& library) {
    ready_ = backend_.Prepare(library.Sounds());
    return ready_;
}

}  // namespace plimbo
