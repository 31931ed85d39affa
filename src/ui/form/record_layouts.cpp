/*
 * Lays a record out as groups of field cards. The three outer views, FormWidgetSingleEntity,
 * FormItemList and NonFormPage, each group the record's fields and pass them to addGroups, which
 * makes one FormExpandableItem per group. That item turns each visible field into a FieldCard,
 * lets cardWidget choose the matching widget, and then picks the frame around the cards. The outer
 * view owns the controllers and lends them by reference to its groups during construction. The
 * groups dereference the form header, so the outer views check it first.
 */
#include "ui/form/record_layouts.h"

#include "core/document/form_header.h"
#include "core/form/form_screen_records.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/menu_form_field.h"
#include "core/shell/device_details.h"
#include "ui/fields/generic_form_field.h"
#include "ui/form/form_field_factory.h"
#include "ui/kit/form_message.h"
#include "ui/form/link_views.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/rounded_surface.h"
#include "ui/kit/tiles_panels.h"
#include "ui/kit/wrap_layout.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The bordered box of a group of fields, painted by itself: a sheet on it reached every field
// inside.
RoundedSurface *groupSurface(qreal radius)
{
    // An alpha of 217 out of 255 leaves the surface about 85% opaque, so a little of the page
    // shows through.
    auto *frame = new RoundedSurface(QColor(255, 255, 255, 217), radius);
    frame->setBorder(QColor(0xCF, 0xD8, 0xDC));
    return frame;
}

// A card's box: as wide as asked (the row clamps it), as high as its content.
class CardBox : public QWidget {
public:
    CardBox(QWidget *content, int width, QWidget *parent) : QWidget(parent), m_width(width)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        setObjectName(QStringLiteral("cardBox"));
    }
    // Only the width is replaced; the height still comes from the content's layout.
    [[nodiscard]] QSize sizeHint() const override { return {m_width, QWidget::sizeHint().height()}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    // Passes the question on to the inner layout, so wrapped content grows taller as the card gets
    // narrower. Content whose height does not depend on width reports its normal height.
    [[nodiscard]] int heightForWidth(int width) const override
    {
        return layout() && layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                         : QWidget::sizeHint().height();
    }

private:
    int m_width;
};

// An infinite or NaN width cannot be converted to int, so it becomes 100000, which the row then
// clamps to the room it has. Finite widths lose their fraction: 250.9 becomes 250.
int widthOf(double width)
{
    return std::isfinite(width) ? static_cast<int>(width) : 100000;
}

// Chooses the widget for one card. A null result means the card shows nothing, and the caller must
// neither count it nor give it a box.
QWidget *cardWidget(const FieldCard &card, const RecordContext &context, bool withDetails, QWidget *parent)
{
    switch (card.kind) {
    case FieldCard::Kind::nothing:
        return nullptr;
    case FieldCard::Kind::linkButtons:
    case FieldCard::Kind::sapLinkButtons:
    case FieldCard::Kind::referenceButtons:
        // With buttons allowed, all three link kinds go to makeLinkControls, which may nest whole
        // child forms in this card; otherwise the links are made by the field factory.
        if (context.linksAsButtons)
            return makeLinkControls(card, context, parent);
        return FormFieldFactory::makeLinks(card, false, !withDetails, parent);
    case FieldCard::Kind::plainText:
        return FormFieldFactory::makePlainText(card, parent);
    case FieldCard::Kind::control:
        if (card.field && context.formHeader) {
            FieldPlace place;
            place.entityPath = card.entityPath;
            // The field's place refers to the top-level form when there is one, and to the
            // record's own header otherwise, while the field itself is always bound to the
            // record's header.
            place.formHeader = context.topLevelFormHeader ? context.topLevelFormHeader : context.formHeader;
            place.appInstance = context.appInstance;
            return new GenericFormField(card.field, context.formHeader, place, parent);
        }
        // A card made from a record's keys has no field to edit: its value shows read-only.
        return FormFieldFactory::makeControl(card, parent);
    }
    return nullptr;
}

QString groupTitle(const QString &group)
{
    return StringExtension::isNotNull(group) ? foundation::getCapitalWords(group).trimmed()
                                             : QStringLiteral("Default Elements");
}

// Basics titles are smaller and lighter than the others: with a font size of 20 they get 16px, the
// rest 19px.
QLabel *titleLabel(const QString &text, bool basics)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("groupTitle"));
    const double font = DeviceDetails::defaultFontSize();
    label->setStyleSheet(basics ? QStringLiteral("color: #455A64; font-size: %1px; letter-spacing: 1px;")
                                      .arg(qRound(font * 0.8))
                                : QStringLiteral("color: #263238; font-size: %1px; font-weight: 600;")
                                      .arg(qRound(font * 0.95)));
    return label;
}

// Adds the groups in the order of groupNames. The index is passed along because an item's frame,
// spacing and initial state depend on its position; groups without cards are added too and keep
// their position.
void addGroups(QVBoxLayout *layout, const RecordContext &context, const Value &record, const FieldGroups &groups,
               std::optional<double> width, FormScreenCards::Controllers &controllers, QWidget *parent)
{
    for (int i = 0; i < groups.groupNames.size(); ++i)
        layout->addWidget(new FormExpandableItem(context, record, groups, i, width, controllers, parent));
}

} // namespace

// Needs a non-null form header. The cards are built first, since their number decides whether the
// group shows at all; after that it becomes either a plain frame or a tile that can be folded.
FormExpandableItem::FormExpandableItem(const RecordContext &context, const Value &record, const FieldGroups &groups,
                                       int position, std::optional<double> width,
                                       FormScreenCards::Controllers &controllers, QWidget *parent)
    : QWidget(parent)
{
    const QString group = groups.groupNames.value(position);
    setObjectName(QStringLiteral("group_") + group);
    FormHeader &header = *context.formHeader;
    const FormTabTitle &tab = context.formTabTitle;
    const bool basics = tab.title.toLower() == QLatin1String("basics");
    const bool withDetails = FormScreenCards::usesFieldDetails(header, tab);
    const auto &metrics = DeviceDetails::metrics();
    // Links, attachments and read-only documents without form get the whole device width for each
    // card, so these cards stand one below another.
    const bool fullWidth = group.toLower() == QLatin1String("links") || group.toLower() == QLatin1String("attachments")
        || header.formViewMode == FormViewMode::noFormReadOnly;
    // The caller's width counts only for the group without a name: with a width of 300, group ""
    // gets 300, while a named group gets the normal field width.
    const double cardWidth = fullWidth ? metrics.deviceWidth
                                       : (group.isEmpty() && width ? *width : metrics.fieldWidth);

    auto *cards = new QWidget;
    cards->setObjectName(QStringLiteral("groupCards"));
    auto *flow = new WrapLayout(cards, 8, 8);
    const auto fields = groups.fieldsOf(group);
    int index = 0;
    for (const auto &field : fields) {
        // The index moves on before hidden fields are skipped, so a card's position is its place
        // in the whole group. With the second of three fields hidden, the visible ones have
        // positions 0 and 2.
        const int fieldPosition = index++;
        if (!field || field->isHidden == true)
            continue;
        const FieldCard card =
            withDetails ? FormScreenCards::withFieldDetails(record, header, field, tab, context.appInstance.get())
                        : FormScreenCards::withoutFieldDetails(record, header, field, tab, context.appInstance.get(),
                                                               controllers, fieldPosition);
        // The content is created without a parent; the layout of the CardBox adopts it just below.
        QWidget *content = cardWidget(card, context, withDetails, nullptr);
        if (!content)
            continue;
        flow->addWidget(new CardBox(content, widthOf(cardWidth), cards));
        ++m_cards;
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_cards == 0) {
        // At this point the cards widget has no parent and is in no layout, so nothing else would
        // free it. The item itself stays in the caller's layout, hidden and with size zero.
        delete cards;
        setFixedSize(0, 0);
        hide();
        return;
    }
    const bool expanded = header.isExpanded == true;
    const double font = DeviceDetails::defaultFontSize();
    // On screens wider than 600 the first basics group stands in a padded frame without title or
    // fold control, so it is always open. At 600 or less it takes the tile below like the others.
    if (position == 0 && basics && metrics.deviceWidth > 600) {
        auto *frame = groupSurface(6);
        frame->setObjectName(QStringLiteral("firstGroupFrame"));
        auto *inner = new QVBoxLayout(frame);
        const int pad = qRound(font);
        inner->setContentsMargins(pad, pad, pad, pad);
        inner->addWidget(cards);
        layout->addWidget(frame);
        return;
    }
    if (tab.title == QLatin1String("Actions") && groupTitle(group).trimmed().toUpper() == QLatin1String("LINKS"))
        cards->setContentsMargins(0, 16, 0, 0);
    ZanExpansionTile::Options options;
    options.key = tab.title + QLatin1Char('/') + group;
    options.title = titleLabel(groupTitle(group), basics);
    options.children = {cards};
    options.childrenPadding = QMargins(8, 4, 8, 8);
    if (basics) {
        options.headerHeight = qRound(font * 2.4);
        // On the basics tab the first three positions, 0 to 2, start open and later ones follow
        // the header's isExpanded flag. On other tabs the flag alone decides.
        options.initiallyExpanded = expanded || position <= 2;
        if (position > 0)
            layout->addSpacing(24);
    } else {
        options.headerHeight = qRound(font * 3);
        options.initiallyExpanded = expanded;
    }
    auto *frame = groupSurface(basics ? 6 : 0);
    frame->setObjectName(QStringLiteral("groupFrame"));
    auto *inner = new QVBoxLayout(frame);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(new ZanExpansionTile(options));
    layout->addWidget(frame);
}

// Shows only the first entry of `records`; further entries are ignored. The page content is
// rebuilt nowhere else, so other data needs a new widget.
FormWidgetSingleEntity::FormWidgetSingleEntity(RecordContext context, Value records, QWidget *parent)
    : QScrollArea(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("formWidgetSingleEntity"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("singleEntityContent"));
    KitStyle::makeOpaquePage(content);
    auto *layout = new QVBoxLayout(content);
    const int pad = DeviceDetails::metrics().deviceWidth > 600 ? 16 : 8;
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->setSpacing(8);
    // The tests run from left to right, so records[0] is read only from an array that has one.
    // Anything else leaves a null value, which leads to the "no elements" label.
    const Value record = records.is_array() && !records.empty() && records[0].is_object() ? records[0] : Value();
    if (m_context.formHeader && record.is_object()) {
        // The entity definition is prepared before grouping because both steps work on the same
        // header.
        FormScreenRecords::prepareNewEntityDefinition(*m_context.formHeader, record);
        FieldGroups groups = FormScreenGroups::groupRecordFields(*m_context.formHeader, record);
        // This sets the fields of the attachments group only. Which groups appear, and in what
        // order, is still decided by groupNames.
        if (!record.empty() && record.contains("attachments"))
            groups.groupedFormFields.insert(QStringLiteral("attachments"),
                                            {std::make_shared<MenuFormField>(QStringLiteral("attachments"))});
        addGroups(layout, m_context, record, groups, std::nullopt, m_controllers, content);
    } else {
        // An absent or unreadable first record has nothing to lay out.
        auto *label = new QLabel(FormScreenRecords::noElementsText(m_context.formTabTitle), content);
        label->setObjectName(QStringLiteral("noElements"));
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    // The stretch takes the spare height, so short records stay at the top of the page.
    layout->addStretch(1);
    setWidget(content);
    KitStyle::makeOpaquePage(viewport());
}

// Takes one record, not a list, and leaves the entity definition unprepared. Without a header or
// with a record that is not an object it stays an empty widget and shows no message.
FormItemList::FormItemList(RecordContext context, Value record, std::optional<double> width, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("formItemList"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!context.formHeader || !record.is_object())
        return;
    const FieldGroups groups = FormScreenGroups::groupRecordFields(*context.formHeader, record);
    addGroups(layout, context, record, groups, width, m_controllers, this);
}

NonFormPage::NonFormPage(RecordContext context, Value records, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("nonFormPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new FormMessage(nullptr, this));
    // Only the groups scroll; the message box is outside this area and stays in view.
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *inner = new QVBoxLayout(content);
    // The pointer refers into `records`, which lives until the constructor ends, long enough for
    // the grouping and layout below.
    const Value *record = records.is_array() && !records.empty() && records[0].is_object() ? &records[0] : nullptr;
    if (context.formHeader) {
        if (record)
            FormScreenRecords::prepareNewEntityDefinition(*context.formHeader, *record);
        // Grouping is given the null pointer when there is no record, and the groups it returns
        // are then laid out over an empty object.
        const FieldGroups groups = FormScreenGroups::groupNonFormRecordFields(*context.formHeader, record);
        addGroups(inner, context, record ? *record : Value::object(), groups, std::nullopt, m_controllers, content);
    }
    inner->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
}
