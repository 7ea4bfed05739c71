// Menu key 8's screen: the title, a star per satellite, the threshold lines
// and the wait for a key, around the run of sp3/lla_summary.h.
#pragma once

#include "common/failure.h"
#include "input/session.h"

// A key waiting before or while sp3.txt is read returns at once. A failure
// is left to the caller to show.
Failure run_lla_summary(const Session& session);
