// The three story endings, each told over its picture in the BottomArea.
#pragma once

void CaughtEnding();
void MasterEnding();
void LamerEnding();
