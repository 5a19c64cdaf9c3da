/*
 * Opens a DICOMDIR by trying passwords until one works. A plain directory is read at once, a
 * sealed one only after a password has been set on the tree. Each password is then tested by
 * decrypting the first protected file listed, and the question repeats until both steps succeed or
 * the user cancels.
 */
#include "DICOMDIROpening.h"

#include "CDicomDir.h"
#include "CDicomDirSeries.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "NSInsertPassword.h"
#include "PasswordContainer.h"
#include "ProtectedFiles.h"
#include "Utility.h"

#include <QFile>
#include <openssl/crypto.h>
#include <QFileInfo>
#include <cstdlib>
#include <unistd.h>

namespace
{
bool IsSealedFile(const NSString& path)
{
    QFile file(path);
    // A file that can't be opened counts as not sealed, so the caller goes on to the plain read.
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(kContainerOverhead);
    return IsPasswordContainer(reinterpret_cast<const unsigned char*>(head.constData()),
                               (unsigned long)head.size());
}
} // namespace

namespace
{
bool PasswordOpens(const CStringA& path, const CStringA& password)
{
    if (password.IsEmpty()) return false;
    unsigned char* data = nullptr;
    unsigned long size = 0;
    if (!ReadBinaryFile(path, data, size) || !data) return false;
    unsigned char* plain = nullptr;
    unsigned long plainSize = 0;
    DecryptFile(data, size, password.GetString(), plain, plainSize);
    free(data);
    // Success is judged by the output alone, so a file that decrypts to nothing counts as not
    // opened.
    const bool opened = plain && plainSize;
    FreeDecryptedBuffer(plain, plainSize);
    return opened;
}
} // namespace

bool PasswordOpensDICOMDIRFiles(const CDicomDir& dir, const CStringA& password)
{
    const CStringA path = FirstProtectedFile(dir);
    if (path.IsEmpty()) return true;
    return PasswordOpens(path, password);
}

bool PasswordOpensFile(const NSString& path, const CStringA& password)
{
    return PasswordOpens(CStringA(QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData()), password);
}

DICOMDIROpenResult ReadDICOMDIRAskingPassword(CDicomDir& dir, const NSString& path,
                                              const PasswordQuestion& ask)
{
    const QFileInfo info(path);
    const CStringA folder(QFile::encodeName(info.absolutePath() + QLatin1Char('/')).constData());
    const CStringA name(QFile::encodeName(info.fileName()).constData());
    const PasswordQuestion question = ask ? ask : PasswordQuestion(&NSInsertPassword::askPassword);
    const bool sealed = IsSealedFile(info.absoluteFilePath());
    // A sealed directory is not even tried without a password.
    bool read = !sealed && dir.CreateFromDICOMDIR(folder, name);
    if (!sealed && !read) return DICOMDIROpenResult::Invalid;
    if (read && !dir.HasEncryptedSeries()) return DICOMDIROpenResult::Opened;
    for (;;)
    {
        CStringA password;
        if (!question(password))
        {
            // An earlier round may have left a rejected password in the tree.
            dir.WipePassword();
            return DICOMDIROpenResult::Canceled;
        }
        dir.SetPassword(password);
        // The local copy is erased here, which is why the check below takes the password from the
        // tree.
        if (password.GetLength() > 0) OPENSSL_cleanse(password.GetBuffer(), size_t(password.GetLength()));
        // A sealed directory is read again for each password; for a plain one `read` stays true
        // from before the loop, and only its files are tested.
        if (sealed) read = dir.CreateFromDICOMDIR(folder, name);
        if (read && PasswordOpensDICOMDIRFiles(dir, dir.GetPassword())) return DICOMDIROpenResult::Opened;
    }
}
