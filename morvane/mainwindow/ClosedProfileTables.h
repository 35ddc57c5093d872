#pragma once
// The profile tables of the main window and of the graph window, closed while folders their
// files may stand in are deleted. Each that was open opens again when Reopen is called or the
// object goes, if its file is still there; one that cannot stays closed, as one whose file went.
#include "morvane/graph/GraphUnit.h"
#include "morvane/mainwindow/MainUnit.h"
#include "platform/db/Table.h"

#include <exception>
#include <filesystem>
#include <vector>

class TClosedProfileTables {
public:
    explicit TClosedProfileTables(TMainForm& form) {
        if (GraphForm) {
            for (int s = 0; s < TGraphForm::kSlots; ++s) {
                close(*GraphForm->DepthTable[s]);
                close(*GraphForm->WaterTable[s]);
            }
        }
        close(*form.MainDepthTable);
        close(*form.MainWaterTable);
    }
    ~TClosedProfileTables() { Reopen(); }
    TClosedProfileTables(const TClosedProfileTables&) = delete;
    TClosedProfileTables& operator=(const TClosedProfileTables&) = delete;

    void Reopen() noexcept {
        for (db::TTable* table : wereOpen_) {
            std::error_code ec;
            if (table->TableName().empty() || !std::filesystem::exists(table->FilePath(), ec)) continue;
            try {
                table->Open();
            } catch (const std::exception&) {
            }
        }
        wereOpen_.clear();
    }

private:
    void close(db::TTable& table) {
        if (table.Active()) wereOpen_.push_back(&table);
        table.Close();
    }

    std::vector<db::TTable*> wereOpen_;
};
