#pragma once
// Resource identifiers, shared by zerbafon.rc and the code.

// Dialogs, menus, icons
#define IDD_MAIN 1
#define IDR_MENU 1
#define IDI_APP 1

// Controls of the main dialog
#define IDC_SCOPE 10
#define IDC_GRID 11
#define IDC_PROGRESS 12

// Menu commands (File ▸ Exit is the dialog's IDCANCEL, 2)
#define IDM_ABOUT 16
#define IDM_LOADDTMF 45
#define IDM_LOADCLIP 46
#define IDM_RECORD 47
#define IDM_STOPRECORD 48

// Strings
#define IDS_ABOUT 16
#define IDS_CANNOT_OPEN_WAV 17
#define IDS_NO_RIFF 18
#define IDS_NO_FMT 19
#define IDS_BAD_FMT 20
#define IDS_NO_DATA 21
#define IDS_NO_WAVEOUT 22
#define IDS_NO_WAVEIN 23
#define IDS_UNSUPPORTED 24
#define IDS_FILTER 45
