#include "core/form/form_pending_edits.h"

#include "core/document/form_field_texts.h"
#include "core/document/form_header.h"
#include "core/form/field_value_updates.h"
#include "core/metadata/menu_form_field.h"

#include <atomic>
#include <functional>
#include <unordered_set>

// What was last read of one document alone, with what it was read from (see the header).
struct FormPendingEditsMemo {
    std::shared_ptr<FormFieldTexts> texts;
    quint64 textWrites = 0;
    quint64 valueEdits = 0;
    std::shared_ptr<Value> changedData;
    std::size_t changedSize = 0;
    std::shared_ptr<Value> formData;
    std::shared_ptr<FormHeader::Fields> formFields;
    std::size_t fieldCount = 0;
    std::shared_ptr<const Value> own; // null: nothing pending in this document

    // The baseline that last marked this document, and what was pending in it then.
    quint64 markedBy = 0;
    quint64 markedAt = 0;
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

bool readFrom(const FormPendingEditsMemo &memo, const FormHeader &document)
{
    return memo.texts == document.fieldTexts && memo.textWrites == (document.fieldTexts ? document.fieldTexts->writes() : 0)
        && memo.valueEdits == document.valueEditsNoted && memo.changedData == document.changedData
        && memo.changedSize == sizeOf(document.changedData) && memo.formData == document.formData
        && memo.formFields == document.formFields
        && memo.fieldCount == (document.formFields ? document.formFields->size() : 0);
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
            if (!field || !field->isValueChanged || !field->name)
                continue;
            const QString text = document.fieldTexts->text(*field);
            // A default the form filled in is not an edit of the user's.
            if (field->defaultValue && text == *field->defaultValue)
                continue;
            if (text != FormFieldUpdate::recordValue(document, *field->name).value_or(QString()))
                own["typed"][toStd(*field->name)] = toStd(text);
        }
    return own;
}

// The document's own pending edits, read again only when something was written to it since the
// last read. Null when nothing is pending.
const std::shared_ptr<const Value> &ownOf(const FormHeader &document)
{
    std::shared_ptr<FormPendingEditsMemo> &memo = document.pendingEditsMemo;
    if (memo && readFrom(*memo, document))
        return memo->own;
    if (!memo)
        memo = std::make_shared<FormPendingEditsMemo>();
    memo->texts = document.fieldTexts;
    memo->textWrites = document.fieldTexts ? document.fieldTexts->writes() : 0;
    memo->valueEdits = document.valueEditsNoted;
    memo->changedData = document.changedData;
    memo->changedSize = sizeOf(document.changedData);
    memo->formData = document.formData;
    memo->formFields = document.formFields;
    memo->fieldCount = document.formFields ? document.formFields->size() : 0;
    Value own = readOwn(document);
    memo->own = own.empty() ? nullptr : std::make_shared<const Value>(std::move(own));
    return memo->own;
}

// Visits the document and every line and child document below it that may hold an edit, each
// once, with its path ("/3/Lines"); a visit answering false ends the walk.
bool walk(const FormHeader &document, const std::string &path, std::unordered_set<const FormHeader *> &seen,
          const std::function<bool(const FormHeader &, const std::string &)> &visit)
{
    if (untouchedLine(document) || !seen.insert(&document).second)
        return true;
    if (!visit(document, path))
        return false;
    if (document.formLines)
        for (std::size_t i = 0; i < document.formLines->size(); ++i)
            if (const auto &line = (*document.formLines)[i])
                if (!walk(*line, path + "/" + std::to_string(i), seen, visit))
                    return false;
    if (document.childForms)
        for (const auto &[key, child] : *document.childForms)
            if (child && !walk(*child, path + "/" + toStd(key), seen, visit))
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
    walk(document, "", seen, [&](const FormHeader &each, const std::string &path) {
        if (const std::shared_ptr<const Value> &own = ownOf(each))
            entries.emplace_back(path, *own);
        return true;
    });
    return out;
}

Baseline::Baseline()
{
    static std::atomic<quint64> next{0};
    m_id = ++next;
}

void Baseline::mark(const FormHeader &document)
{
    ++m_generation;
    m_pendingWhenMarked = 0;
    std::unordered_set<const FormHeader *> seen;
    walk(document, "", seen, [&](const FormHeader &each, const std::string &) {
        const std::shared_ptr<const Value> &own = ownOf(each);
        FormPendingEditsMemo &memo = *each.pendingEditsMemo;
        memo.markedBy = m_id;
        memo.markedAt = m_generation;
        memo.ownWhenMarked = own; // shared, not copied
        m_pendingWhenMarked += own ? 1 : 0;
        return true;
    });
}

bool Baseline::differs(const FormHeader &document) const
{
    bool changed = false;
    std::size_t pending = 0;
    std::unordered_set<const FormHeader *> seen;
    walk(document, "", seen, [&](const FormHeader &each, const std::string &) {
        const std::shared_ptr<const Value> &own = ownOf(each);
        const FormPendingEditsMemo &memo = *each.pendingEditsMemo;
        const bool marked = memo.markedBy == m_id && memo.markedAt == m_generation;
        const bool same = sameEdits(own, marked ? memo.ownWhenMarked : nullptr);
        pending += own ? 1 : 0;
        changed = changed || !same;
        // An edit pending and not as it was marked: nothing more to read.
        return !(own && !same);
    });
    if (changed && pending > 0)
        return true;
    // A document that held edits at the mark and is gone now (a line removed) changed them too.
    return pending > 0 && pending != m_pendingWhenMarked;
}

} // namespace FormPendingEdits
