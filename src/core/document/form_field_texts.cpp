/*
 * Resolves a field's text by name in layers: an entry with a text of its own, then the shared
 * start texts, then the field's default value. Within an entry the holder, once made, is the only
 * place the text lives, so reads and writes go through it. The marks for changed and look-up sit
 * in the same entries but do not give a name a text. Real text changes, plain or through a holder,
 * add to one shared counter.
 */
#include "core/document/form_field_texts.h"

#include "core/foundation/text_controller.h"
#include "core/metadata/menu_form_field.h"

namespace {

QString nameOf(const MenuFormField &field) { return field.name.value_or(QString()); }

} // namespace

const FormFieldTexts::Entry *FormFieldTexts::entry(const QString &name) const
{
    const auto it = m_entries.find(name);
    return it == m_entries.end() ? nullptr : &it->second;
}

std::optional<QString> FormFieldTexts::startText(const QString &name) const
{
    if (!m_start || !m_start->is_object())
        return std::nullopt;
    const Value *found = value::find(*m_start, toStd(name));
    if (!found)
        return std::nullopt;
    return value::toQString(*found);
}

void FormFieldTexts::startFrom(std::shared_ptr<const Value> texts) { m_start = std::move(texts); }

// The default is only returned, not stored, so contains stays false for a field that merely shows
// its default.
QString FormFieldTexts::text(const MenuFormField &field) const
{
    const QString name = nameOf(field);
    if (const Entry *held = entry(name); held && held->hasText)
        return held->holder ? held->holder->text() : held->text;
    if (auto started = startText(name))
        return *started;
    return field.defaultValue.value_or(QString());
}

QString FormFieldTexts::text(const QString &name) const
{
    if (const Entry *held = entry(name); held && held->hasText)
        return held->holder ? held->holder->text() : held->text;
    return startText(name).value_or(QString());
}

bool FormFieldTexts::contains(const QString &name) const
{
    const Entry *held = entry(name);
    return (held && held->hasText) || startText(name);
}

std::shared_ptr<TextController> FormFieldTexts::makeHolder(const QString &name, const QString &startWith)
{
    // The entry is created here if missing. It may also exist already with only a mark set, which
    // is why hasText is tested separately below.
    Entry &held = m_entries[name];
    if (held.holder)
        return held.holder;
    QString first = startWith;
    if (held.hasText)
        first = held.text;
    else if (auto started = startText(name))
        first = *started;
    // An own text wins over a start text, and that over the given one: start text 5 and default 0
    // make a holder showing 5. The counter is attached after construction, so this first text is
    // not counted as a write.
    held.holder = std::make_shared<TextController>(first);
    held.holder->countWritesIn(m_writes);
    held.text.clear();
    held.hasText = true;
    return held.holder;
}

std::shared_ptr<TextController> FormFieldTexts::holder(const MenuFormField &field)
{
    return makeHolder(nameOf(field), field.defaultValue.value_or(QString()));
}

std::shared_ptr<TextController> FormFieldTexts::holder(const QString &name) { return makeHolder(name, QString()); }

std::shared_ptr<TextController> FormFieldTexts::find(const QString &name) const
{
    const Entry *held = entry(name);
    return held ? held->holder : nullptr;
}

void FormFieldTexts::setText(const QString &name, const QString &text)
{
    Entry &held = m_entries[name];
    if (held.holder) {
        held.holder->setText(text); // counts its own write
        return;
    }
    // A name without a text of its own reads as empty, as a holder made for it would start.
    const QString before = held.hasText ? held.text : startText(name).value_or(QString());
    // Set even when the text is equal, so the name has its own text from now on; the count moves
    // only on a real difference.
    held.hasText = true;
    held.text = text;
    if (text != before)
        ++*m_writes;
}

// With default 0 and no text yet, setting 0 stores it without counting, while setting an empty
// text counts one write.
void FormFieldTexts::setText(const MenuFormField &field, const QString &text)
{
    const QString name = nameOf(field);
    // A holder made for the field would start at its default value: an equal text is no write.
    if (!contains(name)) {
        Entry &made = m_entries[name];
        made.hasText = true;
        made.text = field.defaultValue.value_or(QString());
    }
    setText(name, text);
}

// An explicit mark wins, even a false one. Without it, a name found in the start texts counts as
// changed.
bool FormFieldTexts::isChanged(const MenuFormField &field) const
{
    const QString name = nameOf(field);
    if (const Entry *held = entry(name); held && held->changed)
        return *held->changed;
    return startText(name).has_value();
}

void FormFieldTexts::setChanged(const MenuFormField &field, bool changed)
{
    // Returning early avoids creating an entry for a mark that already reads this way.
    if (isChanged(field) == changed)
        return;
    // An entry made only for the mark has hasText false, so the text still comes from the start
    // texts or the default.
    m_entries[nameOf(field)].changed = changed;
}

bool FormFieldTexts::isFromLookup(const MenuFormField &field) const
{
    const Entry *held = entry(nameOf(field));
    return held && held->fromLookup;
}

void FormFieldTexts::setFromLookup(const MenuFormField &field, bool fromLookup)
{
    if (isFromLookup(field) == fromLookup)
        return;
    m_entries[nameOf(field)].fromLookup = fromLookup;
}

// Start names come first; the rest follow in the hash map's order, which is not fixed.
QStringList FormFieldTexts::names() const
{
    QStringList names;
    if (m_start && m_start->is_object())
        for (auto it = m_start->begin(); it != m_start->end(); ++it)
            names.append(fromStd(it.key()));
    for (const auto &[name, held] : m_entries)
        if (held.hasText && !names.contains(name))
            names.append(name);
    return names;
}

// Each text is resolved to a plain string, so no holder is shared. The start map is not passed on,
// since its names would read as changed; marks are dropped and the count begins at zero.
std::shared_ptr<FormFieldTexts> FormFieldTexts::copy() const
{
    auto copied = std::make_shared<FormFieldTexts>();
    for (const QString &name : names())
        copied->m_entries.emplace(name, Entry{.text = text(name), .hasText = true});
    return copied;
}
