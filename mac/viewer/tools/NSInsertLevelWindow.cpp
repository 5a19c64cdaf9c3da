/*
 * Edits a preset's title, level and window in three text fields. windowDidLoad copies the members
 * into the fields, and OK copies the fields back before closing, so the members stay untouched
 * while the user types. The member window hides the base class method of that name, which is why
 * the code calls NSWindowController::window() in full.
 */
#include "NSInsertLevelWindow.h"

#include "NSApplication.h"
#include "NSNumberFormatter.h"
#include "NSTextField.h"

#include <QPushButton>

NSInsertLevelWindow::NSInsertLevelWindow(NSString nibName) : NSWindowController(std::move(nibName)) {}

NSTextField* NSInsertLevelWindow::textFieldTitle() const { return outlet<NSTextField>("textFieldTitle"); }
NSTextField* NSInsertLevelWindow::textFieldLevel() const { return outlet<NSTextField>("textFieldLevel"); }
NSTextField* NSInsertLevelWindow::textFieldWindow() const { return outlet<NSTextField>("textFieldWindow"); }

void NSInsertLevelWindow::windowDidLoad()
{
    closeCode = 0;
    // One formatter serves both number fields: whole numbers in plain style.
    auto whole = std::make_shared<NSNumberFormatter>();
    whole->setNumberStyle(NSNumberFormatterNoStyle);
    whole->setAllowsFloats(false);
    for (NSTextField* field : {textFieldLevel(), textFieldWindow()})
        if (field) field->setFormatter(whole);
    if (NSTextField* field = textFieldTitle())
    {
        // Each field is filled before its signal is connected, so the start values do not run the
        // change handlers.
        field->setStringValue(title);
        QObject::connect(field, &QLineEdit::textChanged, this, [this] { onChangedTitle(); });
    }
    if (NSTextField* field = textFieldLevel())
    {
        field->setIntegerValue(level);
        QObject::connect(field, &QLineEdit::textChanged, this, [this] { onChangedLevel(); });
    }
    if (NSTextField* field = textFieldWindow())
    {
        field->setIntegerValue(window);
        QObject::connect(field, &QLineEdit::textChanged, this, [this] { onChangedWindow(); });
    }
    if (auto* ok = outlet<QPushButton>("buttonOK"))
    {
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, this, [this] { onButtonOK(); });
    }
    if (auto* cancel = outlet<QPushButton>("buttonCancel"))
        QObject::connect(cancel, &QPushButton::clicked, this, [this] { onButtonCancel(); });
    // Needed once here, because filling the fields triggered no handler.
    enableButtonOK();
}

// The button depends on the three fields being present in the nib, not on what they contain.
void NSInsertLevelWindow::enableButtonOK()
{
    // Every field yields a text, an empty one too: OK stays available.
    if (auto* ok = outlet<QPushButton>("buttonOK"))
        ok->setEnabled(textFieldTitle() && textFieldLevel() && textFieldWindow());
}

void NSInsertLevelWindow::onChangedTitle() { enableButtonOK(); }
void NSInsertLevelWindow::onChangedLevel() { enableButtonOK(); }
void NSInsertLevelWindow::onChangedWindow() { enableButtonOK(); }

void NSInsertLevelWindow::onButtonOK()
{
    // This is where typed values reach the members. A missing field leaves its member as the
    // caller set it.
    if (NSTextField* field = textFieldTitle()) title = field->stringValue();
    if (NSTextField* field = textFieldLevel()) level = field->integerValue();
    if (NSTextField* field = textFieldWindow()) window = field->integerValue();
    closeCode = 1;
    close();
}

void NSInsertLevelWindow::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSInsertLevelWindow::windowWillClose()
{
    // Ends the modal run only if it is this window's own. The buttons have set closeCode by then.
    if (NSApp->modalWindow() == NSWindowController::window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSInsertLevelWindow::runModal()
{
    QWidget* w = NSWindowController::window();
    // Without a window the result is 0, the same as Cancel.
    return w ? NSApp->runModalForWindow(w) : 0;
}
