/*
 * Lists the burners and their speeds in a modal dialog and turns the answer into m_burn.
 * runSetupPanel refills the burner list on each run, while the window, built once, keeps the check
 * boxes as last set. m_addresses runs parallel to the burner box: the index chosen there picks the
 * address for both the speed list and the settings. The buttons only end the modal loop with a
 * code; the widgets are read afterwards.
 */
#include "DRBurnSetupPanel.h"

#include "DiscBurners.h"
#include "NSApplication.h"
#include "NSBundle.h"
#include "NSSavePanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

DRBurnSetupPanel& DRBurnSetupPanel::setupPanel()
{
    // Lives as long as the program: its window must not outlive the application object's end in a
    // static destructor.
    static DRBurnSetupPanel* panel = new DRBurnSetupPanel;
    return *panel;
}

DRBurnSetupPanel::~DRBurnSetupPanel() = default;

QWidget* DRBurnSetupPanel::window()
{
    if (!m_window) Build();
    return m_window.get();
}

void DRBurnSetupPanel::Build()
{
    m_window = std::make_unique<QWidget>(nullptr, Qt::Dialog);
    m_window->setObjectName(QStringLiteral("DRBurnSetupPanel"));
    m_window->setWindowTitle(NSBundle::localizedStringForKey(QStringLiteral("Burn")));
    auto* column = new QVBoxLayout(m_window.get());
    auto* form = new QFormLayout;
    column->addLayout(form);
    m_burners = new QComboBox;
    m_burners->setObjectName(QStringLiteral("burners"));
    form->addRow(NSBundle::localizedStringForKey(QStringLiteral("Burner:")), m_burners);
    m_speeds = new QComboBox;
    m_speeds->setObjectName(QStringLiteral("speeds"));
    form->addRow(NSBundle::localizedStringForKey(QStringLiteral("Speed:")), m_speeds);
    m_testWrite = new QCheckBox(
        NSBundle::localizedStringForKey(QStringLiteral("Test write only (the disc is not written)")));
    m_testWrite->setObjectName(QStringLiteral("testWrite"));
    column->addWidget(m_testWrite);
    m_eject = new QCheckBox(NSBundle::localizedStringForKey(QStringLiteral("Eject the disc when done")));
    m_eject->setObjectName(QStringLiteral("eject"));
    m_eject->setChecked(true);
    column->addWidget(m_eject);
    m_noBurner = new QLabel(NSBundle::localizedStringForKey(QStringLiteral("No CD/DVD burner was found.")));
    m_noBurner->setObjectName(QStringLiteral("noBurner"));
    column->addWidget(m_noBurner);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* cancel = new QPushButton(NSBundle::localizedStringForKey(QStringLiteral("Cancel")));
    cancel->setObjectName(QStringLiteral("cancel"));
    m_burnButton = new QPushButton(NSBundle::localizedStringForKey(QStringLiteral("Burn")));
    m_burnButton->setObjectName(QStringLiteral("burn"));
    m_burnButton->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(m_burnButton);
    column->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, [] { NSApp->stopModalWithCode(NSModalResponseCancel); });
    QObject::connect(m_burnButton, &QPushButton::clicked,
                     [] { NSApp->stopModalWithCode(NSModalResponseOK); });
    // Picking another burner refills its speeds; runSetupPanel blocks this signal while it
    // rebuilds the list.
    QObject::connect(m_burners, &QComboBox::currentIndexChanged, [this](int) { FillSpeeds(); });
}

void DRBurnSetupPanel::FillSpeeds()
{
    m_speeds->clear();
    // The data 0 stands for the maximum and is what speedKBs receives; this entry is there even
    // without a burner.
    m_speeds->addItem(NSBundle::localizedStringForKey(QStringLiteral("Maximum possible")), 0);
    const int index = m_burners->currentIndex();
    // The index is -1 when no burner is listed.
    if (index < 0 || size_t(index) >= m_addresses.size()) return;
    for (int kBs : CDiscBurners::Burners().WriteSpeeds(m_addresses[size_t(index)]))
        m_speeds->addItem(QString::fromStdString(CDiscBurners::SpeedText(kBs)), kBs);
}

NSModalResponse DRBurnSetupPanel::runSetupPanel()
{
    window();
    // Remembered by address, as positions can shift: if B was second and A is gone, B is selected
    // again at index 0.
    const std::string previous =
        m_burners->currentIndex() >= 0 && size_t(m_burners->currentIndex()) < m_addresses.size()
            ? m_addresses[size_t(m_burners->currentIndex())]
            : std::string();
    m_addresses.clear();
    {
        // Clearing the box and adding its first item change the current index; unblocked, each
        // change would run FillSpeeds while the list is half built.
        const QSignalBlocker block(m_burners);
        m_burners->clear();
        for (const DiscBurner& b : CDiscBurners::Burners().Burners())
        {
            m_addresses.push_back(b.address);
            m_burners->addItem(QString::fromStdString(b.name.empty() ? b.address : b.name));
            // The item just added is the last one. Without a match the box stays on its first
            // item, which Qt selects by itself.
            if (b.address == previous) m_burners->setCurrentIndex(m_burners->count() - 1);
        }
    }
    // Needed because the signal was blocked above; it also puts the speed back to the maximum.
    FillSpeeds();
    const bool any = !m_addresses.empty();
    m_burnButton->setEnabled(any);
    m_noBurner->setVisible(!any);
    const NSModalResponse answer = NSApp->runModalForWindow(m_window.get());
    m_window->hide();
    // An answer other than OK counts as a cancel and leaves m_burn as it was.
    if (answer != NSModalResponseOK || !any || m_burners->currentIndex() < 0) return NSModalResponseCancel;
    DiscBurnSettings settings;
    settings.address = m_addresses[size_t(m_burners->currentIndex())];
    settings.speedKBs = m_speeds->currentData().toInt();
    settings.simulate = m_testWrite->isChecked();
    settings.eject = m_eject->isChecked();
    m_burn = DRBurn(settings);
    return NSModalResponseOK;
}
