#include "engine/Utils.h"

namespace engine {

Utils& Utils::sharedUtils() {
    static Utils* shared = new Utils();  // never destroyed: used until exit from any thread
    return *shared;
}

}  // namespace engine
