#pragma once
// The statuses a run ends with, the host contract's Ending a run table in code.

#include <array>

namespace zoomling {

inline constexpr int kGraphicsStartupFailedStatus = 1;  // the program's own, after a failed start-up
inline constexpr int kBadSetupStatus = 2;
inline constexpr int kNoKeystrokeCanArriveStatus = 3;
inline constexpr int kTimeLimitStatus = 4;
inline constexpr int kOutputLostStatus = 5;
inline constexpr int kDisplayLostStatus = 6;
inline constexpr int kInternalErrorStatus = 70;

inline constexpr std::array kExitStatuses = {0,
                                             kGraphicsStartupFailedStatus,
                                             kBadSetupStatus,
                                             kNoKeystrokeCanArriveStatus,
                                             kTimeLimitStatus,
                                             kOutputLostStatus,
                                             kDisplayLostStatus,
                                             kInternalErrorStatus};

}  // namespace zoomling
