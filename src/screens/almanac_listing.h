// Menu key 7: the almanac records one at a time.
#pragma once

#include "input/almanac.h"

void almanac_listing(const AlmanacTable& table);
// Writes the record in `slot` of `table` in the listing's format.
void print_almanac_record(const AlmanacTable& table, int slot);
