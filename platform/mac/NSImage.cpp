/*
 * Turns image bytes into pictures, lets a caller draw on them and encodes them back to file bytes.
 * A plain TIFF that PlainRgbTiff accepts is wrapped without copying its pixels, and ReleaseData
 * frees the held bytes later; other data goes through Qt's decoders. Named pictures stay in one
 * map for the program's run. Drawing is bracketed: a lock sets up a painter and a canvas over the
 * pixels, and unlocking must take them down before the next lock can succeed.
 */
#include "NSImage.h"
#include "NSBundle.h"
#include "NSGraphicsContext.h"

#include "ByteReader.h"
#include "ITextMeasurer.h"
#include "QPainterCanvas.h"

#include <QBuffer>
#include <QPainter>
#include <map>

namespace
{
// Shared by all pictures and not owned: whoever sets it keeps it alive until it is set back to
// null.
ICanvas* g_testCanvas = nullptr;

// Width and height of an uncompressed 8-bit RGB TIFF of one strip whose pixels follow its single
// directory, as the frame renderings write them; false for anything else.
bool PlainRgbTiff(const NSData& data, uint32_t& width, uint32_t& height, uint32_t& offset)
{
    ByteReader r(data.bytes(), data.length());
    uint16_t order = 0, magic = 0, count = 0;
    uint32_t ifd = 0;
    if (!r.ReadU16(order) || order != 0x4949 || !r.ReadU16(magic) || magic != 42 || !r.ReadU32(ifd) ||
        !r.Seek(ifd) || !r.ReadU16(count))
        return false;
    // A field on this line still 0 after the loop fails the final test, so its entry is required;
    // planar starts at its accepted value and may be absent.
    uint32_t bits = 0, compression = 0, photometric = 0, samples = 0, planar = 1, rows = 0, strip = 0;
    width = height = offset = 0;
    for (uint16_t k = 0; k < count; ++k)
    {
        uint16_t tag = 0, type = 0;
        uint32_t n = 0, value = 0;
        // An entry with several values, such as one bit depth per sample, ends the test here and
        // leaves the file to Qt's decoder.
        if (!r.ReadU16(tag) || !r.ReadU16(type) || !r.ReadU32(n) || !r.ReadU32(value) || n != 1) return false;
        // A 16-bit value fills the first half of the four-byte field, the low half in this byte
        // order.
        if (type == 3) value &= 0xFFFF;
        switch (tag)
        {
        case 256:
            width = value;
            break;
        case 257:
            height = value;
            break;
        case 258:
            bits = value;
            break;
        case 259:
            compression = value;
            break;
        case 262:
            photometric = value;
            break;
        case 273:
            offset = value;
            break;
        case 277:
            samples = value;
            break;
        case 278:
            rows = value;
            break;
        case 279:
            strip = value;
            break;
        case 284:
            planar = value;
            break;
        default:
            break;
        }
    }
    // A 4 x 2 picture needs a strip of exactly 24 bytes. The limits below keep this product within
    // 64 bits and the later casts to int in range.
    const uint64_t bytes = uint64_t(width) * height * 3;
    return width > 0 && height > 0 && width <= INT32_MAX / 3 && height <= INT32_MAX && bits == 8 &&
           compression == 1 && photometric == 2 && samples == 3 && planar == 1 && rows >= height &&
           strip == bytes && r.HasAt(offset, size_t(bytes));
}

// Qt calls this when the last QImage sharing the wrapped pixels goes; info is the NSData allocated
// in initWithData.
void ReleaseData(void* info)
{
    delete static_cast<NSData*>(info);
}
} // namespace

NSImage::NSImage() = default;

NSImage::NSImage(QImage image) : m_image(std::move(image)) {}

NSImage::~NSImage()
{
    unlockFocus();
}

NSImage* NSImage::imageNamed(const NSString& name)
{
    // The map owns the pictures, so callers must not delete them. A name that was not found is not
    // recorded and is looked up again next time.
    static std::map<NSString, std::unique_ptr<NSImage>> named; // lives as long as the program
    const auto it = named.find(name);
    if (it != named.end()) return it->second.get();
    QImage image(QStringLiteral(":/mac/images/%1.png").arg(name));
    if (image.isNull())
    {
        const NSString path = NSBundle::mainBundle().pathForResource_ofType(name, QStringLiteral("png"));
        if (!path.isNull()) image.load(path);
    }
    if (image.isNull()) return nullptr;
    auto picture = std::make_unique<NSImage>(std::move(image));
    picture->m_name = name;
    return named.emplace(name, std::move(picture)).first->second.get();
}

NSImage* NSImage::initWithData(const NSData& data)
{
    if (!data.bytes() || data.length() == 0) return nullptr;
    uint32_t width = 0, height = 0, offset = 0;
    // Rows follow each other without padding, so the stride is passed explicitly: a width of 5
    // gives 15 bytes, where Qt's default would expect 16.
    if (PlainRgbTiff(data, width, height, offset))
    {
        // The picture keeps its own reference to the bytes, so copies of it outlive nothing.
        QImage wrapped(data.mutableBytes() + offset, int(width), int(height), qsizetype(width) * 3,
                       QImage::Format_RGB888, ReleaseData, new NSData(data));
        return new NSImage(std::move(wrapped));
    }
    QImage decoded = QImage::fromData(data.bytes(), int(std::min<size_t>(data.length(), INT32_MAX)));
    if (decoded.isNull()) return nullptr;
    return new NSImage(std::move(decoded));
}

ICanvas* NSImage::lockFocusFlipped(bool flipped)
{
    if (m_locked || m_image.isNull()) return nullptr;
    m_locked = true;
    if (g_testCanvas) return g_testCanvas;
    m_painter = std::make_unique<QPainter>(&m_image);
    m_painter->setRenderHint(QPainter::Antialiasing);
    m_painter->setRenderHint(QPainter::TextAntialiasing);
    if (!flipped)
    {
        // Maps y to height - y: in a picture 100 high, a point at y 10 lands on pixel row 90.
        m_painter->translate(0, m_image.height());
        m_painter->scale(1, -1);
    }
    m_canvas = std::make_unique<QPainterCanvas>(*m_painter, *GetTextMeasurer());
    return m_canvas.get();
}

void NSImage::unlockFocus()
{
    // The canvas refers to the painter and the painter to the image, so they go in that order.
    // Without a lock, or with the test canvas, there is nothing to end.
    m_canvas.reset();
    if (m_painter) m_painter->end();
    m_painter.reset();
    m_locked = false;
}

void NSImage::setFocusCanvasForTesting(ICanvas* canvas)
{
    g_testCanvas = canvas;
}

QByteArray NSImage::representationUsingType(NSBitmapImageFileType type, double quality) const
{
    if (m_image.isNull()) return {};
    const char* format = nullptr;
    int q = -1;
    switch (type)
    {
    case NSBitmapImageFileTypeJPEG:
        format = "JPEG";
        // Clamped and rounded to Qt's 0-100 scale: 0.5 gives 50, and 1.7 gives 100. The other
        // formats keep -1, Qt's default.
        q = int(std::clamp(quality, 0.0, 1.0) * 100 + 0.5);
        break;
    case NSBitmapImageFileTypePNG:
        format = "PNG";
        break;
    case NSBitmapImageFileTypeBMP:
        format = "BMP";
        break;
    case NSBitmapImageFileTypeTIFF:
        format = "TIFF";
        break;
    case NSBitmapImageFileTypeGIF:
        format = "GIF";
        break;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!m_image.save(&buffer, format, q)) return {};
    return bytes;
}

void NSImage::drawInRect_fromRect_operation_fraction_respectFlipped_hints(const NSRect& destination,
                                                                          const NSRect& source,
                                                                          NSCompositingOperation,
                                                                          double fraction, bool,
                                                                          const void*) const
{
    NSGraphicsContext* c = NSGraphicsContext::currentContext();
    if (!c || fraction <= 0) return;
    c->drawImage(*this, destination, source);
}
