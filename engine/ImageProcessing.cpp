/*
 * Keeps the shared instance on the heap, so program exit never destroys it.
 */
#include "engine/ImageProcessing.h"

namespace engine {

ImageProcessing& ImageProcessing::sharedInstance() {
    static ImageProcessing* shared = new ImageProcessing();
    return *shared;
}

}  // namespace engine
