// The rules' constants that more than one part of the game uses.
#pragma once

#include <cstdint>

// The title bar's, the score screen's and standard output's first line; translated where shown.
inline constexpr char Banner[] = "ZoLTaRiNoMaGGaPuRaaNi -- wAREz SiMULAaTT0Ri - VERSIO 1.00"; // text:

inline constexpr std::int32_t TopSkill = 10;       // the master's level
inline constexpr std::int32_t HintPrice = 600;     // markkaa for a hint on the police
inline constexpr std::int32_t MovePrice = 2000;    // markkaa for moving house
inline constexpr std::int32_t MoveDistance = 3000; // the police distance after a move

// The values a game starts with.
inline constexpr std::int32_t StartMoney = 500;
inline constexpr std::int32_t StartFame = 0;
inline constexpr std::int32_t StartSkill = 1;
inline constexpr std::int32_t StartPoliceDistance = 3000;
