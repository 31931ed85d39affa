#pragma once

#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AppInstance;
class FormHeader;
class MenuPath;
class SearchResult;

// The edit mode of a result grid. Entering it gives each row an editable line, built once on first use: each line
// works on its own copy of the row, so the grid can be redrawn (a resize, another view and back)
// without losing what the user typed, and the cached page keeps the rows the back end sent until a
// save of that row succeeds. Saving sends each changed line to the row's own address and reads
// every answer: a saved line updates the cached row, a refused one keeps its edits and is reported.
class ResultEditSession {
public:
    // How one line's changes were answered.
    struct LineOutcome {
        bool saved = false;
        QString message;
    };
    // Sends a line whose changedData holds {address: changes}; the default sends through the cloud
    // save of the line's back end and reads the status it leaves on the line.
    using LineSender = std::function<QCoro::Task<LineOutcome>(std::shared_ptr<AppInstance>, std::shared_ptr<FormHeader>)>;

    struct Report {
        int sent = 0;
        int saved = 0;
        QStringList failures; // one text per line that was not saved
        // What the closing dialog says: all saved, nothing to save, or every failure.
        [[nodiscard]] QString message() const;
    };

    ResultEditSession(std::shared_ptr<SearchResult> page, std::shared_ptr<FormHeader> document,
                      std::shared_ptr<MenuPath> menuPath);

    // Builds the lines when they are not built yet (a no-op while the session is open).
    void begin();
    // Leaves edit mode; the lines and their unsaved edits are dropped.
    void end();
    [[nodiscard]] bool isOpen() const { return m_open; }
    [[nodiscard]] const std::shared_ptr<FormHeader> &document() const { return m_document; }
    [[nodiscard]] const std::shared_ptr<SearchResult> &page() const { return m_page; }
    // Line i belongs to row i of the page; built on first use.
    [[nodiscard]] std::shared_ptr<FormHeader> line(int index) const;
    // The rows as the lines now hold them (edits included), for the grid.
    [[nodiscard]] std::vector<Value> editedRows() const;
    // Records a user's edit of a cell: the line's value and its changes.
    void recordEdit(int index, const QString &key, const QString &text);
    [[nodiscard]] bool hasChanges() const;
    // Takes a deleted record's row out of the session: the first row that equals it as the grid
    // shows it (edits included), with its line and the page's row at the same place, so that the
    // lines after it keep their rows. Answers where it stood, none when no row equals it.
    std::optional<size_t> removeRow(const Value &row);

    // Sends every changed line; the session must stay alive meanwhile (the task holds it).
    [[nodiscard]] static QCoro::Task<Report> save(std::shared_ptr<ResultEditSession> session,
                                                 std::shared_ptr<AppInstance> instance, LineSender sender = {});
    [[nodiscard]] static LineSender cloudSender();

    static inline const QString kNoAddress = QStringLiteral("Action is not allowed. EntityPath is null");
    static inline const QString kAllSaved = QStringLiteral("Save requested is successfully completed");
    static inline const QString kNothingToSave = QStringLiteral("There are no changes to save");

private:
    [[nodiscard]] std::shared_ptr<FormHeader> buildLine(const Value &row) const;

    std::shared_ptr<SearchResult> m_page;
    std::shared_ptr<FormHeader> m_document;
    std::shared_ptr<MenuPath> m_menuPath;
    bool m_open = false;
};
