// The TitleBar and StatusPanel (fame, skill, money, the held ware) and the main menu.
#pragma once

void ShowStatus();
void ShowMainMenu();
