// Creates the study database (PATIENT, STUDY, SERIES, IMAGE) and the service log database (SERVICE)
// with their columns in the order the readers rely on.
#pragma once

#include "CStringA.h"

struct sqlite3;

class DatabaseSchema
{
  public:
    // Creates the file when missing and any table or index it lacks; existing rows stay. True when
    // every table is there afterwards.
    static bool CreateMainDatabase(const CStringA& path);
    // The same for the service log ("Service.log" in the network log folder).
    static bool CreateServiceLog(const CStringA& path);

    // The statement texts, for tests that compare the tables with what they should be.
    static const char* MainSchema();
    static const char* ServiceSchema();
    // The tables of patient and referring physician names as their data sets had them, and their
    // creation in an open database that lacks them.
    static const char* NamesSchema();
    static bool AddNamesTable(sqlite3* db);
    // Makes the unique PATIENT_IDENTITY index of an older database a plain one, so that two patients
    // whose IDs differ only in characters the cleaning blanks get rows of their own. Another
    // connection's write is waited for a while; false when it could not be done.
    static bool AllowPatientsOfOneCleanedIdentity(sqlite3* db);
    // Drops the indexes an older database has that no search uses, so that writes no longer keep
    // them. One try: false when the database was busy (or the drop failed), the index then stays.
    static bool DropUnusedIndexes(sqlite3* db);
    // The table of series folders filings write into, made when a filing or a start first needs it.
    static const char* FilingSchema();

  private:
    static bool Create(const CStringA& path, const char* schema, bool writeAheadLog);
};
