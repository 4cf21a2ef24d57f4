/* resource_ids: the numbers of every resource, command and control, shared by the .rc and the code. */
#pragma once

/* Resources that share the main frame's number: menu, accelerators, toolbar, its bitmap, icon, title. */
#define IDR_MAIN_FRAME 128
#define IDR_LIST_CONTEXT_MENU 207
#define IDR_ARRANGE_FILES_MENU 212
#define IDR_ARRANGE_PARTITIONS_MENU 213
#define IDR_TREE_CONTEXT_MENU 218

#define IDB_TREE_IMAGES 201
#define IDB_LIST_SMALL_IMAGES 205
#define IDB_LIST_LARGE_IMAGES 209
#define IDB_HISTORY_BUTTONS 219
#define IDC_SPLITTER_CURSOR 106
#define IDR_COPY_ANIMATION 217

#define IDD_ABOUT_BOX 100
#define IDD_FILE_PAGE 209
#define IDD_PARTITION_PAGE 210
#define IDD_COPY_PROGRESS 214
#define IDD_OVERWRITE_PROMPT 215

/* Commands of the menus, the toolbar and the command table. */
#define ID_UP_ONE_LEVEL 32772
#define ID_PROPERTIES 32777
#define ID_VIEW_LARGE_ICONS 32780
#define ID_VIEW_SMALL_ICONS 32781
#define ID_VIEW_LIST 32782
#define ID_VIEW_DETAILS 32783
#define ID_AUTO_ARRANGE 32788
#define ID_ARRANGE_ICONS 32789
#define ID_ARRANGE_BY_NAME 32790
#define ID_ARRANGE_BY_TYPE 32792
#define ID_ARRANGE_BY_SIZE 32793
#define ID_ARRANGE_BY_DATE 32794
#define ID_COPY_TO 32797
/* Modern mode's file commands, inserted into the list's context menu at run time; one range. */
#define ID_OPEN_FILE 32840
#define ID_OPEN_WITH 32841
#define ID_SAVE_AS 32842
/* Modern mode's View > Refresh, inserted at run time. */
#define ID_VIEW_REFRESH 32870
/* Modern mode's Back and Forward buttons and a search row's command, added at run time. */
#define ID_GO_BACK 32880
#define ID_GO_FORWARD 32881
#define ID_OPEN_CONTAINING_FOLDER 32882
#define ID_APP_ABOUT 57664
#define ID_APP_CLOSE 57665
#define ID_VIEW_TOOLBAR 59393
#define ID_VIEW_STATUS_BAR 59394

/* Commands of the accelerator table that nothing handles. */
#define ID_FILE_NEW 57600
#define ID_FILE_OPEN 57601
#define ID_FILE_SAVE 57603
#define ID_FILE_PRINT 57607
#define ID_EDIT_COPY 57634
#define ID_EDIT_CUT 57635
#define ID_EDIT_PASTE 57637
#define ID_EDIT_UNDO 57643
#define ID_NEXT_PANE 57680
#define ID_PREVIOUS_PANE 57681

/* Child windows of the main frame. */
#define IDC_NAVIGATION_TREE 1000
#define IDC_ITEM_LIST 1001
#define IDC_TOOLBAR 59394
#define IDC_STATUS_BAR 59393
#define IDC_FOLDER_BOX 61204
/* Modern mode's search field and the folder box's typing field, made at run time. */
#define IDC_SEARCH_BOX 61210
#define IDC_ADDRESS_FIELD 61211

/* Strings beyond the command texts. */
#define IDS_IDLE_TEXT 57345
#define IDS_FIRST_SYSTEM_COMMAND 61184
#define IDS_FOLDER_BOX_TIP 61204

/* About box. */
#define IDC_ABOUT_VERSION 1018
#define IDC_ABOUT_DISCLAIMER 1021
#define IDC_ABOUT_MAIL_LINK 1015
#define IDC_ABOUT_WEB_LINK 1023

/* File and partition pages. */
#define IDC_PAGE_ICON 13057
#define IDC_PAGE_NAME 1000
#define IDC_PAGE_FIRST_LINE 13095
#define IDC_PAGE_TYPE_LABEL 13080
#define IDC_PAGE_TYPE 1001
#define IDC_PAGE_LOCATION_LABEL 13089
#define IDC_PAGE_LOCATION 13065
#define IDC_PAGE_SIZE_LABEL 13081
#define IDC_PAGE_SIZE 13064
#define IDC_PAGE_SECOND_LINE 13096
#define IDC_PAGE_CREATED_LABEL 13092
#define IDC_PAGE_CREATED 13072
#define IDC_PAGE_THIRD_LINE 13097
#define IDC_PAGE_MODIFIED_LABEL 13093
#define IDC_PAGE_MODIFIED 13073
#define IDC_PAGE_ACCESSED_LABEL 13094
#define IDC_PAGE_ACCESSED 13074
#define IDC_PAGE_ATTRIBUTES 13075
#define IDC_PAGE_INODE 13076

/* Copy progress dialog and overwrite prompt. */
#define IDC_COPY_PROGRESS_BAR 1004
#define IDC_COPY_PHASE_TEXT 1006
#define IDC_COPY_ITEM_TEXT 1007
#define IDC_COPY_ANIMATION 1013
#define IDC_OVERWRITE_YES 1007
#define IDC_OVERWRITE_YES_TO_ALL 1008
#define IDC_OVERWRITE_NO 1011
#define IDC_OVERWRITE_NO_TO_ALL 8
#define IDC_OVERWRITE_ABORT 3
#define IDC_OVERWRITE_ICON 1010
#define IDC_OVERWRITE_TEXT 1009

#ifndef RC_INVOKED
/* The code computes with these numbers; keep them where it expects them. */
static_assert(ID_VIEW_SMALL_ICONS == ID_VIEW_LARGE_ICONS + 1 && ID_VIEW_LIST == ID_VIEW_LARGE_ICONS + 2 &&
                  ID_VIEW_DETAILS == ID_VIEW_LARGE_ICONS + 3,
              "the view commands are one range: the view mode is the command less ID_VIEW_LARGE_ICONS");
static_assert(IDC_TOOLBAR != IDC_STATUS_BAR && IDC_NAVIGATION_TREE != IDC_ITEM_LIST,
              "the frame tells its children apart by number");
#endif
