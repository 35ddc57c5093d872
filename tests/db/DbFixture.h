#pragma once
// A log folder with small tables shaped like the log book's: an ID primary index, a text, a
// date, a time, a float and a memo, and a secondary "Start" index on Start then Title.
#include "platform/db/Table.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>
#include <string>

namespace dbtest {

inline void defineTable(db::TTable& t) {
    using db::TFieldType;
    t.FieldDefs.Clear();
    t.FieldDefs.Add("ID", TFieldType::ftInteger);
    t.FieldDefs.Add("Mode", TFieldType::ftInteger);
    t.FieldDefs.Add("Title", TFieldType::ftString, 20);
    t.FieldDefs.Add("Start", TFieldType::ftDate);
    t.FieldDefs.Add("DiveTime", TFieldType::ftTime);
    t.FieldDefs.Add("MaxDepth", TFieldType::ftFloat);
    t.FieldDefs.Add("Memo", TFieldType::ftMemo, 400);
    t.IndexDefs.Clear();
    t.IndexDefs.Add("", "ID", db::ixPrimary);
    t.IndexDefs.Add("Start", "Start;Title", 0);
}

inline void appendRow(db::TTable& t, int id, const std::string& title, int mode = 1) {
    t.Append();
    t.FieldByName("ID").SetAsInteger(id);
    t.FieldByName("Mode").SetAsInteger(mode);
    t.FieldByName("Title").SetAsString(title);
    t.Post();
}

class DbTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override { folder = folders.makeDir("Log"); }
    std::string path(const std::string& name) const { return folder + "/" + name; }

    // Creates the table file and returns it closed.
    void create(db::TTable& t, const std::string& name) {
        t.SetDatabaseName(folder);
        t.SetTableName(name);
        defineTable(t);
        t.CreateTable();
    }
    // Creates, opens and fills a table with rows of the given IDs, titled "row <id>".
    void createWithRows(db::TTable& t, const std::string& name, std::initializer_list<int> ids) {
        create(t, name);
        t.Open();
        for (int id : ids) appendRow(t, id, "row " + std::to_string(id));
        t.First();
    }

    std::string folder;
};

} // namespace dbtest
