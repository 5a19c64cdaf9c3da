// The schema, the connection and the names of stored files and folders.
#include "DatabaseNetLink.h"
#include "DatabaseSchema.h"
#include "DatabaseTestSupport.h"
#include "NSSQLServer.h"
#include "SQLStatement.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace dbtest;

TEST(DatabaseSchema, TablesHaveTheirColumnsInOrderWithIntegerKeys)
{
    testsupport::TempDir dir;
    const std::string db = dir.File("main.db"), log = dir.File("Service.log");
    ASSERT_TRUE(DatabaseSchema::CreateMainDatabase(db.c_str()));
    ASSERT_TRUE(DatabaseSchema::CreateServiceLog(log.c_str()));
    // Creating again keeps what is there.
    ASSERT_TRUE(DatabaseSchema::CreateMainDatabase(db.c_str()));

    // SERVICE is the one table kept in the log file; the other four are looked up in the main
    // database. Names are joined by single blanks to match the group_concat below.
    const std::vector<std::pair<std::string, std::string>> tables = {
        {"PATIENT",
         "PATIENT_PRKEY PATIENT_ID PATIENT_NAME PATIENT_BIRTHDATE PATIENT_SEX CHARACTER_SET PATIENT_PATH"},
        {"STUDY",
         "STUDY_PRKEY STUDY_STATUS STUDY_INSTANCE_UID STUDY_ID STUDY_DATE STUDY_TIME STUDY_DESCRIPTION "
         "ACCESSION_NUMBER REFER_PHYSICIAN MODALITIES_IN_STUDY SERIES_IN_STUDY FILES_IN_STUDY "
         "FRAMES_IN_STUDY STATION_NAME INSTITUTIONAL_DEPARTMENT_NAME INSTITUTION_NAME PATIENT_AGE "
         "PATIENT_WEIGHT CHARACTER_SET STUDY_PATH PATIENT_PRKEY"},
        {"SERIES",
         "SERIES_PRKEY SERIES_INSTANCE_UID SERIES_NUMBER SERIES_DATE SERIES_TIME SERIES_DESCRIPTION "
         "MODALITY PATIENT_POSITION CONTRAST_BOLUS_AGENT MANUFACTURER MODEL_NAME BODY_PART_EXAMINED "
         "PROTOCOL_NAME FILES_IN_SERIES FRAMES_IN_SERIES FRAME_OF_REFERENCE_UID LOCALIZER_INSTANCE_UID "
         "USER_COMMENTS SERIES_PRIORITY SERIES_RATE SERIES_REVIEW_DATE SERIES_REVIEW_TIME "
         "SERIES_INSERTION_DATE CHARACTER_SET SERIES_PATH PATH_IS_LINK STUDY_INSTANCE_UID STUDY_PRKEY"},
        {"IMAGE",
         "IMAGE_PRKEY SOP_INSTANCE_UID SOP_CLASS_UID IMAGE_TYPE IMAGE_NUMBER IMAGE_DATE IMAGE_TIME "
         "ACQUISITION_DATE ACQUISITION_TIME ACQUISITION_NUMBER NUMBER_OF_FRAMES SAMPLES_PER_PIXEL "
         "PHOTOMETRIC_INTERPRETATION BITS_ALLOCATED ROWS COLUMNS IMAGE_PATH_NAME PATIENT_ID SERIES_PRKEY"},
        {"SERVICE", "SERVICE_PRKEY SERVICE_ID SERVICE SERVICE_ROLE AE_TITLE PEER_AE_TITLE SERVICE_RESULT "
                    "SERVICE_DATE SERVICE_TIME SERVICE_DURATION SERVICE_TEXT_SIZE SERVICE_MESSAGE"},
    };
    for (const auto& [table, columns] : tables)
    {
        const std::string file = table == "SERVICE" ? log : db;
        // An aggregate without GROUP BY gives one row even for a missing table, which then fails
        // on its content. max(pk) is 0 without a key, 1 for a key of one column and 2 or more for
        // a compound key, hence the "|1".
        const auto rows = Query(file, "SELECT group_concat(name, ' '), max(pk) FROM pragma_table_info('" +
                                          table + "') ORDER BY cid");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], columns + "|1") << table;
        // SQLite makes a key column an alias of the row id only when its type is exactly INTEGER;
        // then an insert that omits the key, as the one below does, gets a number by itself.
        EXPECT_EQ(QueryOne(file, "SELECT type FROM pragma_table_info('" + table + "') WHERE pk = 1"),
                  "INTEGER");
    }
    // Number texts are stored as numbers: a series' files list in numeric order.
    Query(db, "INSERT INTO IMAGE (IMAGE_NUMBER) VALUES ('10'), ('9'), ('100')");
    // Compared as text the order would be 10, 100, 9.
    EXPECT_EQ(Query(db, "SELECT IMAGE_NUMBER FROM IMAGE ORDER BY IMAGE_NUMBER"),
              (std::vector<std::string>{"9", "10", "100"}));
}

// One server object goes through a failed open, a good one, a failed one and a good one again, so
// state left over from any step would show in the next.
TEST(NSSQLServer, OpensOnlyAnExistingDatabase)
{
    Archive archive;
    NSSQLServer server;
    const std::string missing = archive.Dir().File("missing.db");
    EXPECT_FALSE(server.Open(missing.c_str(), ""));
    // SQLite's default open mode creates a missing file, so a failed open could still leave an
    // empty database behind.
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_FALSE(server.IsConnected());
    // Closing an object that never had a connection has to be harmless and must leave it usable
    // for the next Open.
    server.Close();

    // The one-argument form takes the settings' file, whatever it is given.
    ASSERT_TRUE(server.Open("ignored"));
    // The file opened here is the one Archive's constructor installed through DNL_InitDBase, so
    // the archive has to exist first.
    EXPECT_TRUE(server.IsConnected());
    EXPECT_NE(server.GetSQLiteDB(), nullptr);
    // A second open closes the first connection; when it fails the object stays closed.
    EXPECT_FALSE(server.Open(missing.c_str(), ""));
    EXPECT_FALSE(server.IsConnected());
    EXPECT_EQ(server.GetSQLiteDB(), nullptr);
    // After the failure the same object can be opened again, here with the path given explicitly.
    ASSERT_TRUE(server.Open(archive.Database().c_str(), ""));

    // Operations on a closed connection do nothing.
    NSSQLServer closed;
    // Only receives a result; with no connection the call is expected to return false although its
    // first argument is null.
    long long key = 0;
    EXPECT_FALSE(closed.UpdateImagesInSeries(1));
    EXPECT_FALSE(closed.UpdateSeriesInStudy(1));
    EXPECT_FALSE(closed.CreatePatientDBRecord(nullptr, "", key));
}

// Leading blanks and a sign are accepted and reading stops at the first character that is no
// digit, so "12 34" gives 12. Text without leading digits gives 0, which a caller cannot tell from
// a real 0.
TEST(NSSQLServer, ReadsIntegersAsTheirLeadingDigits)
{
    const std::pair<const char*, int64_t> cases[] = {{"42", 42}, {"  -7x", -7}, {"+3", 3},
                                                     {"", 0},    {"abc", 0},    {"12 34", 12}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(SQLStatement::ParseInteger(text), value) << text;
}

TEST(NSSQLServer, CleansNamesForFoldersAndValues)
{
    // Each replaced character turns into one blank and the ends are trimmed afterwards: "^^^"
    // becomes three blanks and then an empty string.
    const std::pair<const char*, const char*> bytes[] = {{"DOE^JOHN", "DOE JOHN"},
                                                         {"A\\B", "A B"},
                                                         {" a/b:c<d>e*f\"g'h?i|j ", "a b c d e f g h i j"},
                                                         {"^^^", ""}};
    for (const auto& [in, out] : bytes)
        EXPECT_STREQ(NSSQLServer::GetValidString(CStringA(in)), out) << in;
    // The platform form keeps the reverse solidus and the apostrophe, and trims blanks and tabs only.
    const CStringA text("\t O'BRIEN^A\\B \t");
    EXPECT_STREQ(NSSQLServer::GetValidString(&text), "O'BRIEN A\\B");
    // The cast selects the overload that takes a pointer; null yields an empty string, not a
    // failure.
    EXPECT_STREQ(NSSQLServer::GetValidString(static_cast<const CStringA*>(nullptr)), "");
}

TEST(NSSQLServer, UnsafeUIDsGetDerivedNames)
{
    // These come back unchanged. The last has 64 characters, the longest UID that DICOM allows.
    for (const std::string& uid : {std::string("1.2.840.10008.1"), std::string("1"), std::string(64, '1')})
        EXPECT_STREQ(NSSQLServer::GetSafeUIDName(uid.c_str()), uid.c_str());
    const std::string longUID(65, '1');
    std::vector<std::string> names;
    // Each entry breaks one rule or more: path steps, an empty component ("1..2", ".1", "1."), 65
    // characters, or a character other than digits and dots.
    for (const char* uid : {"../../x", "..", ".", "1..2", ".1", "1.", longUID.c_str(), "1.2/3", "1.2 3", "a"})
    {
        const std::string name = NSSQLServer::GetSafeUIDName(uid).GetString();
        // One "X" and 40 lower-case hexadecimal digits. Without dots or slashes the name cannot
        // act as a path step, and the "X" keeps it apart from UIDs that are used as they are.
        EXPECT_EQ(name.size(), 41u) << uid;
        EXPECT_EQ(name[0], 'X') << uid;
        EXPECT_EQ(name.find_first_not_of("X0123456789abcdef"), std::string::npos) << uid;
        EXPECT_EQ(name, NSSQLServer::GetSafeUIDName(uid).GetString()) << "the same each time";
        names.push_back(name);
    }
    // std::unique only drops equal neighbours, so the names are sorted first. Two UIDs with one
    // name would share a file or folder.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
}
