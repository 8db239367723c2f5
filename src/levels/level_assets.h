#pragma once
// The pictures, clips and sounds a level screen shows and plays, by the names the art carries.

namespace kalvorin::level_assets {

// Status lamp beside the base block.
inline constexpr const char* kLampFail = "levelFail";
inline constexpr const char* kLampRunning = "timerRunning";
inline constexpr const char* kLampSuccess = "levelSuccess";

// Panels and result buttons.
inline constexpr const char* kLostPanel = "lostbox";
inline constexpr const char* kWonPanel = "wonbox1";
inline constexpr const char* kRecordPanel = "recordwonbox1";
inline constexpr const char* kForwardButton = "buttonforward";
inline constexpr const char* kBackButton = "backwards";
inline constexpr const char* kRetryButton = "tryagain";
inline constexpr const char* kCloseButton = "buttonclose";
inline constexpr const char* kStarClip = "star";

// The two buttons pinned to the top of the screen.
inline constexpr const char* kSettingsButton = "einstellungen";
inline constexpr const char* kDropButton = "drop_btn";

// Ground tile, base block and rotor clips.
inline constexpr const char* kGroundTileClip = "bg1";
inline constexpr const char* kBaseBlockClip = "smallbox4Gold";

// Sounds: the level music, the win and loss sounds, the soft and hard knocks.
inline constexpr const char* kLevelMusic = "musicLevel";
inline constexpr const char* kLossSound = "soundLose";
inline constexpr const char* kWinSound = "soundWin";
inline constexpr const char* kSoftKnock = "knockSoft";
inline constexpr const char* kHardKnock = "knockHard";

}  // namespace kalvorin::level_assets
