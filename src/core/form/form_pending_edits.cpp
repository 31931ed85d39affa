#include "core/form/form_pending_edits.h"

#include "core/document/form_field_texts.h"
#include "core/document/form_header.h"
#include "core/form/field_value_updates.h"
#include "core/metadata/menu_form_field.h"

#include <QTimer>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <unordered_set>

// What a document's own edits are read from: the counts of the writes made to it and the change,
// record and field lists it holds. Two equal stamps, nothing was written to it in between.
struct FormPendingEditsStamp {
    std::shared_ptr<FormFieldTexts> texts;
    quint64 textWrites = 0;
    quint64 valueEdits = 0;
    std::shared_ptr<Value> changedData;
    std::size_t changedSize = 0;
    std::shared_ptr<Value> formData;
    std::shared_ptr<FormHeader::Fields> formFields;
    std::size_t fieldCount = 0;
    friend bool operator==(const FormPendingEditsStamp &, const FormPendingEditsStamp &) = default;
};

// What was last read of one document alone, with what it was read from (see the header).
struct FormPendingEditsMemo {
    FormPendingEditsStamp read;
    bool hasRead = false;
    std::shared_ptr<const Value> own; // null: nothing pending in this document

    // The baseline that last marked this document, the document as it was then, and what was
    // pending in it then once known (read at the mark, or over the turns after it).
    quint64 markedBy = 0;
    quint64 markedAt = 0;
    FormPendingEditsStamp atMark;
    bool ownWhenMarkedKnown = false;
    std::shared_ptr<const Value> ownWhenMarked;
};

namespace FormPendingEdits {

namespace {

std::size_t sizeOf(const std::shared_ptr<Value> &map)
{
    return map ? map->size() : 0;
}

// A line as its tab's items made it: no text written since (the build wrote each text into the
// line's record, so none differs from it), no changed values, no child or line documents below.
// Such a line holds no edit, and is passed over without reading its fields: Back on View Data of
// 10,000 lines read 90,000 texts and record values on the window's thread first.
bool untouchedLine(const FormHeader &document)
{
    return document.textWritesWhenMade && document.fieldTexts
        && document.fieldTexts->writes() == *document.textWritesWhenMade && document.valueEditsNoted == 0
        && (!document.changedData || document.changedData->empty())
        && (!document.formLines || document.formLines->empty())
        && (!document.childForms || document.childForms->empty());
}

FormPendingEditsStamp stampOf(const FormHeader &document)
{
    return {.texts = document.fieldTexts,
            .textWrites = document.fieldTexts ? document.fieldTexts->writes() : 0,
            .valueEdits = document.valueEditsNoted,
            .changedData = document.changedData,
            .changedSize = sizeOf(document.changedData),
            .formData = document.formData,
            .formFields = document.formFields,
            .fieldCount = document.formFields ? document.formFields->size() : 0};
}

FormPendingEditsMemo &memoOf(const FormHeader &document)
{
    if (!document.pendingEditsMemo)
        document.pendingEditsMemo = std::make_shared<FormPendingEditsMemo>();
    return *document.pendingEditsMemo;
}

// What a typed text of the document is compared with. A line LineHeaders made keeps the texts its
// item gave it (formHeaderData): a line made again when another line joined the tab holds in its
// record what was typed on the line it replaced, so only those texts tell that edit from the
// record. Any other document compares with its record.
std::optional<QString> uneditedText(const FormHeader &document, const QString &name)
{
    if (document.textWritesWhenMade && document.formHeaderData && document.formHeaderData->is_object())
        if (const Value *built = value::find(*document.formHeaderData, toStd(name)))
            return value::toQString(*built);
    return FormFieldUpdate::recordValue(document, name);
}

// The edits pending in the document alone: its changed values and its typed texts.
Value readOwn(const FormHeader &document)
{
    Value own = Value::object();
    if (document.changedData && document.changedData->is_object())
        for (auto it = document.changedData->begin(); it != document.changedData->end(); ++it)
            if (!QString::fromStdString(it.key()).startsWith(QLatin1String("http")) && !it.value().is_null())
                own["changed"][it.key()] = it.value();
    if (document.formFields && document.fieldTexts)
        for (const auto &field : *document.formFields) {
            if (!field || !document.fieldTexts->isChanged(*field) || !field->name)
                continue;
            const QString text = document.fieldTexts->text(*field);
            // A default the form filled in is not an edit of the user's.
            if (field->defaultValue && text == *field->defaultValue)
                continue;
            if (text != uneditedText(document, *field->name).value_or(QString()))
                own["typed"][toStd(*field->name)] = toStd(text);
        }
    return own;
}

// The document's own pending edits, read again only when something was written to it since the
// last read. Null when nothing is pending.
const std::shared_ptr<const Value> &ownOf(const FormHeader &document)
{
    FormPendingEditsMemo &memo = memoOf(document);
    FormPendingEditsStamp now = stampOf(document);
    if (memo.hasRead && memo.read == now)
        return memo.own;
    memo.read = std::move(now);
    memo.hasRead = true;
    Value own = readOwn(document);
    memo.own = own.empty() ? nullptr : std::make_shared<const Value>(std::move(own));
    return memo.own;
}

// Visits the document and every line and child document below it that may hold an edit, each
// once, with its path ("/3/Lines") and its owning pointer (none for the top document); a visit
// answering false ends the walk.
using Visit = std::function<bool(const FormHeader &, const std::shared_ptr<FormHeader> &, const std::string &)>;

bool walk(const FormHeader &document, const std::shared_ptr<FormHeader> &owner, const std::string &path,
          std::unordered_set<const FormHeader *> &seen, const Visit &visit)
{
    if (untouchedLine(document) || !seen.insert(&document).second)
        return true;
    if (!visit(document, owner, path))
        return false;
    if (document.formLines)
        for (std::size_t i = 0; i < document.formLines->size(); ++i)
            if (const auto &line = (*document.formLines)[i])
                if (!walk(*line, line, path + "/" + std::to_string(i), seen, visit))
                    return false;
    if (document.childForms)
        for (const auto &[key, child] : *document.childForms)
            if (child && !walk(*child, child, path + "/" + toStd(key), seen, visit))
                return false;
    return true;
}

bool sameEdits(const std::shared_ptr<const Value> &a, const std::shared_ptr<const Value> &b)
{
    if (a == b)
        return true;
    return a && b && *a == *b;
}

} // namespace

Value of(const FormHeader &document)
{
    Value out = Value::object();
    // Paths are unique (each document is visited once): appended without the object's search for
    // an equal key, which made a page of 10,000 edited lines cost 10,000 searches of up to as many keys.
    auto &entries = out.get_ref<Value::object_t &>();
    std::unordered_set<const FormHeader *> seen;
    walk(document, nullptr, "", seen, [&](const FormHeader &each, const std::shared_ptr<FormHeader> &, const std::string &path) {
        if (const std::shared_ptr<const Value> &own = ownOf(each))
            entries.emplace_back(path, *own);
        return true;
    });
    return out;
}

// The documents of a mark still to be read, shared with the turns that read them: a baseline
// gone leaves them unread.
struct Baseline::Unread {
    quint64 id = 0;
    quint64 generation = 0;
    // Held until read: a line taken away meanwhile still tells what it held at the mark.
    std::deque<std::shared_ptr<FormHeader>> documents;
    std::size_t pendingWhenMarked = 0;
    bool turnPlanned = false;
};

namespace {

// Reads what was pending at the mark in a document not read since it was marked, if it is still as
// it was then; one written to before its turn came stays unknown (the question then asks).
void readMarked(Baseline::Unread &unread, const FormHeader &document)
{
    FormPendingEditsMemo &memo = memoOf(document);
    if (memo.markedBy != unread.id || memo.markedAt != unread.generation || memo.ownWhenMarkedKnown)
        return;
    if (!(stampOf(document) == memo.atMark))
        return;
    memo.ownWhenMarked = ownOf(document);
    memo.ownWhenMarkedKnown = true;
    unread.pendingWhenMarked += memo.ownWhenMarked ? 1 : 0;
}

// Work of one turn of the reading after a mark: past it the rest waits for the next turn.
constexpr std::chrono::milliseconds kTurnBudget{4};

void readSome(const std::shared_ptr<Baseline::Unread> &unread, bool all)
{
    const auto until = std::chrono::steady_clock::now() + kTurnBudget;
    while (!unread->documents.empty() && (all || std::chrono::steady_clock::now() < until)) {
        const std::shared_ptr<FormHeader> document = std::move(unread->documents.front());
        unread->documents.pop_front();
        readMarked(*unread, *document);
    }
}

void planTurn(const std::shared_ptr<Baseline::Unread> &unread)
{
    if (unread->turnPlanned || unread->documents.empty())
        return;
    unread->turnPlanned = true;
    std::weak_ptr<Baseline::Unread> weak = unread;
    QTimer::singleShot(0, [weak] {
        if (const std::shared_ptr<Baseline::Unread> still = weak.lock()) {
            still->turnPlanned = false;
            readSome(still, false);
            planTurn(still);
        }
    });
}

} // namespace

Baseline::Baseline() : m_unread(std::make_shared<Unread>())
{
    static std::atomic<quint64> next{0};
    m_unread->id = ++next;
}

Baseline::~Baseline() = default;

void Baseline::mark(const FormHeader &document)
{
    // A new unread list: the turns planned for the previous mark read nothing more.
    auto unread = std::make_shared<Unread>();
    unread->id = m_unread->id;
    unread->generation = m_unread->generation + 1;
    m_unread = unread;
    std::unordered_set<const FormHeader *> seen;
    walk(document, nullptr, "", seen, [&](const FormHeader &each, const std::shared_ptr<FormHeader> &owner, const std::string &) {
        FormPendingEditsMemo &memo = memoOf(each);
        memo.markedBy = unread->id;
        memo.markedAt = unread->generation;
        memo.atMark = stampOf(each);
        memo.ownWhenMarkedKnown = false;
        memo.ownWhenMarked = nullptr;
        // Read before and nothing written since: known now, for nothing.
        if ((memo.hasRead && memo.read == memo.atMark) || !owner)
            readMarked(*unread, each);
        else
            unread->documents.push_back(owner);
        return true;
    });
    planTurn(unread);
}

bool Baseline::differs(const FormHeader &document) const
{
    // What the turns after the mark have not read yet is read now (little is left by the time a
    // user asks).
    readSome(m_unread, true);
    const Unread &unread = *m_unread;
    bool changed = false;
    std::size_t pending = 0;
    std::unordered_set<const FormHeader *> seen;
    walk(document, nullptr, "", seen, [&](const FormHeader &each, const std::shared_ptr<FormHeader> &, const std::string &) {
        const std::shared_ptr<const Value> &own = ownOf(each);
        const FormPendingEditsMemo &memo = *each.pendingEditsMemo;
        const bool marked = memo.markedBy == unread.id && memo.markedAt == unread.generation;
        // Marked, and written to before what it held then was read: taken as changed.
        const bool same = marked && !memo.ownWhenMarkedKnown ? false : sameEdits(own, marked ? memo.ownWhenMarked : nullptr);
        pending += own ? 1 : 0;
        changed = changed || !same;
        // An edit pending and not as it was marked: nothing more to read.
        return !(own && !same);
    });
    if (changed && pending > 0)
        return true;
    // A document that held edits at the mark and is gone now (a line removed) changed them too.
    return pending > 0 && pending != unread.pendingWhenMarked;
}

} // namespace FormPendingEdits
