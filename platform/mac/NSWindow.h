// Sheets: a window shown window-modal over another one, attached to it until endSheet. The callers
// start the sheet, run it modally, then end it and order it out.
#pragma once

class QWidget;

class NSWindow
{
  public:
    // Attaches the sheet to the parent and shows it modal to the parent alone.
    static void beginSheet(QWidget* parent, QWidget* sheet);
    static void endSheet(QWidget* parent, QWidget* sheet);
    // The sheet attached to the window, or null.
    static QWidget* attachedSheet(QWidget* parent);
    // The window a sheet is attached to, or null for a window that is no sheet.
    static QWidget* sheetParent(QWidget* sheet);
    static void orderOut(QWidget* window);
    // Shows the window in front of the others and gives it the keyboard; null is ignored.
    static void makeKeyAndOrderFront(QWidget* window);
};
