#pragma once

#include <functional>

#include <QString>

// Renumbers the rows of menu_path and menu_form_field so that their ids run from 1 upwards
// without gaps, in their present order, re-links every form field to its path's new id and
// clears every stored entity definition.
//
// A user's favourites, saved queries and action assignments point at paths by id; they follow
// their paths through the same old-to-new map. The whole run is one transaction: the first
// statement that fails rolls everything back and the run throws with its reason, and a process
// killed halfway leaves the tables as they were (SQLite undoes the open transaction when the file
// is next opened). The tables are renumbered where they stand instead of being dropped and made
// again, so every column keeps its declared type, constraints and indexes, and a row the live
// schema accepts (a field without application code, say) is never refused.
//
// Running it twice gives the same ids and links: the id map is dropped before it is made, the
// old_id columns are added only when missing and filled anew on every run, and the helper tables
// go at the end. After a run each path's old_id holds its id before the run and each field's
// old_id the path id it pointed at before the run.
class RefreshMenuPaths {
public:
    struct Outcome {
        int paths = 0;            // menu_path rows renumbered
        int fields = 0;           // menu_form_field rows renumbered
        int relinkedFields = 0;   // fields whose path id now follows their path
        int favourites = 0;       // user_favourite rows that follow their path
        int savedQueries = 0;     // saved_search_result rows that follow their path
        int actionAssignments = 0; // action_assignment rows that follow their path
        int batches = 0;          // re-link statements run (at most kBatchPairs map rows each)
    };

    // Map rows re-linked by one statement.
    static constexpr int kBatchPairs = 100;

    // The whole run on the process's database connection. Throws (DbError) with the reason of the
    // first statement that fails; nothing is changed then.
    // `progress` hears each step, and how far the re-link is (done of total; 0 of 0 otherwise).
    using Progress = std::function<void(const QString &step, int done, int total)>;
    static Outcome completeAllActivities(const Progress &progress = {});

    // The name of the id map while a run is in progress.
    static inline const QString kIdMapTable = QStringLiteral("menu_id_map");
};
