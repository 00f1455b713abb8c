#pragma once
// The editing screen's colours for drawing into matrices, blue-green-red with
// a fourth component 0, the same set as the GrabCut controller's. Nothing on
// the screen draws with them yet.

#include <opencv2/core.hpp>

namespace screen {

inline const cv::Scalar kDrawingRed(0, 0, 255, 0);
inline const cv::Scalar kDrawingPink(230, 130, 255, 0);
inline const cv::Scalar kDrawingBlue(255, 0, 0, 0);
inline const cv::Scalar kDrawingLightBlue(255, 255, 160, 0);
inline const cv::Scalar kDrawingGreen(0, 255, 0, 0);
inline const cv::Scalar kDrawingWhite(255, 255, 255, 0);
inline const cv::Scalar kDrawingGrey(128, 128, 128, 0);

}  // namespace screen
