/*
 * Lets the user choose between two radio buttons and keeps the answer in nSelection, which can
 * still be read after the run. A click stores the choice and sets both buttons through CheckOnly;
 * OK closes the window, and windowWillClose ends the modal run with closeCode.
 */
#include "NSSelectFileType.h"

#include "NSApplication.h"

#include <QPushButton>
#include <QRadioButton>

namespace
{
constexpr const char* kRadios[2] = {"radioMultiFrame", "radioSingleFrame"};
}

NSSelectFileType::NSSelectFileType(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSSelectFileType::windowDidLoad()
{
    closeCode = 1;
    // A choice set before the window loads is overwritten here.
    nSelection = 0;
    // With exclusivity off, a click on the button that is already on toggles it off, and CheckOnly
    // puts it back.
    for (long i = 0; i < 2; ++i)
        if (auto* radio = outlet<QRadioButton>(kRadios[i])) radio->setAutoExclusive(false);
    if (auto* r = outlet<QRadioButton>(kRadios[0]))
        QObject::connect(r, &QRadioButton::clicked, this, [this] { onRadioMultiFrame(); });
    if (auto* r = outlet<QRadioButton>(kRadios[1]))
        QObject::connect(r, &QRadioButton::clicked, this, [this] { onRadioSingleFrame(); });
    if (auto* ok = outlet<QPushButton>("buttonOK"))
        QObject::connect(ok, &QPushButton::clicked, this, [this] { buttonOK(); });
    CheckOnly(0);
}

void NSSelectFileType::CheckOnly(long index)
{
    for (long i = 0; i < 2; ++i)
        if (auto* radio = outlet<QRadioButton>(kRadios[i])) radio->setChecked(i == index);
}

void NSSelectFileType::onRadioMultiFrame()
{
    nSelection = 0;
    CheckOnly(0);
}

void NSSelectFileType::onRadioSingleFrame()
{
    nSelection = 1;
    CheckOnly(1);
}

void NSSelectFileType::buttonOK()
{
    closeCode = 1;
    close();
}

void NSSelectFileType::windowWillClose()
{
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSSelectFileType::runModal()
{
    QWidget* w = window();
    // Without a window the answer is 0, which differs from the 1 of a finished run.
    if (!w) return 0;
    return NSApp->runModalForWindow(w);
}
