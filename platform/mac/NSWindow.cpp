/*
 * Ties a sheet to its parent through two dynamic properties, one on each widget, so that either
 * can be asked for the other. beginSheet writes both links before it shows the sheet; endSheet
 * clears them but leaves the sheet visible until orderOut hides it.
 */
#include "NSWindow.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace
{
constexpr const char* kSheetParent = "NSSheetParent";
constexpr const char* kAttachedSheet = "NSAttachedSheet";

QWidget* Held(QWidget* owner, const char* name)
{
    if (!owner) return nullptr;
    // The property holds a QPointer, so a widget deleted while attached reads back as null, as
    // does a property never set.
    const auto held = owner->property(name).value<QPointer<QWidget>>();
    return held.data();
}
} // namespace

void NSWindow::beginSheet(QWidget* parent, QWidget* sheet)
{
    if (!parent || !sheet || parent == sheet) return;
    sheet->setProperty(kSheetParent, QVariant::fromValue(QPointer<QWidget>(parent)));
    parent->setProperty(kAttachedSheet, QVariant::fromValue(QPointer<QWidget>(sheet)));
    // Modal to its parent only; the parent keeps no ownership, the sheet's controller deletes it.
    sheet->setWindowModality(Qt::WindowModal);
    // winId forces the native window into being; before that windowHandle can be null and no
    // transient parent could be set.
    sheet->winId();
    parent->winId();
    if (sheet->windowHandle() && parent->windowHandle())
        sheet->windowHandle()->setTransientParent(parent->windowHandle());
    sheet->show();
}

void NSWindow::endSheet(QWidget* parent, QWidget* sheet)
{
    if (!sheet) return;
    // A parent that has since taken another sheet keeps that link.
    if (parent && Held(parent, kAttachedSheet) == sheet) parent->setProperty(kAttachedSheet, QVariant());
    sheet->setProperty(kSheetParent, QVariant());
}

QWidget* NSWindow::attachedSheet(QWidget* parent)
{
    return Held(parent, kAttachedSheet);
}

QWidget* NSWindow::sheetParent(QWidget* sheet)
{
    return Held(sheet, kSheetParent);
}

void NSWindow::orderOut(QWidget* window)
{
    if (window) window->hide();
}

void NSWindow::makeKeyAndOrderFront(QWidget* window)
{
    if (!window) return;
    window->show();
    window->raise();
    window->activateWindow();
}
