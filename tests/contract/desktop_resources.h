// The desktop contract's own dialog templates and strings: built into the
// Windows contract tests by desktop_resources.rc and registered with the
// fake by its world. Plain defines, since the resource compiler reads this.
#pragma once

// Extended templates (DIALOGEX) of 185 x 49 dialog units with one static
// control: at 0,0 without a placing style, and at 0,0 centred by DS_CENTER.
#define CONTRACT_DIALOG 301
#define CONTRACT_DIALOG_CENTRED 302
// A plain template (DIALOG) at 7,9 with DS_ABSALIGN, not visible.
#define CONTRACT_DIALOG_PLAIN 303
#define CONTRACT_DIALOG_MISSING 309

#define CONTRACT_DIALOG_X 0
#define CONTRACT_DIALOG_Y 0
#define CONTRACT_DIALOG_WIDTH 185
#define CONTRACT_DIALOG_HEIGHT 49
// WS_POPUP | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT, as the program's own.
#define CONTRACT_DIALOG_STYLE 0x900000C0
// The same with DS_CENTER.
#define CONTRACT_DIALOG_CENTRED_STYLE 0x900008C0
#define CONTRACT_DIALOG_PLAIN_X 7
#define CONTRACT_DIALOG_PLAIN_Y 9
// WS_POPUP | DS_ABSALIGN.
#define CONTRACT_DIALOG_PLAIN_STYLE 0x80000001
#define CONTRACT_CONTROL 1006

#define CONTRACT_STRING 310
#define CONTRACT_STRING_TEXT "Contract string, mixed Case"
// Longer than the 255 characters a fixed buffer of the old kind would hold.
#define CONTRACT_LONG_STRING 311
#define CONTRACT_LONG_STRING_TEXT                                            \
  "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz" \
  "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz" \
  "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz" \
  "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz" \
  "end"
#define CONTRACT_STRING_MISSING 319
