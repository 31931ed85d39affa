#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class MenuFormField;
class TextController;

// The texts of a form's fields, by field name: what the user typed or the form set, kept with the
// form and apart from the field metadata, which caches and screens share. Fields of one form with
// the same name show one text. A field with no text of its own yet reads its default value.
class FormFieldTexts {
public:
    // The text shown in the field: its own text once it has one, else its default value.
    [[nodiscard]] QString text(const MenuFormField &field) const;
    // The text held under the name; empty when there is none.
    [[nodiscard]] QString text(const QString &name) const;
    [[nodiscard]] bool contains(const QString &name) const { return m_holders.contains(name); }

    // The holder a control of the field observes and writes, made with the field's default value
    // on first use; the same holder for every field of the name.
    [[nodiscard]] std::shared_ptr<TextController> holder(const MenuFormField &field);
    [[nodiscard]] std::shared_ptr<TextController> holder(const QString &name);
    // The holder when there is one; never makes one.
    [[nodiscard]] std::shared_ptr<TextController> find(const QString &name) const;

    // Sets the text; a control observing the holder shows it.
    void setText(const MenuFormField &field, const QString &text);
    void setText(const QString &name, const QString &text);

    [[nodiscard]] QStringList names() const { return m_holders.keys(); }
    // The same texts in holders of its own, for a copy of the form that must not share them.
    [[nodiscard]] std::shared_ptr<FormFieldTexts> copy() const;

    // How many times a text changed since these texts were made, through setText or through a
    // holder a control keeps: texts whose count has not moved since a moment were not written since.
    [[nodiscard]] quint64 writes() const { return *m_writes; }

private:
    QHash<QString, std::shared_ptr<TextController>> m_holders;
    // Shared with every holder, which counts its own changes in it.
    std::shared_ptr<quint64> m_writes = std::make_shared<quint64>(0);
};
