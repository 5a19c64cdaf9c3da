// The study query's date buttons on calendar arithmetic, the identifier the form gives, the modality
// filter, and the study's elements handed down to its series.
#include "StudyQuery.h"

#include "MCNetField.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Renders each element as "GGGG,EEEE=value;" in the array's own order, so a string comparison
// checks order and absence of elements as well as values. The value is taken by its stored size,
// which makes padding visible: "ID?" has three characters and shows up as "ID? ".
std::string Elements(const MCNetFieldArray& identifier)
{
    std::string s;
    for (unsigned long i = 0; i < identifier.GetFieldCount(); ++i)
    {
        const MCNetField* f = identifier.GetField(i);
        // "0008,0005=" is ten characters plus the terminator, so 16 bytes hold any 16-bit group
        // and element.
        char tag[16];
        std::snprintf(tag, sizeof tag, "%04X,%04X=", f->GetGroup(), f->GetElement());
        s += tag + std::string(reinterpret_cast<const char*>(f->GetData()), f->GetDataSize()) + ";";
    }
    return s;
}

// A null pointer leaves 0008,0061 out altogether, while "" adds it with an empty value; the filter
// test needs both cases.
MCNetFieldArray Answer(const char* modalities)
{
    MCNetFieldArray a;
    MCNetField id;
    id.AddText(0x0010, 0x0020, "ID1");
    a.Add(id);
    if (modalities)
    {
        MCNetField m;
        m.AddText(0x0008, 0x0061, modalities);
        a.Add(m);
    }
    return a;
}
} // namespace

TEST(StudyQuery, DateButtonsStepOverMonthAndYearEnds)
{
    const struct
    {
        CivilDate today;
        // The seven days count today, so the range starts six days back: 1 March 2100 gives 23 to
        // 28 February plus 1 March.
        const char *yesterday, *last7;
    } cases[] = {
        {{2100, 3, 1}, "21000228", "21000223-21000301"}, // 2100 is no leap year
        {{2000, 3, 1}, "20000229", "20000224-20000301"}, // 2000 is one
        {{2024, 3, 3}, "20240302", "20240226-20240303"},
        {{2023, 3, 3}, "20230302", "20230225-20230303"},
        {{2025, 1, 1}, "20241231", "20241226-20250101"},
        {{2025, 5, 1}, "20250430", "20250425-20250501"},
        {{2025, 8, 1}, "20250731", "20250726-20250801"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(DicomDate(c.today));
        EXPECT_EQ(StudyDateToday(c.today), DicomDate(c.today));
        EXPECT_EQ(StudyDateYesterday(c.today), c.yesterday);
        EXPECT_EQ(StudyDateLast7Days(c.today), c.last7);
    }
    // From after to goes as it stands.
    EXPECT_EQ(StudyDateRange({2025, 6, 9}, {2025, 6, 1}), "20250609-20250601");
    // Steps forward must carry over the year end and stop at a leap day just as the steps back do.
    EXPECT_EQ(DicomDate(AddDays({2024, 12, 31}, 1)), "20250101");
    EXPECT_EQ(DicomDate(AddDays({2024, 2, 28}, 1)), "20240229");
}

TEST(StudyQuery, IdentifierCarriesWhatTheFormHolds)
{
    StudyQueryForm empty;
    // Fields left empty add no element, not an empty one; only the character set is there whatever
    // the form holds. The date is the second argument, and an empty one drops 0008,0020.
    EXPECT_EQ(Elements(BuildStudyIdentifier(empty, "20250101")), "0008,0005=ISO_IR 100;0008,0020=20250101;");
    EXPECT_EQ(Elements(BuildStudyIdentifier(empty, "")), "0008,0005=ISO_IR 100;");

    StudyQueryForm form;
    form.patientName = "Doe*";
    form.patientID = "ID?";
    form.sex = 2;
    form.birthDate = "19800101";
    form.institutionName = "Clinic";
    // Elements come out in ascending tag order, whatever order the form was filled in. Sex 2
    // becomes "F", padded to even length like the ID.
    EXPECT_EQ(Elements(BuildStudyIdentifier(form, "")),
              "0008,0005=ISO_IR 100;0008,0080=Clinic;0010,0010=Doe*;0010,0020=ID? ;0010,0030=19800101;0010,0040=F ;");

    // Any text that is not ASCII declares UTF-8, the accession number too; its bytes go unchanged.
    const struct
    {
        std::string StudyQueryForm::*field;
        const char* what;
    } fields[] = {{&StudyQueryForm::patientName, "name"},          {&StudyQueryForm::patientID, "id"},
                  {&StudyQueryForm::accessionNumber, "accession"}, {&StudyQueryForm::institutionName, "institution"},
                  {&StudyQueryForm::referringPhysician, "physician"}};
    for (const auto& f : fields)
    {
        StudyQueryForm accented;
        accented.*f.field = "M\xC3\xBCller";
        EXPECT_EQ(QueryCharacterSet(accented), "ISO_IR 192") << f.what;
        // A search instead of a full comparison, because the tag differs per field and the seven
        // UTF-8 bytes may be followed by padding.
        EXPECT_NE(Elements(BuildStudyIdentifier(accented, "")).find("M\xC3\xBCller"), std::string::npos) << f.what;
    }
}

TEST(StudyQuery, ModalityFilter)
{
    const std::vector<std::string> mr = {"MR"};
    EXPECT_TRUE(PassesModalityFilter(Answer("MR"), true, mr));
    EXPECT_TRUE(PassesModalityFilter(Answer("CT\\MR"), true, mr));
    EXPECT_TRUE(PassesModalityFilter(Answer("mr"), true, mr));
    // An answer that doesn't state its modalities, or states them empty, can't be ruled out and
    // stays in the list.
    EXPECT_TRUE(PassesModalityFilter(Answer(nullptr), true, mr));
    EXPECT_TRUE(PassesModalityFilter(Answer(""), true, mr));
    EXPECT_FALSE(PassesModalityFilter(Answer("CT"), true, mr));
    // An empty choice filters nothing even when the filter is on, and with the filter off the
    // choice is ignored.
    EXPECT_TRUE(PassesModalityFilter(Answer("CT"), true, {}));
    EXPECT_TRUE(PassesModalityFilter(Answer("CT"), false, mr));
    EXPECT_TRUE(PassesModalityFilter(Answer("CT\\PT"), true, {"PT"}));
}

TEST(StudyQuery, SeriesAnswersGetTheStudysValuedElements)
{
    MCNetFieldArray study;
    for (auto [element, text] : {std::pair{0x0010, "Doe^Jane"}, std::pair{0x0020, "ID1"}})
    {
        MCNetField f;
        f.AddText(0x0010, (unsigned short)element, text);
        study.Add(f);
    }
    // 0010,0030 is present in the study but has no value, so it must not reach the series.
    MCNetField emptyName;
    emptyName.AddText(0x0010, 0x0030, "");
    study.Add(emptyName);
    // The first series starts without elements and takes all it gets from the study; the second
    // has an ID of its own and an empty name.
    std::vector<MCNetFieldArray> series(2);
    MCNetField own;
    own.AddText(0x0010, 0x0020, "OWN");
    series[1].Add(own);
    MCNetField empty;
    empty.AddText(0x0010, 0x0010, "");
    series[1].Add(empty);
    AddStudyElementsToSeries(study, series);
    EXPECT_EQ(series[0].GetText(0x0010, 0x0010), "Doe^Jane");
    EXPECT_EQ(series[0].GetText(0x0010, 0x0020), "ID1");
    EXPECT_EQ(series[0].GetField(0x0010, 0x0030), nullptr);
    // An empty element in the series counts as missing and is filled from the study, whereas a
    // valued one wins over the study's "ID1".
    EXPECT_EQ(series[1].GetText(0x0010, 0x0010), "Doe^Jane");
    EXPECT_EQ(series[1].GetText(0x0010, 0x0020), "OWN");
}
