#include "core/document/form_field_texts.h"

#include "core/foundation/text_controller.h"
#include "core/metadata/menu_form_field.h"

namespace {

QString nameOf(const MenuFormField &field) { return field.name.value_or(QString()); }

} // namespace

QString FormFieldTexts::text(const MenuFormField &field) const
{
    if (const auto held = find(nameOf(field)))
        return held->text();
    return field.defaultValue.value_or(QString());
}

QString FormFieldTexts::text(const QString &name) const
{
    const auto held = find(name);
    return held ? held->text() : QString();
}

std::shared_ptr<TextController> FormFieldTexts::holder(const MenuFormField &field)
{
    const QString name = nameOf(field);
    if (auto held = find(name))
        return held;
    auto made = std::make_shared<TextController>(field.defaultValue.value_or(QString()));
    made->countWritesIn(m_writes);
    m_holders.insert(name, made);
    return made;
}

std::shared_ptr<TextController> FormFieldTexts::holder(const QString &name)
{
    if (auto held = find(name))
        return held;
    auto made = std::make_shared<TextController>();
    made->countWritesIn(m_writes);
    m_holders.insert(name, made);
    return made;
}

std::shared_ptr<TextController> FormFieldTexts::find(const QString &name) const { return m_holders.value(name); }

void FormFieldTexts::setText(const MenuFormField &field, const QString &text) { holder(field)->setText(text); }

void FormFieldTexts::setText(const QString &name, const QString &text) { holder(name)->setText(text); }

std::shared_ptr<FormFieldTexts> FormFieldTexts::copy() const
{
    auto copied = std::make_shared<FormFieldTexts>();
    for (auto it = m_holders.cbegin(); it != m_holders.cend(); ++it) {
        auto made = std::make_shared<TextController>(it.value()->text());
        made->countWritesIn(copied->m_writes);
        copied->m_holders.insert(it.key(), std::move(made));
    }
    return copied;
}
