/*
 * Asks for a password in a modal window and returns it as UTF-8. OK moves the field's text into
 * strPassword and sets closeCode; windowWillClose then passes that code on as the result of the
 * run, so it must be set before close().
 */
#include "NSInsertPassword.h"

#include "NSApplication.h"

#include <QLineEdit>
#include <QPushButton>
#include <openssl/crypto.h>

namespace
{
void Wipe(NSString& text)
{
    // The characters are overwritten first, since clear() alone only lets go of them.
    if (!text.isEmpty()) text.fill(QChar(0));
    text.clear();
}
} // namespace

NSInsertPassword::NSInsertPassword(NSString nibName) : NSWindowController(std::move(nibName)) {}

NSInsertPassword::~NSInsertPassword()
{
    Wipe(strPassword);
}

void NSInsertPassword::windowDidLoad()
{
    closeCode = 0;
    setTextPassword(outlet<QLineEdit>("textPassword"));
    if (auto* ok = outlet<QPushButton>("buttonOK"))
        QObject::connect(ok, &QPushButton::clicked, this, [this] { buttonOK(); });
    if (auto* cancel = outlet<QPushButton>("buttonCancel"))
        QObject::connect(cancel, &QPushButton::clicked, this, [this] { buttonCancel(); });
}

void NSInsertPassword::buttonOK()
{
    Wipe(strPassword);
    strPassword = m_textPassword ? m_textPassword->text() : NSString();
    // Null stands for no OK yet, so an empty entry becomes empty but not null.
    if (strPassword.isNull()) strPassword = QStringLiteral("");
    // The field keeps no copy once the text is taken.
    if (m_textPassword) m_textPassword->clear();
    closeCode = 1;
    close();
}

void NSInsertPassword::buttonCancel()
{
    closeCode = 0;
    close();
}

void NSInsertPassword::windowWillClose()
{
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

bool NSInsertPassword::askPassword(CStringA& password)
{
    NSInsertPassword dialog;
    QWidget* window = dialog.window();
    if (!window) return false;
    if (NSApp->runModalForWindow(window) != 1) return false;
    QByteArray utf8 = dialog.strPassword.toUtf8();
    password = CStringA(utf8.constData());
    // Must follow the copy into password, which reads these bytes.
    OPENSSL_cleanse(utf8.data(), size_t(utf8.size()));
    return true;
}
