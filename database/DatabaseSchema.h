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

  private:
    static bool Create(const CStringA& path, const char* schema, bool writeAheadLog);
};
