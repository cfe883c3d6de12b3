// Plimbo: the game's program. It takes no options; its working folder holds its files.
#include "platform/startup.h"

int main() {
    return plimbo::platform::RunGame();
}
