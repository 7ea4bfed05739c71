// The texts of the program's screens that the end-to-end tests wait for and
// look for, each exactly as the program writes it. A screen whose text
// changes is one edit here, and the golden files show the change byte for
// byte. A test that needs only the part of a text a narrow window shows
// spells that part out where it waits for it.
//
//   ASSERT_TRUE(e2e::press(p, "9", e2e::kPrnPrompt)) << p.dump();
#pragma once

namespace e2e {

// ---------------------------------------------------------------- the menu

// The banner's first row as the screen shows it (the program writes a tab,
// then the banner), and its first words, which fit the narrow windows too.
inline constexpr const char* kBannerLine =
    "        Converts GPS YUMA almanac to Satellite Position -  by Quendry";
inline constexpr const char* kBannerStart = "Converts GPS YUMA almanac";
// The line above the menu's keys, and the last key's line: once it shows,
// the menu is whole.
inline constexpr const char* kMenuLine = "ESC = Quit Program";
inline constexpr const char* kMenuKey8 =
    "  8 = Write to file full summary of LLA diff (SP3 - Almanac) for all SV's";
inline constexpr const char* kMenuLast =
    "  9 = Write to file XYZ diff (SP3 - Almanac) for individual SV";

// ---------------------------------------------------------------- key 1: the live display

// Its title up to the site's longitude, its PC time line up to the time, and
// the column header above the satellites' rows.
inline constexpr const char* kLiveTitleStart = "     GPS SV's above LON: ";
inline constexpr const char* kPcTime = "PC Local Time = ";
inline constexpr const char* kLiveHeader =
    "PRN     Az      El          Rel XYZ (Km)      Range (Km)";

// ---------------------------------------------------------------- key 2: the sky plot

// The keys line under the plot, the unhealthy satellites left out as at the
// start ("u" takes them in).
inline constexpr const char* kSkyKeys =
    "+ = Mask up   - = Mask down   u = Use unhealthy   any other Key to Quit";

// ---------------------------------------------------------------- key 3: the plan

// Its prompts, in the order it asks them (the window's default is 2 for a
// plan of three hours or more), and the end of the keys line of every page
// but the last ("Page 1 of 4: any key for the next page, ESC for the menu").
inline constexpr const char* kStartPrompt = "Start (YYYY-MM-DD HH:MM, Enter = now) > ";
inline constexpr const char* kHoursPrompt = "Hours [24] > ";
inline constexpr const char* kMaskPrompt = "Elevation mask in degrees [10] > ";
inline constexpr const char* kWindowPrompt = "Window hours [2] > ";
inline constexpr const char* kPlanClosing = ": any key for the next page, ESC for the menu";

// ---------------------------------------------------------------- key 7: the almanac listing

// The prompt under each satellite's record.
inline constexpr const char* kListingPrompt = "ESC for Menu, any key for next Satellite";

// ---------------------------------------------------------------- keys 8 and 9: the SP3 reports

// Key 8's closing line, and key 9's PRN prompt (shown again after each
// export; an empty answer goes back to the menu).
inline constexpr const char* kSummaryClosing = "Press any Key to return to Menu...";
inline constexpr const char* kPrnPrompt = "Please Input PRN of satellite you require > ";

// ---------------------------------------------------------------- the fatal-error screen

// Its last line: the program waits for a key, then ends with exit code 1.
inline constexpr const char* kFatalPrompt = "Press any Key to Quit";

}  // namespace e2e
