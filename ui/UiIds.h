// Identifiers the framework layer itself knows: the application title and idle
// message strings, the commands it carries out on its own, and the child-window
// ids of the bars and the view. Plain #defines so resource scripts can use them;
// res/resource.h checks that the program's ids agree with them.
#pragma once

#define UI_IDS_APP_TITLE 57344    // string: the application's title ("skiv")
#define UI_IDS_IDLEMESSAGE 57345  // string: the status line's idle text

#define UI_ID_FILE_NEW 57600  // the one document is emptied and made new
#define UI_ID_APP_EXIT 57665  // closes the main frame, which ends the program

#define UI_IDW_TOOLBAR 59392     // tool bar window (and its show/hide command)
#define UI_IDW_STATUS_BAR 59393  // status bar window (and its show/hide command)
#define UI_IDW_PANE_FIRST 59648  // the view inside the main frame
