// Where Xlib keeps the parsed table of compose sequences (dead keys, the Compose key) that the
// name box's accented letters go through.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace plimbo::platform {

// The folder the game names in XCOMPOSECACHE before SDL starts; nothing to leave it be.
// Opening the input method, SDL has Xlib read the locale's table of some 6000 sequences: about
// 11 ms of every start, before the window. Xlib can keep that table parsed in a cache folder
// and read it back the next time, but keeps one only where the user named it or made
// ~/.compose-cache. Otherwise the game names a folder of its own in the user's cache, so the
// table and so the typing stay the same. Xlib keeps no cache for root (uid 0). `getenv` reads
// the environment; `isFolder` says whether a folder is there.
std::optional<std::string> ComposeCacheToName(
    const std::function<const char*(const char*)>& getenv,
    const std::function<bool(const std::string&)>& isFolder, unsigned uid);

// Makes the folder (and those it lies in) for the user alone where it is missing. True when
// it is then a folder of the user's, itself no link, that holds only plain files: Xlib may
// write there, and opens the file it finds there, which would wait for ever were it a pipe.
bool MakeComposeCacheFolder(const std::string& folder, unsigned uid);

// Names the folder when there is one to name and it could be made. Before any thread starts:
// the environment changes.
void NameTheComposeCache();

}  // namespace plimbo::platform
