// The numbers of the program's controls and commands, shared by the resource tables and the
// handlers that answer them.
#pragma once

// Main window.
inline constexpr int ID_DATETEXT = 500;   // date line
inline constexpr int ID_DAYTEXT = 502;    // day-text area
inline constexpr int ID_CLOCK = 504;      // clock
inline constexpr int ID_HELP = 510;       // Help, button and menu command
inline constexpr int ID_SEARCH = 511;     // Search, button and menu command
inline constexpr int ID_SHOWDATE = 512;   // Show date, button and menu command
inline constexpr int ID_EDITFILES = 513;  // Edit files, button and menu command
inline constexpr int ID_QUIT = 514;       // Quit button
inline constexpr int ID_DATELABEL = 517;  // label left of the date line

// Menu commands without a button.
inline constexpr int CM_WORLDCLOCK = 505;
inline constexpr int CM_ABOUT = 531;

// World-clock dialog.
inline constexpr int ID_CLOCKLIST = 506;
inline constexpr int ID_LOCALTIME = 507;

// Edit-files dialog.
inline constexpr int ID_OPENEDITOR = 521;
inline constexpr int ID_NAMEDAYS = 522;
inline constexpr int ID_HISTORY = 523;
inline constexpr int ID_BIRTHDAYS = 524;
inline constexpr int ID_REMINDERS = 525;
inline constexpr int ID_WORDOFDAY = 526;

// The main window's icon.
inline constexpr int ID_ALMIKO_ICON = 1;

// The names of the menu and the dialog templates, as the program has always called them.
inline constexpr const char* MAIN_MENU = "MENU_1";
inline constexpr const char* EDIT_FILES_DIALOG = "EDITOI_DIALOG";
inline constexpr const char* WORLD_CLOCK_DIALOG = "DIALOG_1";
