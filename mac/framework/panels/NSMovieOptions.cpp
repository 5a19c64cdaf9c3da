/*
 * Runs a modal panel that keeps a frame time in milliseconds and a frame rate as reciprocals of
 * each other, 1000 divided by one giving the other. Typing in one field goes through
 * controlTextDidChange to the matching setter, which stores the number and recomputes and shows
 * only the other field. The combo decides which field accepts typing. dHeaderFrameTime holds the
 * time the panel opened with, which the restore button puts back. As the values change while the
 * user types, a caller should take getFrameTime only after runModal returned 1.
 */
#include "NSMovieOptions.h"

#include "NSApplication.h"
#include "NSHelpManager.h"
#include "NSNumberFormatter.h"
#include "NSTextField.h"

#include <QAbstractButton>
#include <cmath>

NSMovieOptions::NSMovieOptions(NSString nibName) : NSWindowController(std::move(nibName)) {}

double NSMovieOptions::hundredths(double v)
{
    // Adding 0.5 before truncating rounds halves up for the non-negative values passed here: 1000
    // / 24 = 41.666… becomes 4167.16…, then 4167, then 41.67.
    return std::trunc(v * 100.0 + 0.5) / 100.0;
}

void NSMovieOptions::windowDidLoad()
{
    closeCode = 0;
    auto decimal = std::make_shared<NSNumberFormatter>();
    decimal->setNumberStyle(NSNumberFormatterDecimalStyle);
    decimal->setMaximumFractionDigits(9);
    decimal->setDecimalSeparator(QStringLiteral("."));
    for (const char* name : {"textFieldFrameTime", "textFieldFramesPerSecond"})
        if (auto* field = outlet<NSTextField>(name))
        {
            field->setFormatter(decimal);
            field->setDelegate(this);
        }
    // The opening time becomes the one to restore, so the restore button starts disabled until a
    // different time is typed.
    dHeaderFrameTime = dFrameTime;
    // Not rounded, unlike a rate that follows from typing; a time of 0 skips the division and
    // leaves the rate as it was.
    if (dFrameTime > 0) dFramePerSec = 1000.0 / dFrameTime;
    ShowFrameTime();
    ShowFramesPerSecond();
    EnableRestore();

    const std::pair<const char*, void (NSMovieOptions::*)()> buttons[] = {
        {"buttonOriginalValue", &NSMovieOptions::buttonOriginalValue},
        {"buttonOK", &NSMovieOptions::buttonOK},
        {"buttonCancel", &NSMovieOptions::buttonCancel},
        {"buttonHelp", &NSMovieOptions::buttonHelp},
    };
    for (const auto& [name, action] : buttons)
        if (auto* button = outlet<QAbstractButton>(name))
            QObject::connect(button, &QAbstractButton::clicked, this,
                             [this, action = action] { (this->*action)(); });
    if (auto* combo = outlet<NSComboBox>("comboFrameTime"))
    {
        combo->setDelegate(this);
        combo->selectItemAtIndex(0);
    }
    // Called directly so that the fields get their enabled state even without a combo, in which
    // case the frame time is the editable one.
    comboBoxSelectionDidChange(NSNotification(NSComboBoxSelectionDidChangeNotification, nullptr));
}

void NSMovieOptions::ShowFrameTime()
{
    if (auto* f = outlet<NSTextField>("textFieldFrameTime")) f->setDoubleValue(dFrameTime);
}

void NSMovieOptions::ShowFramesPerSecond()
{
    if (auto* f = outlet<NSTextField>("textFieldFramesPerSecond")) f->setDoubleValue(dFramePerSec);
}

void NSMovieOptions::EnableRestore()
{
    if (auto* b = outlet<QAbstractButton>("buttonOriginalValue")) b->setEnabled(canRestore());
}

void NSMovieOptions::comboBoxSelectionDidChange(const NSNotification&)
{
    const auto* combo = outlet<NSComboBox>("comboFrameTime");
    const bool typeTime = !combo || combo->indexOfSelectedItem() == 0;
    if (auto* f = outlet<NSTextField>("textFieldFrameTime")) f->setEnabled(typeTime);
    if (auto* f = outlet<NSTextField>("textFieldFramesPerSecond")) f->setEnabled(!typeTime);
}

void NSMovieOptions::setFrameTimeValue(double milliseconds)
{
    dFrameTime = milliseconds;
    // A time of 40 gives 25 frames per second; zero or less gives 0 instead of a division by zero.
    // The time field is not rewritten, which would disturb the text being typed.
    dFramePerSec = dFrameTime > 0 ? hundredths(1000.0 / dFrameTime) : 0;
    ShowFramesPerSecond();
    EnableRestore();
}

void NSMovieOptions::setFramesPerSecondValue(double framesPerSecond)
{
    dFramePerSec = framesPerSecond;
    // The stored time is itself rounded, so typing 30 gives 33.33 ms, and 1000 / 33.33 is no
    // longer exactly 30.
    dFrameTime = framesPerSecond > 0 ? hundredths(1000.0 / framesPerSecond) : 0;
    ShowFrameTime();
    EnableRestore();
}

void NSMovieOptions::controlTextDidChange(const NSNotification& notification)
{
    auto* field = dynamic_cast<NSTextField*>(notification.object());
    if (!field) return;
    const bool time = field->objectName() == QLatin1String("textFieldFrameTime");
    // Text changes from a field other than these two are ignored.
    if (!time && field->objectName() != QLatin1String("textFieldFramesPerSecond")) return;
    if (field->stringValue().isEmpty())
    {
        // The other field shows 0; the values stay as they were.
        if (auto* other = outlet<NSTextField>(time ? "textFieldFramesPerSecond" : "textFieldFrameTime"))
            other->setDoubleValue(0);
        return;
    }
    if (time)
        setFrameTimeValue(field->doubleValue());
    else
        setFramesPerSecondValue(field->doubleValue());
}

void NSMovieOptions::buttonOriginalValue()
{
    dFrameTime = dHeaderFrameTime;
    // Computed from the restored time without rounding, as when the window loads.
    dFramePerSec = dFrameTime > 0 ? 1000.0 / dFrameTime : 0;
    ShowFrameTime();
    ShowFramesPerSecond();
    if (auto* b = outlet<QAbstractButton>("buttonOriginalValue")) b->setEnabled(false);
}

void NSMovieOptions::buttonOK()
{
    // Must be set before close, since windowWillClose reads it to end the modal run.
    closeCode = 1;
    close();
}

void NSMovieOptions::buttonCancel()
{
    closeCode = 0;
    close();
}

void NSMovieOptions::buttonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("movie_options"));
}

void NSMovieOptions::windowWillClose()
{
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSMovieOptions::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    closeCode = 0; // an earlier OK does not make a later close box count as OK
    return NSApp->runModalForWindow(w);
}
