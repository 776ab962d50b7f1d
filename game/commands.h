// The main loop and every command that a key of it runs, with the fame and police adjustments.
#pragma once

#include <cstdint>

#include "screen/keyboard.h"

extern KeyCode LastKey; // the last key word read, by the main loop or the shop

void MainLoop();

// Keys 6 to 9 of the main loop.
void DumpWare();
void SellFame();
void BuyHint();
void MoveAway();

// Cracking and bug fixing (keys 2 and 3).
void AddWorkTime(double hours);
void CrackWare();
void FixBugs();

// Selling and uploading (keys 4 and 5).
void ComputeWareQuality();
void SellWare();
void UploadWare();

// Fame and the police pursuit.
void FameUp(std::int16_t amount);
void FameDown(std::int16_t amount);
void PoliceAway(std::int16_t amount);
void PoliceCloser(std::int16_t amount);
