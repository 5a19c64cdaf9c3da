// What the add and edit dialogs of a remote DICOM node share: the title, address and port fields,
// OK and Echo enabled only for an entry the node validator accepts, the verification of the entered
// node, and the modal run that answers 1 after OK and 0 after Cancel or the close box.
#pragma once

#include "NSNotification.h"
#include "NSWindowController.h"

class NSTextField;
class QCheckBox;
class QLabel;
class QPushButton;

class NSDicomNodePanel : public NSWindowController, public NSControlTextEditingDelegate
{
  public:
    explicit NSDicomNodePanel(NSString nibName);

    NSModalResponse runModal();

    // Re-tests the entry after each edit and enables or disables OK and Echo with it.
    void controlTextDidChange(const NSNotification& notification) override;
    // Verifies the entered node with a C-ECHO and tells the result in a sheet over the dialog.
    void buttonEcho();
    virtual void buttonOK();
    void buttonCancel();

    // The fields' current values; the application reads them after a result of 1.
    NSString aeTitle() const;
    NSString ipAddress() const;
    NSInteger port() const;
    // Whether the node is reached over TLS (the dialog's check box; false when it has none or hides it).
    bool useTLS() const;
    void setUseTLS(bool tls);
    // Node lists that keep no TLS flag (the printers) hide the check box; before the window loads.
    void setOffersTLS(bool offers) { m_bOffersTLS = offers; }
    // Whether the validator accepts the entry: an AE title, a dotted IPv4 address and a port of
    // 1 to 65535 written as a whole number.
    bool isEntryValid() const;
    // Why the entry is refused, for the first filled-in field the validator refuses ("" when none is).
    NSString entryProblem() const;

    NSTextField* textAETitle() const;
    NSTextField* textIPAddress() const;
    NSTextField* textPort() const;
    QPushButton* buttonOKControl() const;
    QPushButton* buttonEchoControl() const;
    QCheckBox* checkTLS() const;
    QLabel* labelEntryProblem() const;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;
    void UpdateButtons();

    NSModalResponse closeCode = 0;

  private:
    bool m_bOffersTLS = true;
    bool m_bTLS = false;
};
