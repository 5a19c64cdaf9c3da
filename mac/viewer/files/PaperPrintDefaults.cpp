/*
 * Keeps the paper print choices and the company lines in the user defaults, as two JSON arrays
 * under separate keys. Items are known by position alone, so writers and readers must agree on the
 * order. Reading tolerates missing, short or mistyped arrays by falling back to a default for each
 * item.
 */
#include "PaperPrintDefaults.h"

#include "NSUserDefaults.h"

#include <QJsonArray>

namespace
{
const NSString kPrintContent = QStringLiteral("Print Content");
const NSString kCompanyInfo = QStringLiteral("Company Info");

// A number with a fraction is cut, so 2.7 reads as 2. The index must not be negative.
NSInteger IntegerItem(const QJsonArray& items, qsizetype index, NSInteger fallback)
{
    if (index >= items.size() || !items[index].isDouble()) return fallback;
    return NSInteger(items[index].toDouble());
}
} // namespace

namespace PaperPrintDefaults
{
PrintContent readPrintContent()
{
    PrintContent content;
    const std::optional<QJsonArray> items = NSUserDefaults::standardUserDefaults().arrayForKey(kPrintContent);
    if (!items) return content;
    // Tells saved choices from plain defaults; callers treat the two differently.
    content.stored = true;
    content.printCompanyInfo = IntegerItem(*items, 0, 1) != 0;
    content.printType = IntegerItem(*items, 1, 0);
    content.imagesPerPage = IntegerItem(*items, 2, 0);
    content.imagesToPrint = IntegerItem(*items, 3, 0);
    return content;
}

void writePrintContent(const PrintContent& content)
{
    // The order here is the index order in readPrintContent. New items belong at the end, or
    // arrays already stored would be misread.
    NSUserDefaults::standardUserDefaults().setObject_forKey(
        QJsonArray{content.printCompanyInfo ? 1 : 0, qint64(content.printType), qint64(content.imagesPerPage),
                   qint64(content.imagesToPrint)},
        kPrintContent);
}

CompanyInfo defaultCompanyInfo()
{
    return {QStringLiteral("Foo Imaging Co."), QStringLiteral("1 Astreetname str., 10555, Acityname"),
            QStringLiteral("Tel: 801-555-5555, FAX: 801-555-5556"), QStringLiteral("www.example.com"),
            QStringLiteral("info@example.com")};
}

CompanyInfo readCompanyInfo()
{
    // Stored strings replace the defaults one by one: an array of two changes the first two lines
    // and keeps the other three. A stored empty string counts and blanks its line.
    CompanyInfo info = defaultCompanyInfo();
    const std::optional<QJsonArray> items = NSUserDefaults::standardUserDefaults().arrayForKey(kCompanyInfo);
    if (!items) return info;
    for (qsizetype i = 0; i < qsizetype(info.size()) && i < items->size(); ++i)
        if ((*items)[i].isString()) info[size_t(i)] = (*items)[i].toString();
    return info;
}

void writeCompanyInfo(const CompanyInfo& info)
{
    QJsonArray items;
    for (const NSString& line : info)
        items.append(line);
    NSUserDefaults::standardUserDefaults().setObject_forKey(items, kCompanyInfo);
}

NSInteger imagesPerPageOf(const PrintContent& content)
{
    static constexpr NSInteger kCounts[] = {1, 2, 4, 6, 8};
    // imagesPerPage is an index into kCounts, not a count: 3 means 6 images and 4 means 8. Nothing
    // stored or an index out of range gives 6, so imageCells gets a count it has a layout for.
    if (!content.stored || content.imagesPerPage < 0 || content.imagesPerPage > 4) return 6;
    return kCounts[content.imagesPerPage];
}
} // namespace PaperPrintDefaults
