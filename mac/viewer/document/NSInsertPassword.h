// The modal dialog that asks for the password of a protected DICOMDIR or file set.
#pragma once

#include "CStringA.h"
#include "NSWindowController.h"

#include <QLineEdit>
#include <QPointer>

class NSInsertPassword : public NSWindowController
{
  public:
    explicit NSInsertPassword(NSString nibName = QStringLiteral("NSInsertPassword"));
    // Overwrites the kept text.
    ~NSInsertPassword() override;

    QLineEdit* textPassword() const { return m_textPassword; }
    void setTextPassword(QLineEdit* field) { m_textPassword = field; }

    // OK takes the field's text (empty gives an empty password) and ends the run with 1; Cancel and the
    // close box end it with 0.
    void buttonOK();
    void buttonCancel();

    long long closeCode = 0;
    NSString strPassword; // null until OK

    // Runs the dialog modally; true with the entered text in UTF-8 after OK.
    static bool askPassword(CStringA& password);

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    QPointer<QLineEdit> m_textPassword;
};
