// Vistrane's entry point. The editor window is not built yet: the program
// starts its libraries, says so and exits cleanly.

#include <cstdio>

#include "engine/CoreFilterObject.h"

int main() {
    engine::CoreFilterObject defaults;
    std::printf("Vistrane: the editing window is not available yet (in-focus default %.0f K).\n",
                double(defaults.inFocusBrightness.floatValue()));
    return 0;
}
