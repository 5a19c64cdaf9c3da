// The four icons of the list dialogs' move buttons (620 to the top, 621 to the bottom, 622 one down,
// 623 one up), drawn here so that every list dialog shows the same ones.
#pragma once

#include "WinTypes.h"

#include <QIcon>

class CButton;
class CDataExchange;

constexpr UINT IDI_MOVE_FIRST = 620;
constexpr UINT IDI_MOVE_LAST = 621;
constexpr UINT IDI_MOVE_NEXT = 622;
constexpr UINT IDI_MOVE_PREVIOUS = 623;

// The icon of that number; a null icon for any other.
QIcon LoadMoveIcon(UINT nID);
// The four move buttons show their icons; their names stay as tool tips.
void ShowMoveIcons(CButton& first, CButton& previous, CButton& next, CButton& last);

// The move buttons' control numbers in the list dialogs' templates.
constexpr UINT IDC_MOVE_FIRST = 8032;
constexpr UINT IDC_MOVE_PREVIOUS = 8035;
constexpr UINT IDC_MOVE_NEXT = 8033;
constexpr UINT IDC_MOVE_LAST = 8034;

// The four move buttons run the dialog's OnFirst, OnPrevious, OnNext and OnLast.
template <class Dialog> void MapMoveButtons(Dialog& dialog)
{
    dialog.MapCommand(IDC_MOVE_FIRST, [&dialog]() { dialog.OnFirst(); });
    dialog.MapCommand(IDC_MOVE_PREVIOUS, [&dialog]() { dialog.OnPrevious(); });
    dialog.MapCommand(IDC_MOVE_NEXT, [&dialog]() { dialog.OnNext(); });
    dialog.MapCommand(IDC_MOVE_LAST, [&dialog]() { dialog.OnLast(); });
}
// Binds the four move buttons to their controls.
void DDX_MoveButtons(CDataExchange* pDX, CButton& first, CButton& previous, CButton& next, CButton& last);
