// The automatic names: the stored four texts, the pairs handed out, and the window that edits them.
#include "MacTestSupport.h"
#include "NSApplication.h"
#include "NSAutoNames.h"
#include "NSMacTestDriver.h"
#include "NSTextField.h"
#include "NSUserDefaults.h"

#include <QJsonArray>
#include <QPushButton>

namespace
{
const QString kKey = QStringLiteral("Auto Names");

QStringList Stored()
{
    QStringList out;
    if (auto a = NSUserDefaults::standardUserDefaults().arrayForKey(kKey))
        for (const QJsonValue& v : *a)
            out << (v.isString() ? v.toString() : QStringLiteral("<not a string>"));
    return out;
}

void Store(const QJsonArray& a)
{
    NSUserDefaults::standardUserDefaults().setObject_forKey(a, kKey);
}

std::pair<std::string, std::string> Next()
{
    CStringA name, id;
    NSAutoNames::getNextAutoName_andID(name, id);
    return {name.GetString(), id.GetString()};
}
} // namespace

TEST(NSAutoNamesTest, AFreshStoreHandsOutOneThenTwoAndStoresTheNextNumbers)
{
    MacHomeScope home;
    EXPECT_EQ(Next(), std::make_pair(std::string("ANONYMOUS^000001"), std::string("OPERATOR1^000001")));
    EXPECT_EQ(Stored(), (QStringList{"ANONYMOUS", "2", "OPERATOR1", "2"}));
    EXPECT_EQ(Next(), std::make_pair(std::string("ANONYMOUS^000002"), std::string("OPERATOR1^000002")));
    EXPECT_EQ(Stored(), (QStringList{"ANONYMOUS", "3", "OPERATOR1", "3"}));
    // The file itself holds an array of four strings, as another reader of the store sees it.
    EXPECT_EQ(RunPython("import json,sys; print(json.load(open(sys.argv[1]))['Auto Names'])",
                        NSUserDefaults::standardUserDefaults().path()),
              "['ANONYMOUS', '3', 'OPERATOR1', '3']");
}

TEST(NSAutoNamesTest, StoredNumbersAndMalformedStores)
{
    struct Case
    {
        QJsonArray stored;
        std::string name, id;
        QStringList after;
    };
    const Case cases[] = {
        {{"P", "7", "Q", "12"}, "P^000007", "Q^000012", {"P", "8", "Q", "13"}},
        {{"ANONYMOUS", "1234567", "ID", "1"}, "ANONYMOUS^1234567", "ID^000001", {"ANONYMOUS", "1234568", "ID", "2"}},
        // A signed number is used as it comes; a bare sign or text without digits counts as 0.
        {{"ANONYMOUS", "-5", "ID", "+"}, "ANONYMOUS^-00005", "ID^000000", {"ANONYMOUS", "-4", "ID", "1"}},
        {{"A", "12abc", "B", "abc"}, "A^000012", "B^000000", {"A", "13", "B", "1"}},
        // Not exactly four entries: the defaults, and the next write mends the store.
        {{"X", "9", "Y"}, "ANONYMOUS^000001", "OPERATOR1^000001", {"ANONYMOUS", "2", "OPERATOR1", "2"}},
        {{"X", "9", "Y", "9", "Z"}, "ANONYMOUS^000001", "OPERATOR1^000001", {"ANONYMOUS", "2", "OPERATOR1", "2"}},
        // The top of the range stays there instead of wrapping to a negative number.
        {{"A", "9223372036854775807", "B", "99999999999999999999"}, "A^9223372036854775807",
         "B^9223372036854775807", {"A", "9223372036854775807", "B", "9223372036854775807"}},
    };
    for (const Case& c : cases)
    {
        MacHomeScope home;
        Store(c.stored);
        const auto [name, id] = Next();
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(Stored(), c.after) << c.name;
    }
}

TEST(NSAutoNamesTest, TheWindowShowsTheStoreFiltersNumbersAndOKStoresTheFieldsAsTyped)
{
    MacHomeScope home;
    NSMacTestDriver driver;
    {
        NSAutoNames window;
        QStringList shown;
        driver.answerModal(
            [&](QWidget*)
            {
                for (const char* f : {"textFieldName", "textFieldNameNumber", "textFieldNameSample", "textFieldID",
                                      "textFieldIDNumber", "textFieldIDSample"})
                    shown << window.outlet<NSTextField>(f)->stringValue();
                window.outlet<NSTextField>("textFieldName")->typeStringValue("SOMEONE");
                window.outlet<QPushButton>("buttonCancel")->click();
            });
        EXPECT_EQ(window.runModal(), 0);
        EXPECT_EQ(shown, (QStringList{"ANONYMOUS", "1", "ANONYMOUS^000001", "OPERATOR1", "1", "OPERATOR1^000001"}));
        EXPECT_FALSE(NSUserDefaults::standardUserDefaults().hasKey(kKey));
    }
    {
        NSAutoNames window;
        QString filtered, pasted, sample;
        driver.answerModal(
            [&](QWidget*)
            {
                auto* number = window.outlet<NSTextField>("textFieldNameNumber");
                number->typeStringValue("12a3");
                filtered = number->stringValue();
                auto* idNumber = window.outlet<NSTextField>("textFieldIDNumber");
                idNumber->typeStringValue("abc");
                pasted = idNumber->stringValue();
                idNumber->typeStringValue("+5");
                // The prefix fields are not filtered, and the sample does not follow the typing.
                window.outlet<NSTextField>("textFieldID")->typeStringValue("ID-9");
                sample = window.outlet<NSTextField>("textFieldIDSample")->stringValue();
                window.outlet<NSTextField>("textFieldName")->typeStringValue("");
                window.outlet<QPushButton>("buttonOK")->click();
            });
        EXPECT_EQ(window.runModal(), 1);
        EXPECT_EQ(filtered, "123");
        EXPECT_EQ(pasted, "");
        EXPECT_EQ(sample, "OPERATOR1^000001");
        // An empty field stores its default; a signed number is stored as typed.
        EXPECT_EQ(Stored(), (QStringList{"ANONYMOUS", "123", "ID-9", "+5"}));
    }
    // The close box stores nothing.
    {
        NSAutoNames window;
        driver.answerModal(
            [&](QWidget* w)
            {
                window.outlet<NSTextField>("textFieldName")->typeStringValue("OTHER");
                w->close();
            });
        EXPECT_EQ(window.runModal(), 0);
        EXPECT_EQ(Stored(), (QStringList{"ANONYMOUS", "123", "ID-9", "+5"}));
    }
    EXPECT_EQ(driver.unansweredModals, 0);
    EXPECT_EQ(Next(), std::make_pair(std::string("ANONYMOUS^000123"), std::string("ID-9^000005")));
}
