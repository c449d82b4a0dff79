// Every resource number and command id of the program, in one place. Read by
// windres for res/skiv.rc (RC_INVOKED) and by the C++ code; keep it to #defines so
// both can use it.
#pragma once

// ---- Resources --------------------------------------------------------------
#define IDR_MAINFRAME 128  // menu, accelerators, icon, tool bar, document string

#define IDD_ABOUTBOX 100
#define IDD_SELECT_RANGE 130
#define IDD_BATCH 132
#define IDD_BATCH_CONDITION 133
#define IDD_BATCH_RUN 134
#define IDD_OVERWRITE 135
#define IDD_MARGIN_COLOR 137

// Controls of the About box.
#define IDC_ABOUT_ICON 1000
#define IDC_ABOUT_VERSION 1001
#define IDC_ABOUT_COPYRIGHT 1002

// Controls of the selection range dialog (130): the top-left pixel, the
// bottom-right pixel or the size, each edit with its spin, and the two modes.
#define IDC_RANGE_LEFT 1000
#define IDC_RANGE_TOP 1001
#define IDC_RANGE_RIGHT 1002
#define IDC_RANGE_BOTTOM 1003
#define IDC_RANGE_WIDTH 1004
#define IDC_SPIN_LEFT 1005
#define IDC_SPIN_RIGHT 1006
#define IDC_SPIN_TOP 1007
#define IDC_SPIN_BOTTOM 1008
#define IDC_RANGE_MODE_COORDINATES 1009
#define IDC_RANGE_MODE_SIZE 1010
#define IDC_SPIN_WIDTH 1011
#define IDC_RANGE_HEIGHT 1012
#define IDC_SPIN_HEIGHT 1013

// Controls of the margin colour dialog (137): the corner whose pixel gives the
// margin's colour, and the tolerance of that colour with its spin and its range.
#define IDC_MARGIN_TOP_LEFT 1054
#define IDC_MARGIN_TOP_RIGHT 1055
#define IDC_MARGIN_BOTTOM_LEFT 1056
#define IDC_MARGIN_BOTTOM_RIGHT 1057
#define IDC_MARGIN_TOLERANCE 1063
#define IDC_SPIN_MARGIN_TOLERANCE 1064
#define IDC_MARGIN_TOLERANCE_RANGE 1068

#ifndef RC_INVOKED
static_assert(IDC_MARGIN_TOP_RIGHT == IDC_MARGIN_TOP_LEFT + 1 && IDC_MARGIN_BOTTOM_LEFT == IDC_MARGIN_TOP_LEFT + 2 &&
                  IDC_MARGIN_BOTTOM_RIGHT == IDC_MARGIN_TOP_LEFT + 3,
              "the corner buttons are one radio group in the order of the corner index");
#endif

// Controls of the batch dialog (132): the targets (a folder with a kind of file,
// or a list of files), the save folder, the save format, the text added to the
// saved names, the selection, margin removal with the corner and tolerance it
// takes, conditions and the run.
#define IDC_BATCH_FOLDER_MODE 1016
#define IDC_BATCH_FILES_MODE 1017
#define IDC_BATCH_TARGET_FOLDER 1018
#define IDC_BATCH_BROWSE_TARGET_FOLDER 1019
#define IDC_BATCH_FILES 1020
#define IDC_BATCH_ADD_FILE 1021
#define IDC_BATCH_REMOVE_FILE 1022
#define IDC_BATCH_REMOVE_ALL_FILES 1023
#define IDC_BATCH_BROWSE_TARGET_FILES 1030
#define IDC_BATCH_SAVE_FOLDER 1031
#define IDC_BATCH_BROWSE_SAVE_FOLDER 1032
#define IDC_BATCH_SUFFIX 1033
#define IDC_BATCH_SELECTION 1034
#define IDC_BATCH_EXECUTE 1035
#define IDC_BATCH_CONDITIONS 1037
#define IDC_BATCH_KIND 1048
#define IDC_BATCH_EXCLUDE_MARGINS 1059
#define IDC_BATCH_FORMAT_BMP 1061
#define IDC_BATCH_FORMAT_PNG 1062
#define IDC_BATCH_MARGIN_RULE 1070

// Controls of the batch conditions dialog (133); the tolerance of the pixel
// comparison has its label, its field, the field's spin and its range.
#define IDC_CONDITION_ON 1024
#define IDC_CONDITION_COLOR_EQUAL 1025
#define IDC_CONDITION_SIZE_EQUAL 1026
#define IDC_CONDITION_IMAGE_EQUAL 1027
#define IDC_CONDITION_REGION_RING 1028
#define IDC_CONDITION_REGION_OUTSIDE 1029
#define IDC_CONDITION_TOLERANCE_LABEL 1065
#define IDC_CONDITION_TOLERANCE 1066
#define IDC_SPIN_CONDITION_TOLERANCE 1067
#define IDC_CONDITION_TOLERANCE_RANGE 1069
#define IDC_CONDITION_TOLERANCE_BOTH 1071

// Controls of the batch log window (134): the log; button 1 stops the run and
// button 2 closes the window once it is over.
#define IDC_BATCH_LOG 1040

// Controls of the overwrite question (135): the path, and the answers besides
// はい (1) and ｷｬﾝｾﾙ (2): いいえ is 7, as the message boxes' No.
#define IDC_OVERWRITE_PATH 1050
#define IDC_OVERWRITE_NO 7
#define IDC_OVERWRITE_ALL 1043

// ---- Strings ----------------------------------------------------------------
#define IDS_APP_TITLE 57344     // "skiv": profile name and message-box caption
#define IDS_IDLE_MESSAGE 57345  // the status line's idle text

// ---- Commands ---------------------------------------------------------------
// File menu and document.
#define ID_FILE_NEW 57600
#define ID_FILE_OPEN 57601
#define ID_FILE_SAVE 57603
#define ID_FILE_SAVE_AS 57604
#define ID_FILE_NEXT 32802
#define ID_FILE_PREV 32803
#define ID_FILE_ENCLOSURE_SUCCESSION 32776
#define ID_FILE_BATCH 32771
#define ID_APP_EXIT 57665

// Edit menu.
#define ID_EDIT_CLEAR_SELECTION 57643
#define ID_EDIT_SELECT_RANGE 32772
#define ID_EDIT_REMOVE_MARGINS 32801

// Clipboard and pane keys of the accelerator table; nothing handles them.
#define ID_EDIT_COPY 57634
#define ID_EDIT_CUT 57635
#define ID_EDIT_PASTE 57637
#define ID_NEXT_PANE 57680
#define ID_PREV_PANE 57681

// Selection by one pixel (keys and tool bar).
#define ID_MOVE_LEFT 32782
#define ID_MOVE_UP 32783
#define ID_MOVE_RIGHT 32784
#define ID_MOVE_DOWN 32785
#define ID_RESIZE_LEFT 32777   // right edge one pixel left
#define ID_RESIZE_UP 32778     // bottom edge one pixel up
#define ID_RESIZE_RIGHT 32779  // right edge one pixel right
#define ID_RESIZE_DOWN 32781   // bottom edge one pixel down

// Selection by 32 pixels (keys only).
#define ID_MOVE_LEFT32 32792
#define ID_MOVE_UP32 32793
#define ID_MOVE_RIGHT32 32794
#define ID_MOVE_DOWN32 32795
#define ID_RESIZE_LEFT32 32796
#define ID_RESIZE_UP32 32797
#define ID_RESIZE_RIGHT32 32798
#define ID_RESIZE_DOWN32 32799

// View menu.
#define ID_VIEW_INSIDE 32773
#define ID_VIEW_OUTSIDE 32774
#define ID_VIEW_BK_BLACK 32788
#define ID_VIEW_BK_WHITE 32789
#define ID_VIEW_BK_FRAME 32790
#define ID_VIEW_TOPMOST 32805
#define ID_VIEW_THICKFRAME 32807
#define ID_VIEW_TOOLBAR 59392     // also the tool bar's window id
#define ID_VIEW_STATUS_BAR 59393  // also the status bar's window id

// Help menu.
#define ID_APP_ABOUT 57664
#define ID_HELP_CONTENTS 57666

// Stored selections: recall slot i is ID_RECALL_SELECTION_FIRST + i, store into
// slot i is ID_STORE_SELECTION_FIRST + i (slot n, one past the last, is "new").
#define ID_RECALL_SELECTION_FIRST 1024
#define ID_RECALL_SELECTION_LAST 1039
#define ID_STORE_SELECTION_FIRST 1040
#define ID_STORE_SELECTION_LAST 1055
#define STORED_SELECTION_SLOTS 16

// The tool bar's buttons from left to right, 0 for a separator; one image per
// button in res/toolbar.bmp, which res/make_toolbar.py draws in this order.
#define TOOLBAR_BUTTONS                                                                                          \
    ID_FILE_OPEN, ID_FILE_SAVE_AS, 0, ID_EDIT_CLEAR_SELECTION, ID_EDIT_SELECT_RANGE, ID_EDIT_REMOVE_MARGINS, 0,  \
        ID_MOVE_LEFT, ID_MOVE_RIGHT, ID_MOVE_UP, ID_MOVE_DOWN, 0, ID_RESIZE_LEFT, ID_RESIZE_RIGHT, ID_RESIZE_UP, \
        ID_RESIZE_DOWN, 0, ID_VIEW_INSIDE, ID_VIEW_OUTSIDE, 0, ID_APP_ABOUT

#ifndef RC_INVOKED
static_assert(ID_RECALL_SELECTION_LAST - ID_RECALL_SELECTION_FIRST + 1 == STORED_SELECTION_SLOTS,
              "one recall command per stored-selection slot");
static_assert(ID_STORE_SELECTION_LAST - ID_STORE_SELECTION_FIRST + 1 == STORED_SELECTION_SLOTS,
              "one store command per stored-selection slot");
static_assert(ID_STORE_SELECTION_FIRST == ID_RECALL_SELECTION_LAST + 1, "the two stored-selection ranges are adjacent");
#endif

// ---- The framework's own ids ------------------------------------------------
// ui/ knows these under its own names (ui/UiIds.h), since it knows nothing of the
// program; they must be the program's.
#ifndef RC_INVOKED
#include "ui/UiIds.h"
static_assert(UI_IDS_APP_TITLE == IDS_APP_TITLE, "the framework reads the program's title string");
static_assert(UI_IDS_IDLEMESSAGE == IDS_IDLE_MESSAGE, "the framework shows the program's idle text");
static_assert(UI_ID_FILE_NEW == ID_FILE_NEW, "the framework carries out the program's New command");
static_assert(UI_ID_APP_EXIT == ID_APP_EXIT, "the framework carries out the program's Exit command");
static_assert(UI_IDW_TOOLBAR == ID_VIEW_TOOLBAR, "the tool bar's window id is its show/hide command");
static_assert(UI_IDW_STATUS_BAR == ID_VIEW_STATUS_BAR, "the status bar's window id is its show/hide command");
#endif
