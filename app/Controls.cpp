#include "app/Controls.h"

// Style values: 0x50001000 a visible push button, 0x58001000 the same
// disabled, 0x50002000 a borderless digits-only edit, 0x50000000 a label.
const ControlLayout ControlTable[ControlCount] = {
    {"BUTTON", "Load", 0x50001000, 9, 7, 55, 25},
    {"BUTTON", "Save", 0x58001000, 9, 38, 55, 25},
    {"BUTTON", "SOLVE", 0x58001000, 9, 69, 55, 25},
    {"BUTTON", "Generate", 0x50001000, 72, 7, 55, 25},
    {"EDIT", "13", 0x50002000, 358, 9, 51, 15},
    {"EDIT", "100", 0x50002000, 180, 9, 81, 15},
    {"STATIC", "Groups = ", 0x50000000, 308, 10, 48, 15},
    {"STATIC", "Factual time: 0 sec", 0x50000000, 72, 60, 220, 15},
    {"STATIC", "Best distance: 0", 0x50000000, 72, 81, 240, 15},
    {"STATIC", "Nodes =", 0x50000000, 133, 10, 45, 15},
};
