#pragma once

#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class FormHeader;

// The store of documents kept in the app's own tables (entity kind local): writes a document's
// record and the changed records of its child tabs, reads one record back for the loader and
// deletes one record. Keeps no state between calls.
//
// Synchronous: the local database answers at once, so a coroutine calls these directly.
//
// The table of a document is found by one rule for save, find and delete (tableNameOf), and is
// checked against the schema before any statement is made with it. Tables of the app's record
// classes go through their class (tab-content columns come back as objects); any other table of
// the schema goes through the generic row access.
class FormHeaderRepositoryLocal {
public:
    FormHeaderRepositoryLocal() = delete;

    // Takes the edited values into formData, then writes the record and the changed records of
    // the child tabs in one transaction. Answers the same document.
    // Success: every written document's formData is the row as stored (a new row's "id" as
    // text), the status is updated, and every document that was inserted is in update mode from
    // then on, so a second save updates instead of inserting again.
    // Every row is first held against its columns exactly as it will be written (the user's
    // edits laid over it): a value its column cannot hold (a word in a number column, nothing in a
    // required one) refuses the save before anything is written, naming the field and the line.
    // Failure (a refused row, a failed database, no such table): nothing stays written, every
    // document keeps the values the user entered, the status is updateFailed and statusMessage
    // holds the error text, naming the line that failed on a page of lines. The save runs to its end without yielding, so two saves of one
    // document never overlap.
    // Throws std::invalid_argument for a document without entity definition.
    static std::shared_ptr<FormHeader> saveLocalEntity(const std::shared_ptr<FormHeader> &document);
    // Whether a save of the document takes saveLocalLinesInSlices: a document of more than
    // kLinesSavedAtOnce lines and nothing else to write (no child tabs), of a table without rules
    // of its own at save (menu paths, instances, dashboard tabs, navigation groups, charts).
    static constexpr std::size_t kLinesSavedAtOnce = 500;
    [[nodiscard]] static bool savesInSlices(const FormHeader &document);
    // saveLocalEntity for such a document: the same rows, outcome and status, but written in
    // slices with the window's event loop turning between them (10,000 lines held the window 0.73 s
    // in one go); other writes are refused meanwhile (FormTableRepository::saveLinesInSlices).
    [[nodiscard]] static QCoro::Task<std::shared_ptr<FormHeader>> saveLocalLinesInSlices(std::shared_ptr<FormHeader> document);
    // Writes the changed records of the child tabs (part of saveLocalEntity; also usable alone,
    // in a transaction of its own). Same failure rules.
    static std::shared_ptr<FormHeader> saveLocalEntityChild(const std::shared_ptr<FormHeader> &document);
    // The record named by the "id" of formData; an empty map when there is none, when the table
    // is not in the schema or the read fails.
    [[nodiscard]] static Value findLocalEntity(const std::shared_ptr<FormHeader> &document);
    // Whether formData names a stored record of a table in the schema: an "id" above 0, the
    // record findLocalEntity reads.
    [[nodiscard]] static bool namesStoredRecord(const std::shared_ptr<FormHeader> &document);
    // Deletes the record named by the "id" of formData (numeric and above 0): true when a row was
    // deleted, false when none was, absent when the database failed or the table is unknown.
    // Only that row goes: child-tab records are left in place.
    static std::optional<bool> deleteLocalEntity(const std::shared_ptr<FormHeader> &document);

    // Check-box and switch values of formData as the numbers 1 ("true", "1") and 0 (anything else
    // that is not null).
    static void updateBooleanValues(FormHeader &document);

    // The table of an entity path: the part before the first "?", then after the last "__"
    // ("menu_path__menu_form_field?q=x" -> menu_form_field). Empty for no path.
    [[nodiscard]] static QString tableNameOf(const std::optional<QString> &entityPath);
    // The record class of a table that has one ("menu_path" -> "MenuPath"), else absent.
    [[nodiscard]] static std::optional<QString> recordClassOf(const QString &tableName);
};
