// The main screen: banner, site block, menu, one key.
#pragma once

#include "input/session.h"

// Draws the main screen and acts on keys until ESC, which ends the program.
[[noreturn]] void run_main_menu(Session* session);
// One pass: draws the screen, reads one key, runs its choice. Returns false on ESC.
bool main_menu_pass(Session* session);
