// plimbo-sim [SCRIPT]: runs a script (standard input when no file is given) against the
// game's main window with no screen and prints the trace.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "sim/simulator.h"

namespace {

// The whole stream as bytes; false with errno set when it cannot be read (a folder, say).
bool ReadAll(std::FILE* in, std::string& bytes) {
    char buffer[65536];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        bytes.append(buffer, count);
    return std::ferror(in) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::cerr << "usage: plimbo-sim [SCRIPT]\n";
        return 2;
    }
    std::string bytes;
    const char* name = argc == 2 ? argv[1] : "the standard input";
    std::FILE* in = argc == 2 ? std::fopen(argv[1], "rb") : stdin;
    if (in == nullptr || !ReadAll(in, bytes)) {
        std::cerr << "plimbo-sim: cannot read " << name << ": " << std::strerror(errno) << '\n';
        return 2;
    }
    if (in != stdin) std::fclose(in);
    // Nothing is written to the trace before the whole script has been checked.
    const int status = plimbo::sim::RunScript(bytes, std::cout, std::cerr);
    std::cout.flush();
    return std::cout ? status : 1;
}
