/*
 * Keeps the started burns in m_burns, newest last, and shows the newest in one window built on
 * first use. Starting a burn drops the ended ones, adds the new one and starts the timer; each
 * tick calls refresh, which copies the status into the widgets and stops the timer once the burn
 * has ended. Nothing here waits for the worker: the panel learns of progress only by asking.
 */
#include "DRBurnProgressPanel.h"

#include "NSBundle.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

DRBurnProgressPanel& DRBurnProgressPanel::progressPanel()
{
    // Allocated and not deleted, so that no static destructor destroys the window after the
    // application object is gone.
    static DRBurnProgressPanel* panel = new DRBurnProgressPanel;
    return *panel;
}

DRBurnProgressPanel::~DRBurnProgressPanel() = default;

QWidget* DRBurnProgressPanel::window()
{
    if (!m_window) Build();
    return m_window.get();
}

void DRBurnProgressPanel::Build()
{
    m_window = std::make_unique<QWidget>(nullptr, Qt::Window);
    m_window->setObjectName(QStringLiteral("DRBurnProgressPanel"));
    m_window->setWindowTitle(NSBundle::localizedStringForKey(QStringLiteral("Burn")));
    auto* column = new QVBoxLayout(m_window.get());
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    column->addWidget(m_status);
    m_bar = new QProgressBar;
    m_bar->setObjectName(QStringLiteral("progress"));
    m_bar->setRange(0, 1000);
    column->addWidget(m_bar);
    auto* row = new QHBoxLayout;
    row->addStretch();
    m_button = new QPushButton(NSBundle::localizedStringForKey(QStringLiteral("Stop")));
    m_button->setObjectName(QStringLiteral("stop"));
    row->addWidget(m_button);
    column->addLayout(row);
    // One button has two roles, decided at the click from the burn's own state and not from the
    // label, which can lag behind by a timer interval.
    QObject::connect(m_button, &QPushButton::clicked,
                     [this]
                     {
                         CDiscBurn* burn = currentBurn();
                         if (burn && !burn->Ended())
                             burn->Cancel();
                         else
                             m_window->hide();
                     });
    // Owned by the window, as the widgets are through its layouts, so the raw pointers stay valid
    // as long as m_window does.
    m_timer = new QTimer(m_window.get());
    m_timer->setInterval(100);
    QObject::connect(m_timer, &QTimer::timeout, [this] { refresh(); });
}

void DRBurnProgressPanel::beginProgressPanelForBurn_layout(const DRBurn& burn, const DRTrack& layout)
{
    // Makes sure the widgets and the timer exist, since the calls below use them.
    window();
    // Burns that have ended are let go; one still running (another drive) keeps its thread.
    std::erase_if(m_burns, [](const std::unique_ptr<CDiscBurn>& b) { return b->Ended(); });
    m_burns.push_back(std::make_unique<CDiscBurn>(layout.rootFolder().path().toStdString(), burn.settings()));
    m_burns.back()->Start();
    // Replaces the previous burn's final text and Close label before the window shows. refresh may
    // stop the timer, so start comes last; a burn that is already over gets one more tick, which
    // stops it again.
    refresh();
    m_window->show();
    m_timer->start();
}

void DRBurnProgressPanel::refresh()
{
    CDiscBurn* burn = currentBurn();
    if (!burn || !m_window) return;
    const DiscBurnStatus s = burn->Status();
    QString text;
    switch (s.state)
    {
    case DiscBurnState::Waiting:
    case DiscBurnState::Preparing:
        text = NSBundle::localizedStringForKey(QStringLiteral("Preparing the burn..."));
        break;
    case DiscBurnState::Writing:
        text = NSBundle::localizedStringForKey(QStringLiteral("Writing the disc..."));
        break;
    case DiscBurnState::Finishing:
        text = NSBundle::localizedStringForKey(QStringLiteral("Closing the disc..."));
        break;
    case DiscBurnState::Done:
        text = NSBundle::localizedStringForKey(QStringLiteral("The disc was burnt successfully."));
        break;
    case DiscBurnState::Canceled:
        text = NSBundle::localizedStringForKey(QStringLiteral("The burn was stopped."));
        break;
    case DiscBurnState::Failed:
        text = NSBundle::localizedStringForKey(QStringLiteral("The disc could not be burnt.\n")) +
               QString::fromStdString(s.error);
        break;
    }
    m_status->setText(text);
    // The bar runs from 0 to 1000 and the cast truncates: a fraction of 0.4567 gives 456.
    m_bar->setValue(int(s.fraction * 1000));
    const bool ended = burn->Ended();
    m_button->setText(ended ? NSBundle::localizedStringForKey(QStringLiteral("Close"))
                            : NSBundle::localizedStringForKey(QStringLiteral("Stop")));
    if (ended) m_timer->stop();
}

NSString DRBurnProgressPanel::statusText() const
{
    return m_status ? m_status->text() : NSString();
}
