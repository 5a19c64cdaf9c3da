#include "NSDBUtilities.h"

#include "CTagArray.h"
#include "DatabaseImport.h"
#include "Utility.h"

#include <QFile>
#include <cstdio>
#include <string>

NSString NSDBUtilities::getPatientNameForPath(const CTagArray* header)
{
    if (!header) return QStringLiteral("No patient name");
    return GetFolderNameText(header->GetPatientName(), header->GetCodePageString(), "PN",
                             QStringLiteral("No patient name"));
}

NSString NSDBUtilities::getPatientIDForPath(const CTagArray* header)
{
    if (!header) return QStringLiteral("No patient ID");
    return GetFolderNameText(header->GetPatientID(), header->GetCodePageString(), "LO",
                             QStringLiteral("No patient ID"));
}

bool NSDBUtilities::writeUTF8TextFile_Data_Append(const NSString& path, const NSString& text, unsigned int append)
{
    if (path.isEmpty()) return false;
    const QByteArray utf8 = text.toUtf8();
    // A lone surrogate has no UTF-8 form; it would be written as a replacement character otherwise.
    if (QString::fromUtf8(utf8) != text) return false;
    const CStringA file(QFile::encodeName(path).constData());
    if (!append)
    {
        // A new file renamed over the old one: a failed write keeps what was there.
        std::string bytes("\xEF\xBB\xBF");
        bytes.append(utf8.constData(), size_t(utf8.size()));
        return WriteBinaryFile(file, bytes.data(), (unsigned long)bytes.size());
    }
    FILE* stream = std::fopen(file.GetString(), "ab");
    if (!stream) return false;
    bool ok = std::fputc('\n', stream) != EOF;
    ok = ok && std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stream) == size_t(utf8.size());
    ok = std::fclose(stream) == 0 && ok;
    return ok;
}
