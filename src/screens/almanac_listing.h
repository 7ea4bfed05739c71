// Menu key 7: the almanac records one at a time.
#pragma once

void almanac_listing();
void print_almanac_record(int slot);
