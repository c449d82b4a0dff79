// Commands of the framework tests' own program (tests/unit/UiRouting_win.cpp),
// by who handles them, and the strings it has: plain #defines, read by windres for
// tests/unit/UiRouting.rc and by the test.
#pragma once

#define ID_TEST_ALL 40001                       // view, document, frame and application
#define ID_TEST_DOC_UP 40002                    // document, frame and application
#define ID_TEST_FRAME_UP 40003                  // frame and application
#define ID_TEST_APP_ONLY 40004                  // application
#define ID_TEST_NOBODY 40005                    // no handler anywhere
#define ID_TEST_SWITCHED 40006                  // document; its update handler follows g_bSwitchedOn
#define ID_TEST_CHECKED 40007                   // application; the frame's update handler checks it
#define ID_TEST_ACCEL_ONLY 40008                // view; in no menu; update handler follows g_bSwitchedOn
#define ID_TEST_RANGE 41000                     // 41000..41003 handled by the view as a range
#define ID_TEST_RANGE_ITEM (ID_TEST_RANGE + 2)  // the one of them in the menu

#define IDR_TEST_FRAME 200  // the frame's menu and accelerators

// The data-exchange dialog: a text edit, a number edit, a check box, a radio group
// of three and an edit in the next group, OK and Cancel.
#define IDD_TEST_DIALOG 201
#define IDC_TEST_NAME 100
#define IDC_TEST_COUNT 101
#define IDC_TEST_FLAG 102
#define IDC_TEST_CHOICE0 103  // the group's first button; 104 and 105 follow
#define IDC_TEST_CHOICE1 104
#define IDC_TEST_CHOICE2 105
#define IDC_TEST_NEXT 106

#define IDS_TEST_JAPANESE 40100  // a text outside ASCII, for the code-page conversion
#define IDS_TEST_MISSING 40101   // in no string table
