// The main screen: banner, site block, menu, one key.
#pragma once

#include "input/session.h"
#include "sky/sky_view.h"

// Draws the main screen and acts on keys until ESC, which ends the program.
// `sky` (the site's horizon, key 2's `u`) stays from one key to the next.
[[noreturn]] void run_main_menu(Session* session, SkyChoices* sky);
// One pass: draws the screen, reads one key, runs its choice. Returns false on ESC.
bool main_menu_pass(Session* session, SkyChoices* sky);
// The same without a horizon, key 2's `u` forgotten after the pass.
bool main_menu_pass(Session* session);
