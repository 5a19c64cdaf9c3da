#include "NSWaitProgressCancel.h"

#include "NSApplication.h"
#include "NSUserOptions.h"
#include "PeekEvent.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>
#include <climits>

NSWaitProgressCancel::NSWaitProgressCancel(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSWaitProgressCancel::setMessageString(const NSString& message)
{
    strMessage = message;
    if (!isWindowLoaded()) return;
    if (auto* label = outlet<QLabel>("textFieldMessage")) label->setText(LoadLocaleText(strMessage));
    PeekEvent();
}

void NSWaitProgressCancel::setProgressMaxValue(NSUInteger maximum)
{
    nMaxValue = maximum;
}

void NSWaitProgressCancel::hideCancelButton()
{
    bHideCancel = true;
}

void NSWaitProgressCancel::setProgressPosition(double position)
{
    auto* bar = outlet<QProgressBar>("progressBar");
    if (!bar) return;
    // The bar ignores values outside its range; a position past the end shows it full instead.
    bar->setValue(int(std::clamp(position, double(bar->minimum()), double(bar->maximum()))));
}

void NSWaitProgressCancel::onButtonCancel()
{
    m_canceled = true;
    if (auto* button = outlet<QPushButton>("buttonCancel")) button->setEnabled(false);
}

void NSWaitProgressCancel::windowDidLoad()
{
    m_canceled = false;
    if (auto* label = outlet<QLabel>("textFieldMessage"); label && !strMessage.isEmpty())
        label->setText(LoadLocaleText(strMessage));
    if (auto* bar = outlet<QProgressBar>("progressBar"))
    {
        bar->setRange(0, int(std::min<NSUInteger>(nMaxValue, INT_MAX)));
        bar->setValue(0);
    }
    if (auto* button = outlet<QPushButton>("buttonCancel"))
    {
        button->setHidden(bHideCancel);
        QObject::connect(button, &QPushButton::clicked, this, [this] { onButtonCancel(); });
        // Closing the window with its key (Ctrl+W) stops the operation as its Cancel does: the
        // window is what stands in front while the operation runs.
        if (!bHideCancel)
            if (QWidget* shown = window())
            {
                auto* close = new QShortcut(QKeySequence::Close, shown);
                QObject::connect(close, &QShortcut::activated, this, [this] { onButtonCancel(); });
            }
    }
}

void NSWaitProgressCancel::windowWillClose()
{
    // Only the run of this window ends: a progress window closed after its session must not stop
    // the modal window it was shown over.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(1);
}

NSWaitProgressSession::NSWaitProgressSession(const NSString& message, NSUInteger maximum)
{
    m_window.setProgressMaxValue(maximum);
    m_window.setMessageString(message);
    if (QWidget* window = m_window.window())
    {
        m_session = NSApp->beginModalSessionForWindow(window);
        NSApp->runModalSession(m_session);
        window->activateWindow();
    }
}

NSWaitProgressSession::~NSWaitProgressSession()
{
    if (m_session) NSApp->endModalSession(m_session);
    if (QWidget* window = m_window.isWindowLoaded() ? m_window.window() : nullptr) window->hide();
}

void NSWaitProgressSession::step(const NSString& message, double position)
{
    m_window.setMessageString(message);
    m_window.setProgressPosition(position);
}

bool NSWaitProgressSession::runStep()
{
    return !m_session || NSApp->runModalSession(m_session) == NSModalResponseContinue;
}
