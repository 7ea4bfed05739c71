// Menu key 9's screen: asks for PRNs and exports each (sp3/xyz_export.h),
// until an empty answer or a key waiting before the next.
#pragma once

#include "common/failure.h"
#include "input/session.h"

// A failure (sp3.txt missing, the report file) is left to the caller to show.
Failure run_xyz_difference(const Session& session);
