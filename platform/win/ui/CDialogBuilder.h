// Builds Qt widgets from the dialog templates: controls placed in dialog units, in template order.
#pragma once

#include "CRect.h"
#include "CString.h"
#include "GfxTypes.h"
#include "RcResource.h"
#include "WinTypes.h"

class QWidget;

class CDialogBuilder
{
  public:
    // Dialog-unit base of a font in pixels (average character width, line height), by the text measurer.
    static CSize BaseUnits(const GfxFont& font);
    static CRect ToPixels(int x, int y, int cx, int cy, CSize base);
    // The window of a template with its controls; objectName and "qm_id" hold each control's id.
    static QWidget* Build(const RcDialog& dialog, QWidget* parent);
    // One control of a window class with its styles, for templates and for controls made at run time.
    static QWidget* CreateControl(const char* windowClass, DWORD style, DWORD exStyle, const CString& text,
                                  int id, QWidget* parent);
    static GfxFont TemplateFont(const RcDialog& dialog);
};
