#include "NSWindowController.h"

#include "NSNib.h"

#include <QEvent>

NSWindowController::NSWindowController(NSString nibName) : m_nibName(std::move(nibName)) {}

NSWindowController::~NSWindowController()
{
    if (m_window)
    {
        m_window->removeEventFilter(this);
        delete m_window.data();
    }
}

QWidget* NSWindowController::window()
{
    if (!m_window)
    {
        QWidget* w = NSNib::instantiate(m_nibName);
        if (!w) return nullptr;
        w->setWindowFlag(Qt::Window, true);
        m_window = w;
        w->installEventFilter(this);
        windowDidLoad();
    }
    return m_window;
}

void NSWindowController::showWindow()
{
    if (QWidget* w = window())
    {
        w->show();
        w->raise();
        w->activateWindow();
    }
}

void NSWindowController::close()
{
    if (m_window && m_window->isVisible())
        m_window->close();
    else if (m_window)
        windowWillClose();
}

bool NSWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Close) windowWillClose();
    return QObject::eventFilter(watched, event);
}
