// The four icons of the transfer-function tool strip's buttons (616 save, 617 delete, 618 invert, 619 new),
// drawn here in place of image resources.
#pragma once

#include "WinTypes.h"

#include <QIcon>

constexpr UINT IDI_TF_SAVE = 616;
constexpr UINT IDI_TF_DELETE = 617;
constexpr UINT IDI_TF_INVERT = 618;
constexpr UINT IDI_TF_NEW = 619;

// The icon of that number; a null icon for any other.
QIcon LoadTransferFunctionIcon(UINT nID);
