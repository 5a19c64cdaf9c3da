/*
 * Runs a modal panel whose two radio buttons stand for the values 0 and 1. A click goes through
 * setSelection, which stores the value and then sets both buttons from it, so the field leads and
 * the buttons follow. OK and Cancel set m_ended before they stop the run, which keeps
 * windowWillClose from stopping it again.
 */
#include "NSSetStudyStatus.h"

#include "NSApplication.h"

#include <QPushButton>
#include <QRadioButton>

NSSetStudyStatus::NSSetStudyStatus(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSSetStudyStatus::windowDidLoad()
{
    // Shows a value that was set before the window was loaded.
    SetButtons();
    const std::pair<const char*, void (NSSetStudyStatus::*)()> actions[] = {
        {"radioButton1", &NSSetStudyStatus::onRadio1},
        {"radioButton2", &NSSetStudyStatus::onRadio2},
        {"buttonOK", &NSSetStudyStatus::onButtonOK},
        {"buttonCancel", &NSSetStudyStatus::onButtonCancel},
    };
    for (const auto& [name, action] : actions)
        if (auto* button = outlet<QAbstractButton>(name))
            QObject::connect(button, &QAbstractButton::clicked, this,
                             [this, action = action] { (this->*action)(); });
}

void NSSetStudyStatus::SetButtons()
{
    if (selection != 0 && selection != 1) return;
    // The panel alone decides which button is on.
    const char* names[2] = {"radioButton1", "radioButton2"};
    for (long i = 0; i < 2; ++i)
        if (auto* radio = outlet<QRadioButton>(names[i]))
        {
            // With Qt's automatic exclusivity on, the checked button of a group refuses to be
            // unchecked by code.
            radio->setAutoExclusive(false);
            radio->setChecked(i == selection);
        }
}

void NSSetStudyStatus::setSelection(long value)
{
    selection = value;
    SetButtons();
}

void NSSetStudyStatus::onRadio1()
{
    setSelection(0);
}

void NSSetStudyStatus::onRadio2()
{
    setSelection(1);
}

void NSSetStudyStatus::onButtonOK()
{
    m_ended = true;
    NSApp->stopModalWithCode(1);
}

void NSSetStudyStatus::onButtonCancel()
{
    m_ended = true;
    NSApp->stopModalWithCode(0);
}

void NSSetStudyStatus::windowWillClose()
{
    // The close box is Cancel: the caller writes nothing.
    if (!m_ended && NSApp->modalWindow() == window()) NSApp->stopModalWithCode(0);
}

NSModalResponse NSSetStudyStatus::runModal()
{
    QWidget* w = window();
    // A window that could not be had counts as Cancel.
    if (!w) return 0;
    // Cleared for each run; otherwise the close box would not end a second one.
    m_ended = false;
    const NSModalResponse answer = NSApp->runModalForWindow(w);
    m_ended = true;
    return answer;
}
