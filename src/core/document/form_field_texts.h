#pragma once

#include "core/foundation/value.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <unordered_map>

class MenuFormField;
class TextController;

// The texts of a form's fields, by field name: what the user typed or the form set, kept with the
// form and apart from the field metadata, which caches, screens and the lines of one tab share.
// Fields of one form with the same name show one text. A field with no text of its own yet reads
// its default value.
//
// Beside each text the form keeps the field's own marks: changed (the text is an edit to save) and
// from a look-up (the text was chosen from a list of values, not typed). They belong to the form,
// not the field: the lines of a tab share their field objects, and an edit on one line marks that
// line's field only.
//
// A text is plain until a control asks for its holder (holder()): a line nobody shows in a control
// keeps no QObject per field. A line's texts start from the map it was built with (startFrom) and
// keep entries of their own only for what changed since.
class FormFieldTexts {
public:
    // The text shown in the field: its own text once it has one, else its default value.
    [[nodiscard]] QString text(const MenuFormField &field) const;
    // The text held under the name; empty when there is none.
    [[nodiscard]] QString text(const QString &name) const;
    // Whether the name holds a text of its own (set, started from, or a holder made for it).
    [[nodiscard]] bool contains(const QString &name) const;

    // The holder a control of the field observes and writes, made with the field's own text (else
    // its default value) on first use; the same holder for every field of the name.
    [[nodiscard]] std::shared_ptr<TextController> holder(const MenuFormField &field);
    [[nodiscard]] std::shared_ptr<TextController> holder(const QString &name);
    // The holder when one was made; never makes one.
    [[nodiscard]] std::shared_ptr<TextController> find(const QString &name) const;

    // Sets the text; a control observing the holder shows it.
    void setText(const MenuFormField &field, const QString &text);
    void setText(const QString &name, const QString &text);

    // Whether the field's text is an edit of this form (typed, chosen, set by a rule or a default).
    [[nodiscard]] bool isChanged(const MenuFormField &field) const;
    void setChanged(const MenuFormField &field, bool changed = true);
    // Whether the field's value was chosen from a look-up (its text is settled, not typed).
    [[nodiscard]] bool isFromLookup(const MenuFormField &field) const;
    void setFromLookup(const MenuFormField &field, bool fromLookup = true);

    // Starts empty texts from `texts` (a map of name -> text, never written while these texts
    // hold it): each name reads its text there, marked changed, until it is set or marked here. A
    // line built from its item starts so, the map shared with its formHeaderData, so its texts cost
    // it nothing until one changes. Counts no write.
    void startFrom(std::shared_ptr<const Value> texts);

    // The names that hold a text of their own.
    [[nodiscard]] QStringList names() const;
    // The same texts in holders of its own, for a copy of the form that must not share them; the
    // copy's fields start unchanged, as copied fields do.
    [[nodiscard]] std::shared_ptr<FormFieldTexts> copy() const;

    // How many times a text changed since these texts were made, through setText or through a
    // holder a control keeps: texts whose count has not moved since a moment were not written since.
    [[nodiscard]] quint64 writes() const { return *m_writes; }

private:
    struct Entry {
        QString text; // the text while no holder is made; the holder's text once one is
        std::shared_ptr<TextController> holder;
        bool hasText = false;
        std::optional<bool> changed; // absent: as the start texts say
        bool fromLookup = false;
    };
    struct NameHash {
        std::size_t operator()(const QString &name) const noexcept { return qHash(name); }
    };
    [[nodiscard]] const Entry *entry(const QString &name) const;
    // The start text of the name, when the start texts hold one.
    [[nodiscard]] std::optional<QString> startText(const QString &name) const;
    std::shared_ptr<TextController> makeHolder(const QString &name, const QString &startText);

    // A node per name that has changed, not a table sized for many (a line keeps a few or none).
    std::unordered_map<QString, Entry, NameHash> m_entries;
    std::shared_ptr<const Value> m_start;
    // Shared with every holder, which counts its own changes in it.
    std::shared_ptr<quint64> m_writes = std::make_shared<quint64>(0);
};
