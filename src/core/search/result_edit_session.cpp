/*
 * Keeps the edits of a result page apart from the page until a save succeeds. begin opens the
 * session and sizes the document's formLines to the page's items, so that slot i belongs to row i.
 * line fills a slot on first use and recordEdit writes into it, while editedRows and hasChanges
 * read the slots without filling them. save sends a copy of each changed line in turn and moves
 * accepted values into the page. end drops the lines, unsaved edits included.
 */
#include "core/search/result_edit_session.h"

#include "core/document/form_header.h"
#include "core/form/field_value_updates.h"
#include "core/record/cloud_sender.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/net/row_address.h"
#include "core/search/search_result.h"

#include <algorithm>

namespace {

// Answers a copy of the definition's field, so a line's field is an object of its own. A column
// the definition does not know becomes a plain text field, so the result is not null.
std::shared_ptr<MenuFormField> editFieldFor(const MenuPath *menuPath, const QString &name)
{
    std::shared_ptr<MenuFormField> field;
    const auto *fields = menuPath && menuPath->entityDefinition ? menuPath->entityDefinition->formFields.get() : nullptr;
    if (fields) {
        for (const auto &candidate : *fields) {
            if (candidate && candidate->name == name) {
                field = std::make_shared<MenuFormField>(MenuFormField::withCopy(*candidate));
                break;
            }
        }
    }
    if (!field) {
        field = std::make_shared<MenuFormField>(name);
        field->inputType = InputType::text;
    }
    return field;
}

std::optional<QString> selfLinkOf(const Value &row)
{
    std::optional<QString> href;
    const Value *links = value::find(row, "links");
    if (!links || !links->is_array())
        return href;
    // The loop runs on after a match, so the last "self" link with a text href wins.
    for (const Value &link : *links) {
        const Value *rel = value::find(link, "rel");
        const Value *h = value::find(link, "href");
        if (rel && rel->is_string() && rel->get<std::string>() == "self" && h && h->is_string())
            href = QString::fromStdString(h->get<std::string>());
    }
    return href;
}

} // namespace

QString ResultEditSession::Report::message() const
{
    if (!failures.isEmpty())
        return failures.join(QLatin1Char('\n'));
    return sent == 0 ? kNothingToSave : kAllSaved;
}

// A null document is replaced here because the other methods use m_document without a check.
ResultEditSession::ResultEditSession(std::shared_ptr<SearchResult> page, std::shared_ptr<FormHeader> document,
                                     std::shared_ptr<MenuPath> menuPath)
    : m_page(std::move(page)), m_document(document ? std::move(document) : FormHeader::noParams()),
      m_menuPath(std::move(menuPath))
{
}

void ResultEditSession::begin()
{
    if (m_open)
        return;
    m_open = true;
    m_document->formLines = std::make_shared<FormHeader::Lines>();
    m_document->changedData = std::make_shared<Value>(Value::object());
    if (!m_page || !m_page->items)
        return;
    // Set before the first line is built, since buildLine copies the document and takes the entity
    // definition from that copy to check the row's link.
    if (m_page->definition() && !m_document->entityDefinition)
        m_document->entityDefinition = m_page->definition();
    // A line is built when it is first asked for (an edit, a save): a page of thousands of rows
    // opens without a document and a field per cell of each. Until then a line is the page's row
    // as it was, since only a saved line changes the page. The first line is built at once: the
    // grid reads its columns' fields from it.
    m_document->formLines->resize(m_page->items->size());
    if (!m_document->formLines->empty())
        (void)line(0);
}

std::shared_ptr<FormHeader> ResultEditSession::buildLine(const Value &row) const
{
    auto line = FormHeader::withCopy(*m_document);
    // Fresh containers replace whatever the copy carried over, so an edit in one line cannot reach
    // the document or another line.
    line->formData = std::make_shared<Value>(row.is_object() ? row : Value::object());
    line->formFields = std::make_shared<FormHeader::Fields>();
    line->fieldTexts = std::make_shared<FormFieldTexts>();
    line->formLines = std::make_shared<FormHeader::Lines>();
    line->changedData = std::make_shared<Value>(Value::object());
    line->formViewMode = FormViewMode::update;
    // Cleared so that a row without a self link has no address at all; save then reports
    // kNoAddress instead of using the document's address.
    line->entityPath = std::nullopt;
    line->fullEntityPath = std::nullopt;
    if (row.is_object()) {
        for (const auto &[key, v] : row.items()) {
            auto field = editFieldFor(m_menuPath.get(), QString::fromStdString(key));
            line->fieldTexts->setText(*field, v.is_null() ? QString() : value::toQString(v));
            line->formFields->push_back(std::move(field));
        }
        // The row's own link as the line's address. Its save holds it to ServerLink's rule
        // (FormHeaderRepositoryCloud): a link out of the entity's service is replaced there by the
        // row's key address, or the save is refused with nothing sent.
        if (const auto href = selfLinkOf(row)) {
            line->entityPath = href;
            if (const std::optional<net::RequestAddress> own = RowAddress::ownSelfAddress(line->entityDefinition.get(), *href))
                line->fullEntityPath = own->held();
        }
    }
    return line;
}

void ResultEditSession::end()
{
    m_open = false;
    m_document->formLines = std::make_shared<FormHeader::Lines>();
}

std::shared_ptr<FormHeader> ResultEditSession::line(int index) const
{
    const auto &lines = m_document->formLines;
    if (!m_open || !lines || index < 0 || static_cast<size_t>(index) >= lines->size())
        return nullptr;
    // A reference into the shared list, so the line built below stays in its slot and later calls
    // answer the same object with its edits, although the method is const.
    std::shared_ptr<FormHeader> &at = (*lines)[static_cast<size_t>(index)];
    if (!at && m_page && m_page->items && static_cast<size_t>(index) < m_page->items->size())
        at = buildLine((*m_page->items)[static_cast<size_t>(index)]);
    return at;
}

std::vector<Value> ResultEditSession::editedRows() const
{
    std::vector<Value> rows;
    if (!m_open) {
        if (m_page && m_page->items)
            rows = *m_page->items;
        return rows;
    }
    const auto &lines = *m_document->formLines;
    rows.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        // A row that is not an object gives an empty object, just as buildLine would, so the
        // answer does not depend on which lines were built.
        if (lines[i])
            rows.push_back(lines[i]->formData ? *lines[i]->formData : Value::object());
        else if (m_page && m_page->items && i < m_page->items->size() && (*m_page->items)[i].is_object())
            rows.push_back((*m_page->items)[i]);
        else
            rows.push_back(Value::object());
    }
    return rows;
}

void ResultEditSession::recordEdit(int index, const QString &key, const QString &text)
{
    // The first edit of a row builds its line here; with the session closed or the index out of
    // range the edit is dropped.
    if (const auto target = line(index))
        FormFieldUpdate::writeCellEdit(*target, key, text);
}

std::optional<size_t> ResultEditSession::removeRow(const Value &row)
{
    if (!m_page)
        return std::nullopt;
    if (!m_open)
        return m_page->removeRow(row);
    const std::vector<Value> shown = editedRows();
    const auto found = std::find(shown.begin(), shown.end(), row);
    if (found == shown.end())
        return std::nullopt;
    const auto index = static_cast<size_t>(found - shown.begin());
    // The slot and the page's row go at the same index. Dropping one alone would shift the lists,
    // and a later save would write a line's values into another row.
    auto &lines = *m_document->formLines;
    if (index < lines.size())
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
    if (!m_page->removeRowAt(index))
        return std::nullopt;
    return index;
}

bool ResultEditSession::hasChanges() const
{
    if (!m_open)
        return false;
    for (const auto &l : *m_document->formLines) {
        if (l && l->changedData && l->changedData->is_object() && !l->changedData->empty())
            return true;
    }
    return false;
}

ResultEditSession::LineSender ResultEditSession::cloudSender()
{
    return [](std::shared_ptr<AppInstance> instance, std::shared_ptr<FormHeader> line) -> QCoro::Task<LineOutcome> {
        // The repository shares the line, so the result of the save is read from the line's status
        // after the wait.
        const FormHeaderRepositoryCloud repository(std::move(instance), line);
        co_await repository.saveCloudEntityChangedData();
        LineOutcome outcome;
        outcome.saved = line->status == FormHeaderStatus::updated;
        outcome.message = line->statusMessage.value_or(QString()).trimmed();
        co_return outcome;
    };
}

// The session is passed as a shared pointer so that it outlives the waits even when the caller
// lets go of it. A failed line does not stop the rest, and its changes stay on it for the next
// save.
QCoro::Task<ResultEditSession::Report> ResultEditSession::save(std::shared_ptr<ResultEditSession> session,
                                                               std::shared_ptr<AppInstance> instance, LineSender sender)
{
    Report report;
    if (!session || !session->m_open)
        co_return report;
    if (!sender)
        sender = cloudSender();
    // The lines as they are now: edits made while a save runs wait for the next save.
    const FormHeader::Lines lines = *session->m_document->formLines;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::shared_ptr<FormHeader> line = lines[i];
        if (!line || !line->changedData || !line->changedData->is_object() || line->changedData->empty())
            continue;
        ++report.sent;
        if (!line->entityPath) {
            report.failures.append(kNoAddress);
            continue;
        }
        // A copy, because the line can be edited during the wait: if quantity 5 is sent and 7
        // typed meanwhile, the comparison after the save finds 7, and the key stays for the next
        // save.
        const Value changes = *line->changedData;
        auto outgoing = FormHeader::withCopy(*line);
        outgoing->formData = std::make_shared<Value>(*line->formData);
        outgoing->formLines = std::make_shared<FormHeader::Lines>();
        // The sender gets the changes nested under the line's address, {address: {quantity: 5}},
        // while the line itself keeps them flat by field.
        outgoing->changedData = std::make_shared<Value>(Value{{toStd(*line->entityPath), changes}});
        // Cleared so that a status left from before cannot pass for this save's success.
        outgoing->status = std::nullopt;
        outgoing->statusMessage = std::nullopt;
        LineOutcome outcome;
        try {
            // Both the call and the wait stand inside the try, so a std::exception from either
            // becomes this row's failure.
            auto sent = sender(instance, outgoing);
            outcome = co_await std::move(sent);
        } catch (const std::exception &error) {
            outcome = {false, QString::fromUtf8(error.what())};
        }
        if (!outcome.saved) {
            const QString why = outcome.message.isEmpty() ? QStringLiteral("The server did not accept the change")
                                                          : outcome.message;
            report.failures.append(QStringLiteral("Row %1: ").arg(i + 1) + why);
            continue;
        }
        ++report.saved;
        // Only what was sent is taken off the line: an edit made meanwhile stays to be saved.
        for (const auto &[key, v] : changes.items()) {
            const Value *now = value::find(*line->changedData, key);
            if (now && *now == v)
                line->changedData->erase(key);
        }
        // Just the sent keys are written; the row's other values, its links among them, stay.
        if (session->m_page && session->m_page->items && i < session->m_page->items->size()) {
            Value &cached = (*session->m_page->items)[i];
            if (cached.is_object()) {
                for (const auto &[key, v] : changes.items())
                    cached[key] = v;
            }
        }
    }
    co_return report;
}
