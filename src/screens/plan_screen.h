// Menu key 3: the visibility and DOP plan for the next 24 hours, asked for,
// appended to PLAN.CSV and shown as a chart.
#pragma once

#include "common/failure.h"
#include "input/session.h"
#include "sky/sky_view.h"

// The mask typed at the prompt: an empty answer gives 10, a whole number from
// 0 to 60 (blanks around it allowed) gives itself, anything else -1.
int parse_mask_answer(const char* answer);

// Asks the mask, computes the plan from the PC clock's current time, appends
// it to PLAN.CSV (its title line, header and rows, under the file's lock),
// shows the chart with the plan's notes and waits for a key. ESC or the end
// of input at the prompt returns at once, with nothing written. A PLAN.CSV
// failure comes back at once, to be shown by the caller (bell, message, exit
// code 1).
// The plan counts the satellites key 2 would: above the mask and the
// horizon of `choices`, unhealthy ones only when key 2's `u` has them used.
Failure run_visibility_plan(const Session& session, const SkyChoices& choices = {});
