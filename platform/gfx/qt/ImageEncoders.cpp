/*
 * Finds an image writer by MIME type in a fixed table and saves bitmaps with it. The index
 * returned by the lookup is a position in that table, so reordering the table changes it. Saving
 * converts the picture to RGB, encodes it into a temporary file and puts that in place only once
 * all of it is written.
 */
#include "ImageEncoders.h"

#include "QtBitmaps.h"

#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <QString>

namespace
{
constexpr ImageEncoderId kEncoders[] = {
    {"bmp", "image/bmp"},
    {"jpeg", "image/jpeg"},
    {"tiff", "image/tiff"},
    {"png", "image/png"},
};

// Pictures are written as packed RGB, which every writer stores as three samples a pixel.
QImage ToImage(const GfxBitmap& bitmap)
{
    // The format has no alpha channel, so transparency does not reach the file.
    return QtBitmaps::Wrap(bitmap).convertToFormat(QImage::Format_RGB888);
}
} // namespace

int FindImageEncoder(std::u16string_view mime, ImageEncoderId* pEncoder)
{
    const QList<QByteArray> formats = QImageWriter::supportedImageFormats();
    for (int i = 0; i < ImageEncoders::GetCount(); ++i)
    {
        const ImageEncoderId& e = kEncoders[i];
        if (QString::fromUtf16(mime.data(), qsizetype(mime.size())) != QLatin1String(e.pszMimeType)) continue;
        // A known type whose writer is not installed ends the search at once, leaving pEncoder
        // untouched.
        if (!formats.contains(QByteArray(e.pszFormat))) return -1;
        if (pEncoder) *pEncoder = e;
        return i;
    }
    return -1;
}

int ImageEncoders::GetCount()
{
    return static_cast<int>(std::size(kEncoders));
}

bool ImageEncoders::Save(const GfxBitmap& bitmap, const std::string& strPath, const ImageEncoderId& encoder,
                         int nQuality)
{
    if (bitmap.IsNull() || !encoder.pszFormat || strPath.empty()) return false;
    const QImage image = ToImage(bitmap);
    if (image.isNull()) return false;
    QSaveFile file(QString::fromStdString(strPath));
    if (!file.open(QIODevice::WriteOnly)) return false;
    QImageWriter writer(&file, QByteArray(encoder.pszFormat));
    // A negative quality is not passed on, so the writer keeps its default.
    if (nQuality >= 0) writer.setQuality(nQuality);
    if (!writer.write(image))
    {
        file.cancelWriting();
        return false;
    }
    // Only the commit replaces the destination, and it can still fail, so its result is the result
    // of the save.
    return file.commit();
}
