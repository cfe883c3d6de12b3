// The sound library read on a thread of its own while SDL starts up: most of SDL's start-up
// is spent waiting on the display, and the activation takes the library as it was read.
#pragma once

#include <pthread.h>

#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "sound/sound_library.h"

namespace plimbo {

class SoundLibraryAhead {
  public:
    explicit SoundLibraryAhead(std::string path)
        : reading_([this, path = std::move(path)] {
              pthread_setname_np(pthread_self(), "plimbo-library");
              try {
                  failure_ = library_.LoadFromFile(path);
              } catch (const std::exception& error) {
                  failure_ = error.what();
              }
          }) {}
    ~SoundLibraryAhead() { Wait(); }
    SoundLibraryAhead(const SoundLibraryAhead&) = delete;
    SoundLibraryAhead& operator=(const SoundLibraryAhead&) = delete;

    // What the library's LoadFromFile returned; the sounds go into `into`.
    std::optional<std::string> TakeInto(TDGCSoundLib& into) {
        Wait();
        into = std::move(library_);
        return failure_;
    }

  private:
    void Wait() {
        if (reading_.joinable()) reading_.join();
    }

    TDGCSoundLib library_;
    std::optional<std::string> failure_;
    std::thread reading_;  // last: it starts once the rest is made
};

}  // namespace plimbo
