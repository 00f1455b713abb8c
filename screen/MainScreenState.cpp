/*
 * The constructor and destructor are defined here, where types the header only forward-declares
 * are complete, as deleting the unique_ptr's OpenPanel requires.
 */
#include "screen/MainScreenState.h"

#include "Algorithms/FaceBlurManager.h"
#include "Algorithms/GrabCut/CvGrabCutController.h"
#include "Algorithms/GrabCut/GrabCutManager.h"
#include "platform/ui/OpenPanel.h"

namespace screen {

MainScreenState::MainScreenState() = default;
MainScreenState::~MainScreenState() = default;

}  // namespace screen
