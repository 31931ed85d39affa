/*
 * Renders one record card that mixes the field kinds, so their looks can be compared in a single
 * picture per window size. A helper fills a record with values and field definitions, then turns
 * the definitions into widgets stacked in a scroll area. Values and definitions meet through the
 * field names, so a key in the data has to match a name given to a field. The test wraps this in
 * the fixture's picture helper and checks the number of fields and the hidden one before handing
 * the card over.
 */
#include "fields_fixture.h"

#include "ui/fields/select_form_field.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using FieldCardScreens = FieldWidgetTest;

// A card holding a field of every kind, as a record layout shows it.
std::unique_ptr<QWidget> everyKindCard(QWidget *window)
{
    auto rec = FormHeader::noParams();
    rec->entityPath = QStringLiteral("purchaseOrders");
    rec->formViewMode = FormViewMode::update;
    // Numbers and flags are held as text too, "12" and "1" for example. Hidden, Recalculate and
    // Buyer have no entry here.
    rec->formData = std::make_shared<Value>(Value{{"OrderNumber", "PO-10023"},
                                                  {"Supplier", "Acme Industrial Supplies"},
                                                  {"Quantity", "12"},
                                                  {"Status", "APPROVED"},
                                                  {"NeedByDate", "2024-03-07"},
                                                  {"PromisedAt", "2024-03-09T14:30:00.000+00:00"},
                                                  {"PickUpTime", "09:05:00.000+00:00"},
                                                  {"Taxable", "1"},
                                                  {"Confirmed", "0"},
                                                  {"Notes", "Deliver to the north gate; call ahead."}});
    rec->changedData = std::make_shared<Value>(Value::object());
    // Adds the definition to the record and returns the same shared object, so settings made on
    // the result afterwards, such as isRequired, still reach the field that the loop below builds.
    const auto make = [&](const QString &name, const QString &label, std::optional<InputType> kind) {
        auto f = std::make_shared<MenuFormField>(name);
        f->label = label;
        f->inputType = kind;
        rec->formFields->push_back(f);
        return f;
    };
    make(QStringLiteral("OrderNumber"), QStringLiteral("Order Number"), InputType::textField)->isReadonly = true;
    auto supplier = make(QStringLiteral("Supplier"), QStringLiteral("Supplier"), InputType::defferedSelect);
    supplier->lovHrefPath = QStringLiteral("suppliers");
    supplier->selectPathCodeFieldName = QStringLiteral("Supplier");
    make(QStringLiteral("Quantity"), QStringLiteral("Quantity"), InputType::number)->isRequired = true;
    auto status = make(QStringLiteral("Status"), QStringLiteral("Status"), InputType::select);
    // Maps stored codes to shown labels: the record's "APPROVED" should read "Approved".
    status->selectList = std::make_shared<Value>(Value{{"OPEN", "Open"}, {"APPROVED", "Approved"}, {"CLOSED", "Closed"}});
    make(QStringLiteral("NeedByDate"), QStringLiteral("Need By Date"), InputType::date)->isRequired = true;
    make(QStringLiteral("PromisedAt"), QStringLiteral("Promised At"), InputType::dateTime);
    make(QStringLiteral("PickUpTime"), QStringLiteral("Pick-up Time"), InputType::time);
    make(QStringLiteral("Taxable"), QStringLiteral("Taxable"), InputType::switchField);
    make(QStringLiteral("Confirmed"), QStringLiteral("Confirmed"), InputType::checkBox);
    make(QStringLiteral("Notes"), QStringLiteral("Notes"), InputType::textWoScan);
    make(QStringLiteral("Hidden"), QStringLiteral("Hidden"), InputType::textField)->isHidden = true;
    auto button = make(QStringLiteral("Recalculate"), QStringLiteral("Recalculate totals"), InputType::button);
    button->buttonFunction = [](QObject *) {};

    auto scroll = std::make_unique<QScrollArea>(window);
    // Lets the card follow the width of the scroll area; otherwise it would stay at its own
    // preferred size and not show how fields adapt to a narrow window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("card"));
    // The #card selector confines the white background to the card, so the fields inside keep
    // their own colours.
    card->setStyleSheet(QStringLiteral("#card { background: white; }"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(6);
    for (const auto &f : *rec->formFields)
        layout->addWidget(new GenericFormField(f, rec, FieldPlace{}));
    // The search field is built straight from arguments and is not part of the record's field
    // list, so the loop above does not cover it.
    FieldArgs search;
    search.eName = QStringLiteral("Buyer");
    search.eLabel = QStringLiteral("Buyer (search)");
    search.inputType = InputType::searchField;
    search.entityFormField = std::make_shared<MenuFormField>(QStringLiteral("Buyer"));
    search.defferedSelectListPath = QStringLiteral("buyers");
    layout->addWidget(new GenericFormField(search));
    // Takes up the spare height, which would otherwise be spread between the rows.
    layout->addStretch();
    // The scroll area owns the card from here on, and with it the fields, so deleting the returned
    // pointer frees them together.
    scroll->setWidget(card);
    // No layout places the scroll area in the window, so its size is set by hand from the window's
    // size at this moment.
    scroll->setGeometry(window->rect());
    scroll->show();
    return scroll;
}

TEST_F(FieldCardScreens, ACardWithEveryKindAtBothSizes)
{
    grabBothSizes(QStringLiteral("fields_every_kind"), [this] {
        auto card = everyKindCard(window.get());
        // Lets pending layout and paint events run first, so the checks and the picture see the
        // settled card.
        QApplication::processEvents();
        // Twelve definitions from the record plus the search field. The hidden one counts as well:
        // it exists as a widget but is not visible.
        EXPECT_EQ(card->findChildren<GenericFormField *>().size(), 13);
        EXPECT_FALSE(card->findChild<GenericFormField *>(QStringLiteral("field_Hidden"))->isVisible());
        return card;
    });
}

} // namespace
