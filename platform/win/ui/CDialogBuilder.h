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

    // The width a control needs to show its whole text on the lines its height holds; 0 for a control
    // whose text is not its own to fit (edits, lists, pictures).
    static int TextWidthNeeded(const QWidget* control);
    // The height a control needs so that its text's lines stand whole in it (a CJK font's line is taller
    // than the Latin one the template was drawn for); 0 for a control whose text is not its own to fit.
    static int TextHeightNeeded(const QWidget* control);
    // Widens each control of the window whose (translated) text does not fit, moving the controls to
    // its right along and widening the group boxes around it and the window; a label that may wrap
    // and whose height holds the lines wraps instead. Then each control whose text's lines are taller
    // than it grows down, and what stands below it moves down with the boxes around it and the window.
    // Returns whether anything grew.
    static bool FitTexts(QWidget* window);
    // Lays the controls out from the right (x becomes width - x - w), as the right-to-left languages
    // read a window. Templates are written left to right.
    static void Mirror(QWidget* window);
    // The widening half of FitTexts.
    static bool FitWidths(QWidget* window);
    // What a template window gets once its texts are set, before it shows: the texts fitted, and the
    // controls mirrored when the window lays out from the right.
    static void FinishLayout(QWidget* window);
};
