/*
 * Turns a field card into display widgets: a labelled box, a set of links, or one line of text.
 * Each function returns a new widget owned by the given parent and names it after the card, so it
 * can be found by object name. Nothing is written back to the card.
 */
#include "ui/form/form_field_factory.h"

#include "core/foundation/capital_words.h"
#include "core/foundation/value.h"
#include "core/shell/device_details.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/wrap_layout.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QColor kReadOnlyLabel(0x67, 0x3A, 0xB7); // deep purple

// A label on the card is used as it stands; only the bare name is capitalised. A required field
// gets a star in front.
QString labelOf(const FieldCard &card)
{
    QString label = card.label.isEmpty() ? foundation::getCapitalWords(card.name).trimmed() : card.label;
    return card.isRequired ? QStringLiteral("* ") + label : label;
}

// Takes the first of name, rel and href that is present and not null, and otherwise the whole
// value as text.
QString linkName(const Value &link)
{
    for (const char *key : {"name", "rel", "href"})
        if (const Value *v = value::find(link, key); v && !v->is_null())
            return value::toQString(*v);
    return value::toQString(link);
}

} // namespace

namespace FormFieldFactory {

// Over 900 wide, the label stands beside the input in a fixed 180 px column, so the inputs of
// several fields line up; otherwise it goes above.
QWidget *makeControl(const FieldCard &card, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("field_") + card.name);
    const bool wide = DeviceDetails::metrics().deviceWidth > 900;
    QBoxLayout *layout = wide ? static_cast<QBoxLayout *>(new QHBoxLayout(box)) : new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(wide ? 8 : 2);
    auto *label = new QLabel(labelOf(card), box);
    label->setObjectName(QStringLiteral("fieldLabel"));
    label->setWordWrap(true);
    const double font = DeviceDetails::defaultFontSize();
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;")
                             .arg(card.isReadonly ? kReadOnlyLabel.name() : QStringLiteral("#37474F"))
                             .arg(qRound(font * 0.9)));
    if (wide)
        label->setFixedWidth(180);
    layout->addWidget(label);
    auto *input = new QLineEdit(card.valueText, box);
    input->setObjectName(QStringLiteral("fieldInput"));
    // The input is read-only for every card; the card's own read-only flag changes just the label
    // colour.
    input->setReadOnly(true);
    // Shows the start of a text too long for the box instead of its end.
    input->setCursorPosition(0);
    input->setMinimumHeight(qRound(font * 2.4));
    input->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid #CFD8DC; border-radius: 4px;"
                                        " padding: 2px 6px; font-size: %1px; color: #263238; }")
                             .arg(qRound(font)));
    layout->addWidget(input, 1);
    return box;
}

QWidget *makeLinks(const FieldCard &card, bool asButtons, bool wrap, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("links_") + card.name);
    QLayout *layout = wrap ? static_cast<QLayout *>(new WrapLayout(box, 8, 8)) : new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    // A single value is wrapped in an array so that the loop handles one link and many alike.
    Value links = card.value.is_array() ? card.value : Value::array({card.value});
    if (card.value.is_object() && card.kind != FieldCard::Kind::referenceButtons)
        links = Value::array({card.value});
    for (const Value &link : links) {
        const QString text = foundation::getCapitalWords(linkName(link)).trimmed();
        if (asButtons) {
            auto *button = KitStyle::filledButton(text, KitStyle::blueGrey, Qt::white, QStringLiteral("linkButton"), box);
            // The tooltip gives the target behind the name: the href if the link is an object that
            // has one, else the whole link.
            button->setToolTip(value::toQString(link.is_object() && link.contains("href") ? link["href"] : link));
            layout->addWidget(button);
        } else {
            auto *label = new QLabel(text, box);
            label->setObjectName(QStringLiteral("linkText"));
            layout->addWidget(label);
        }
    }
    return box;
}

// Uses the card's name, not its label: a name of "qty" with the text "5" reads "qty :  5". The
// text can be selected with the mouse for copying.
QWidget *makePlainText(const FieldCard &card, QWidget *parent)
{
    auto *label = new QLabel(card.name + QStringLiteral(" :  ") + card.valueText, parent);
    label->setObjectName(QStringLiteral("plain_") + card.name);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(QStringLiteral("color: #263238; padding: 4px;"));
    return label;
}

} // namespace FormFieldFactory
