// The four icons of the list dialogs' move buttons (620 to the top, 621 to the bottom, 622 one down,
// 623 one up), drawn here so that every list dialog shows the same ones.
#pragma once

#include "WinTypes.h"

#include <QIcon>

class CButton;

constexpr UINT IDI_MOVE_FIRST = 620;
constexpr UINT IDI_MOVE_LAST = 621;
constexpr UINT IDI_MOVE_NEXT = 622;
constexpr UINT IDI_MOVE_PREVIOUS = 623;

// The icon of that number; a null icon for any other.
QIcon LoadMoveIcon(UINT nID);
// The four move buttons show their icons; their names stay as tool tips.
void ShowMoveIcons(CButton& first, CButton& previous, CButton& next, CButton& last);
