/*
 * Builds the search form of one entity and runs what the user starts from it: a search, a view or
 * a menu action. Copies of the definition's fields become controls that share m_formHeader and
 * m_criteria with m_actions, and both buttons end in press(), which hands m_actions to
 * EntitySearchRun. The constructor prepares the fields, draws the form at once and then starts the
 * loading of choice lists, which redraws the form if lists were found. The asynchronous methods
 * can outlive the widget, so they check a QPointer after waiting, before they touch members. In a
 * dialog (m_setup.embedded) a finished action closes the overlay above the page it opened.
 */
#include "ui/search/entity_search_screen.h"

#include "core/document/form_header.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/enum_text.h"
#include "core/foundation/string_extension.h"
#include "core/foundation/task.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/net/search_paging.h"
#include "core/pos/pos_catalogue.h"
#include "core/search/entity_search_run.h"
#include "core/search/result_bar_actions.h"
#include "core/search/search_form_plan.h"
#include "core/search/search_screen_actions.h"
#include "core/search/search_title.h"
#include "core/session/page_size.h"
#include "core/session/session_state.h"
#include "core/session/settings_state.h"
#include "core/shell/dialog_service.h"
#include "core/shell/navigation_helpers.h"
#include "core/session/stored_settings.h"
#include "ui/fields/generic_form_field.h"
#include "ui/kit/default_button.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/dialog_overlay.h"
#include "ui/kit/embedded_dialogs.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/rounded_surface.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/wrap_layout.h"
#include "ui/navigation/window_dock.h"
#include "ui/shell/navigator.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>
#include <utility>

namespace {

const QColor kSearchBlueGrey = QColor::fromRgba(0xFF607D8B);
// The widest a form item becomes on a wide screen; fitControls gives it less when the viewport has
// less room.
constexpr int kControlWidth = 450;

// One row of the menu table: the label decides whether the row is shown, the action is what
// runMenuEntry later switches on.
struct MenuEntryInfo {
    FormAction action;
    QString label;
    QString icon;
};

// A half of the search bar: its icon and its text in the header's text colour, 16 px semi-bold,
// centred on the bar, and a light wash while the pointer is over it. Painted by itself: a style
// sheet on each half gave each a style of its own, parsed and polished.
class SearchBarButton : public QPushButton {
public:
    SearchBarButton(const QIcon &icon, const QString &text) : QPushButton(icon, text)
    {
        setFlat(true);
        // Makes Qt repaint the button when the pointer enters or leaves; without it the wash drawn
        // from underMouse() could stay or fail to appear.
        setAttribute(Qt::WA_Hover);
        QFont font = this->font();
        font.setPixelSize(16);
        font.setWeight(QFont::DemiBold);
        setFont(font);
        QPalette palette = this->palette();
        palette.setColor(QPalette::ButtonText, KitStyle::headerText());
        setPalette(palette);
    }

    // Icon, a gap of 4 and the text, with no frame or margins, since paintEvent draws none. A 16
    // px icon with a 50 px text gives 70. The 4 must stay equal to the spacing in paintEvent, or
    // the pair no longer fits the size asked for.
    [[nodiscard]] QSize sizeHint() const override
    {
        const QFontMetrics metrics = fontMetrics();
        return {iconSize().width() + 4 + metrics.horizontalAdvance(text()), std::max(iconSize().height(), metrics.height())};
    }
    // Equal to the size hint, so a layout does not squeeze the button until its text is cut.
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (underMouse())
            painter.fillRect(rect(), QColor(255, 255, 255, 30));
        // Icon and text side by side, the pair centred.
        const QPixmap pixmap = icon().pixmap(iconSize(), devicePixelRatio(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
        // The pixmap is made for the screen's pixel ratio, while the painter works in logical
        // units: at ratio 2 a pixmap 32 pixels wide is laid out as 16.
        const QSize shown = pixmap.deviceIndependentSize().toSize();
        constexpr int spacing = 4;
        // The same flags measure and draw the text. If they differed, an ampersand in the text
        // could be counted in one and hidden in the other, and the pair would sit off centre.
        const int flags = Qt::AlignVCenter | Qt::AlignLeft | Qt::TextHideMnemonic;
        const int textWidth = fontMetrics().boundingRect(rect(), flags, text()).width();
        const int pairWidth = shown.width() + spacing + textWidth;
        // For a button 300 wide with a 22 px icon and a 50 px text the pair is 22 + 4 + 50 = 76,
        // so the icon starts at (300 - 76) / 2 = 112 and the text at 112 + 22 + 2 = 136.
        const QRect iconRect((width() - pairWidth) / 2, (height() - shown.height()) / 2, shown.width(), shown.height());
        painter.drawPixmap(iconRect, pixmap);
        // The text starts half the spacing after the icon, as the common style places it.
        QRect textRect = rect();
        textRect.setLeft(iconRect.left() + iconRect.width() + spacing / 2);
        style()->drawItemText(&painter, textRect, flags, palette(), isEnabled(), text(), QPalette::ButtonText);
    }
};

// Makes one button of the bar without a parent; the layout it is added to places it under the bar,
// which then owns it. The height follows the default font size, so the bar grows with larger text.
QPushButton *searchBarHalf(const QString &name, const QString &text, const QString &icon)
{
    auto *button = new SearchBarButton(MaterialIcon::icon(icon, 22, KitStyle::headerText()), text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(qRound(DeviceDetails::defaultFontSize() * 3));
    return button;
}

// Puts a caption before an input, which becomes a child of the row and takes the width the caption
// leaves. Only the height is fixed here; the width comes from fitControls, so the caller must also
// add the row to m_flowItems.
QWidget *labelledRow(const QString &label, QWidget *input)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 8, 4);
    auto *caption = new QLabel(label);
    caption->setMinimumWidth(150);
    KitStyle::setTextColor(caption, QColor(0x37, 0x47, 0x4F));
    layout->addWidget(caption);
    layout->addWidget(input, 1);
    row->setFixedHeight(qRound(DeviceDetails::defaultFontSize() * 3));
    return row;
}

} // namespace

// The order matters: both headers exist before prepareFields writes texts into them and before
// m_actions receives them, and m_scroll exists before buildForm puts the form into it.
EntitySearchScreen::EntitySearchScreen(EntitySearchSetup setup, QWidget *parent) : QWidget(parent), m_setup(std::move(setup))
{
    setObjectName(QStringLiteral("EntitySearchScreen"));
    const auto &definition = m_setup.entityDefinition;
    m_formHeader = FormHeader::noParams();
    m_criteria = FormHeader::noParams();
    // The fields record what the user types and the condition chosen into these two documents:
    // both need a record to write into, or every choice is lost.
    m_formHeader->formData = std::make_shared<Value>(Value::object());
    m_criteria->formData = std::make_shared<Value>(Value::object());
    if (definition) {
        m_formHeader->entityPath = definition->entityPath;
        m_formHeader->entityDefinition = definition;
        m_criteria->entityDefinition = definition;
    }
    m_criteria->entityPath = QStringLiteral("search_criteria");
    m_criteria->name = QStringLiteral("search_criteria");
    std::shared_ptr<AppInstance> instance = m_setup.appInstance;
    if (!instance && definition)
        instance = SessionState::getAppInstance(definition->entityType);
    // Stored back, so that makeControl and prepareLists use the instance settled here, whether it
    // came with the setup or was looked up by the definition's entity type.
    m_setup.appInstance = instance;

    prepareFields();
    // The validity callback below lives in m_actions, and a running search holds its own reference
    // to those actions. Through this pointer a callback made after the screen is gone answers
    // false instead of reading freed memory.
    QPointer<EntitySearchScreen> self(this);
    m_actions = std::make_shared<SearchScreenActions>(
        m_setup.isCloud.value_or(false), definition, m_formHeader, m_criteria, this,
        [self] { return self && self->formIsValid(); }, m_setup.menuPath, instance);

    // The first source that applies wins: the entity's own name, the title derived from the
    // definition, then the menu path's address. A definition without a name does not fall through
    // to the menu path, and with neither of the two the base is empty.
    const QString titleBase = definition && definition->entityName ? *definition->entityName
                              : definition                         ? searchTitleOf(*definition)
                              : m_setup.menuPath ? m_setup.menuPath->pathUrl.value_or(QString())
                                                 : QString();
    {
        m_appBar = new AppBar(foundation::getCapitalWords(titleBase).trimmed() + QStringLiteral(" Search"), KitStyle::headerBg(),
                              KitStyle::headerText());
        m_appBar->setObjectName(QStringLiteral("searchAppBar"));
        m_appBar->setFixedHeight(qRound(DeviceDetails::defaultFontSize() * 4));
        // The navigator is looked up at the moment of the press, and the press does nothing where
        // none is found.
        connect(m_appBar, &AppBar::backRequested, this, [this] {
            if (Navigator *navigator = Navigator::of(this))
                navigator->pop();
        });
        auto *menuButton = new QToolButton;
        menuButton->setObjectName(QStringLiteral("searchMenu"));
        menuButton->setAutoRaise(true);
        menuButton->setIcon(MaterialIcon::icon(QStringLiteral("more_vert"), 26, KitStyle::headerText()));
        menuButton->setIconSize(QSize(26, 26));
        menuButton->setPopupMode(QToolButton::InstantPopup);
        menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
        auto *menu = new QMenu(menuButton);
        menu->setObjectName(QStringLiteral("searchMenuEntries"));
        // menuEntries decides which rows appear and the table below decides their order. The two
        // are joined by the label text alone, so a label changed in one place and not in the other
        // makes its entry vanish without an error.
        const QStringList labels = menuEntries();
        // The actions serve as tags for runMenuEntry and do not carry their usual meaning: delete_
        // clears kept results, not records, and print defines a chart.
        const QList<MenuEntryInfo> all{
            {FormAction::add, QStringLiteral("Create New"), QStringLiteral("add_circle_outline")},
            {FormAction::resetEntity, QStringLiteral("Clear Search Criteria"), QStringLiteral("clear_all")},
            {FormAction::delete_, QStringLiteral("Clear Search Result"), QStringLiteral("leak_remove")},
            {FormAction::fetch, QStringLiteral("Refresh Local Data"), QStringLiteral("refresh")},
            {FormAction::print, QStringLiteral("Define New Chart"), QStringLiteral("insert_chart")},
            {FormAction::updateEntity, QStringLiteral("Config Entity Definition"), QStringLiteral("settings")},
            {FormAction::pinToDock, QStringLiteral("Add To Favourite"), QStringLiteral("favorite")},
            {FormAction::navigate, QStringLiteral("Show Navigate To Button"), QStringLiteral("navigation")},
        };
        for (const MenuEntryInfo &entry : all) {
            if (!labels.contains(entry.label))
                continue;
            QAction *item = menu->addAction(MaterialIcon::icon(entry.icon, 18, QColor(0x37, 0x47, 0x4F)), entry.label);
            // Copied out because entry refers into a list that is gone once this block ends, long
            // before the user opens the menu.
            const FormAction action = entry.action;
            connect(item, &QAction::triggered, this, [this, action] { task::detach(runMenuEntry(action)); });
        }
        menuButton->setMenu(menu);
        m_appBar->addAction(menuButton);
        // Inside the search dialog the bar closes the dialog instead of leading back.
        if (m_setup.embedded)
            m_appBar->addAction(new DialogCloseButton);
    }

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("searchBody"));
    // Backgrounds are filled through palettes and painted surfaces, never a sheet on a container:
    // such a sheet reaches every control of the form (opening a search took a third longer).
    KitStyle::fillWith(body, QColor(0xEC, 0xEF, 0xF1));
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("searchForm"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The form scrolls up and down only; its rows take the width the viewport has, measured when
    // the viewport itself is resized (the screen's own resize comes before the viewport's).
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Delivers the viewport's resize events to eventFilter, which fits the rows again.
    m_scroll->viewport()->installEventFilter(this);
    bodyLayout->addWidget(m_scroll, 1);
    bodyLayout->addWidget(makeSearchBar());
    // The bar of open windows belongs to a full page; inside a dialog it is left out.
    if (!m_setup.embedded)
        bodyLayout->addWidget(new WindowListBarDown({.dockFlag = true}));
    m_page = new Page(m_appBar, body, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_page);
    // Drawn before the lists are asked for, so the user can type while they load.
    buildForm();
    task::detach(prepareLists());
}

// Loads the choice lists for the fields and redraws the form if any were found. The constructor
// starts it detached, so nothing waits for it and a failure must be dealt with in here.
QCoro::Task<> EntitySearchScreen::prepareLists()
{
    // A second call during a running load returns at once, so two loads cannot both rebuild the
    // form.
    if (m_preparing)
        co_return;
    m_preparing = true;
    QPointer<EntitySearchScreen> self(this);
    auto loading = SearchFormPlan::prepareLists(m_setup.appInstance, m_setup.entityDefinition, m_setup.menuPath, m_fields);
    int found = 0;
    try {
        found = co_await std::move(loading);
    } catch (const std::exception &) {
        found = 0; // the form stays as drawn: its controls work without lists
    }
    // The screen may have been closed during the wait. Even m_preparing is a member, so this test
    // has to come before it is reset.
    if (!self)
        co_return;
    m_preparing = false;
    // A rebuild replaces every control, so it is done only when there is something new to show;
    // buildForm then asks controlFor again for each field. With none found the controls in use
    // stay untouched.
    if (found > 0)
        buildForm();
}

EntitySearchScreen::~EntitySearchScreen() = default;

// Lists the labels of the entries this screen offers, which the constructor matches against its
// table.
QStringList EntitySearchScreen::menuEntries() const
{
    QStringList labels;
    const auto &menuPath = m_setup.menuPath;
    const bool local = m_setup.entityDefinition && m_setup.entityDefinition->entityType == EntityType::local;
    // A menu path, when there is one, decides alone: with allowPost other than 1 the entry is left
    // out even for a local entity. Without a menu path only local entities offer it.
    if ((menuPath && menuPath->allowPost == 1) || (!menuPath && local))
        labels << QStringLiteral("Create New");
    labels << QStringLiteral("Clear Search Criteria") << QStringLiteral("Clear Search Result") << QStringLiteral("Refresh Local Data")
           << QStringLiteral("Define New Chart") << QStringLiteral("Config Entity Definition") << QStringLiteral("Add To Favourite")
           << QStringLiteral("Show Navigate To Button");
    return labels;
}

// Fills m_fields, from which buildForm draws. Without a definition the list stays empty, and the
// form shows its message card instead of groups.
void EntitySearchScreen::prepareFields()
{
    const auto &definition = m_setup.entityDefinition;
    if (!definition)
        return;
    // Runs before formFields is read, so that fields it puts into the definition are the ones
    // copied below.
    SearchFormPlan::takeStoredFields(*definition, m_setup.menuPath.get());
    if (definition->formFields && !definition->formFields->isEmpty()) {
        // Each search form has its own copy of every field, starting empty: a field's default
        // value is for a record, not a search condition.
        for (const auto &field : *definition->formFields) {
            if (!field)
                continue;
            auto copy = std::make_shared<MenuFormField>(MenuFormField::withCopy(*field));
            // Texts and changed marks are kept in fieldTexts and looked up by field, so both are
            // set for the copy; the field of the definition keeps its own.
            m_formHeader->fieldTexts->setText(*copy, QString());
            m_formHeader->fieldTexts->setChanged(*copy, false);
            // A field hidden on the record form can still be searched by.
            copy->isHidden = false;
            m_fields.push_back(std::move(copy));
        }
    } else {
        // A definition that lists no form fields still gets a form, with fields made from its
        // element names.
        m_fields = SearchFormPlan::fieldsFromElementNames(*definition);
    }
}

// Turns one field into a control as SearchFormPlan decides, and registers it twice: the field in
// m_formHeader->formFields for the search, the control in m_controls for formIsValid. Calling it
// outside buildForm, which empties both lists first, would enter the field a second time.
QWidget *EntitySearchScreen::makeControl(const std::shared_ptr<MenuFormField> &field, int position)
{
    const auto &definition = m_setup.entityDefinition;
    const std::optional<EntityType> kind = definition ? definition->entityType : std::nullopt;
    const SearchFormPlan::FieldControl plan = SearchFormPlan::controlFor(*field, kind, m_setup.appInstance.get());
    FieldArgs args;
    args.entityFormField = field;
    args.eName = field->name.value_or(QString());
    // A search field shows the label the plan chose; the other kinds show the field's name in
    // capitalised words.
    args.eLabel = plan.control == SearchFormPlan::Control::searchField ? plan.label
                                                                        : foundation::getCapitalWords(args.eName).trimmed();
    args.isRequired = plan.required;
    args.isHidden = false;
    args.isReadonly = false;
    args.entityPath = m_formHeader->entityPath.value_or(QStringLiteral("search"));
    args.index = position;
    args.formHeader = m_formHeader;
    args.searchCriteriaHeader = m_criteria;
    // The definition's type comes first and the instance's type stands in for it; with neither,
    // the type stays unset.
    args.entityType = kind ? kind : (m_setup.appInstance ? m_setup.appInstance->type : std::nullopt);
    args.appInstance = m_setup.appInstance;
    switch (plan.control) {
    case SearchFormPlan::Control::searchField:
        args.inputType = InputType::searchField;
        // Only a search field is given an address for a list to be loaded later; a select carries
        // its list with it, and a switch needs none.
        args.defferedSelectListPath =
            SearchFormPlan::deferredListAddress(*field, m_setup.appInstance.get(), definition.get());
        break;
    case SearchFormPlan::Control::select:
        args.inputType = InputType::select;
        args.selectList = plan.selectList;
        break;
    case SearchFormPlan::Control::switchField: args.inputType = InputType::switchField; break;
    }
    // Every control the user can fill takes part in the search, switches included.
    m_formHeader->formFields->push_back(field);
    auto *control = new GenericFormField(std::move(args));
    control->setObjectName(QStringLiteral("searchControl_") + field->name.value_or(QString()));
    // Recorded so that formIsValid can ask the control for its message when a search is started.
    m_controls.append(control);
    return control;
}

// Builds the panel below the groups: two sort choices, the page size and the result display type.
// The sort choices are fields of this form and travel with the search, while the other two are
// written to the session as soon as they change.
QWidget *EntitySearchScreen::makeExtras()
{
    auto *extras = new RoundedSurface(Qt::white, 6);
    extras->setObjectName(QStringLiteral("searchExtras"));
    auto *flow = new WrapLayout(extras, 16, 4);
    // Both sort fields offer the entity's own fields, never each other.
    QList<std::pair<QString, QString>> sortChoices;
    // The label is what the user reads and the name is what the search receives; a field without a
    // label shows its name, and one without a name is left out.
    for (const auto &field : m_fields) {
        if (field && field->name)
            sortChoices.append({*field->name, field->label.value_or(*field->name)});
    }
    for (const QString &direction : {QStringLiteral("asc"), QStringLiteral("desc")}) {
        // Gives ascOrderBy and descOrderBy. The combo takes the same name, and clearSearchCriteria
        // finds the combos by its ending, so the suffix must stay the same there.
        auto field = std::make_shared<MenuFormField>(direction + QStringLiteral("OrderBy"));
        field->inputType = InputType::select;
        m_formHeader->fieldTexts->setText(*field, QString());
        auto *combo = new QComboBox;
        combo->setObjectName(direction + QStringLiteral("OrderBy"));
        // The empty first item means no sorting in this direction; clearing the criteria returns
        // to it by index 0, so it must stay first.
        combo->addItem(QString(), QString());
        for (const auto &[name, label] : sortChoices)
            combo->addItem(label, name);
        // Weak references, so that the combo's handler does not keep a field or its texts alive
        // after the form has dropped them.
        std::weak_ptr<MenuFormField> weak = field;
        std::weak_ptr<FormFieldTexts> weakTexts = m_formHeader->fieldTexts;
        // The activated signal comes from a choice by the user and not from setCurrentIndex. Code
        // that moves the combo must therefore set the field's text itself, as clearSearchCriteria
        // does.
        connect(combo, &QComboBox::activated, combo, [combo, weak, weakTexts](int index) {
            const auto f = weak.lock();
            const auto texts = weakTexts.lock();
            if (f && texts) {
                texts->setText(*f, combo->itemData(index).toString());
                texts->setChanged(*f);
            }
        });
        m_formHeader->formFields->push_back(field);
        m_extraFields.push_back(field);
        QWidget *row = labelledRow(direction.left(1).toUpper() + direction.mid(1) + QStringLiteral(" Order By"), combo);
        flow->addWidget(row);
        m_flowItems.append(row);
    }
    // Both fields change the process-wide choice, so every later search form starts from it: the
    // page size from the shared page-size text ("10" at first), the stored setting while that
    // holds no number.
    m_perPage = new QLineEdit(QString::number(SearchPaging::pageSize()));
    m_perPage->setObjectName(QStringLiteral("PerPage"));
    // Owned by the line edit, so it goes with it when the form is rebuilt.
    m_perPage->setValidator(new QIntValidator(1, PageSize::kMax, m_perPage));
    // textEdited reports typing only, so the setText below does not call this handler again.
    connect(m_perPage, &QLineEdit::textEdited, m_perPage, [field = m_perPage](const QString &text) {
        QString kept = text;
        // The validator lets a larger number of as many digits be typed: it is cut to the bound
        // at once, and the user is told.
        bool number = false;
        // An emptied field is no number and skips the cut. With a bound of 500, typing 900 gives
        // asked = 900, and the field, perPageText and the session all receive 500.
        const qint64 asked = text.trimmed().toLongLong(&number);
        if (number && asked > PageSize::kMax) {
            kept = QString::number(PageSize::kMax);
            field->setText(kept);
            GlobalStates::customSnackBar(field, PageSize::cutNotice(asked), KitStyle::blueGrey);
        }
        // Stored before the call that may throw, so the shared text matches what the field shows
        // even when it holds no usable size.
        SettingsState::instance().perPageText = kept;
        try {
            session::setGlobalStateValues(QStringLiteral("PerPage"), kept);
        } catch (const std::invalid_argument &) {
            // A field emptied (or holding no size) pages by the stored setting; the rest of the
            // form stays as the user typed it.
        }
    });
    // A page size the settings file asked for beyond the bound was cut when it was read.
    if (const std::optional<qint64> cut = std::exchange(SettingsState::instance().perPageCutFrom, std::nullopt))
        QTimer::singleShot(0, this, [this, asked = *cut] {
            // The zero timer runs this once control is back in the event loop, after the form is
            // built, and not at all if the screen is gone by then. The exchange above also empties
            // the stored value, so a rebuilt form does not repeat the notice.
            GlobalStates::customSnackBar(this, PageSize::cutNotice(asked), KitStyle::blueGrey);
        });
    QWidget *perPageRow = labelledRow(QStringLiteral("Per Page"), m_perPage);
    flow->addWidget(perPageRow);
    m_flowItems.append(perPageRow);
    m_displayType = new QComboBox;
    m_displayType->setObjectName(QStringLiteral("SearchResultDisplayType"));
    const Value choices = SearchFormPlan::displayTypeChoices();
    // The readable label is shown and the key is kept as item data; the handler below and press()
    // both read the key.
    for (const auto &[key, label] : choices.items())
        m_displayType->addItem(value::toQString(label), QString::fromStdString(key));
    // findData gives -1 for a stored type that is not among the choices; the lower bound of 0 then
    // selects the first one.
    m_displayType->setCurrentIndex(
        std::max(0, m_displayType->findData(toValue(SettingsState::instance().searchResultDisplayType))));
    connect(m_displayType, &QComboBox::activated, m_displayType, [combo = m_displayType](int index) {
        session::setGlobalStateValues(QStringLiteral("searchResultDisplayType"), combo->itemData(index).toString());
    });
    QWidget *typeRow = labelledRow(QStringLiteral("Result Display Type"), m_displayType);
    flow->addWidget(typeRow);
    m_flowItems.append(typeRow);
    return extras;
}

// Draws the whole form from m_fields and can be called again at any time after m_scroll exists.
// Setting a new widget on the scroll area deletes the previous form with all its controls.
void EntitySearchScreen::buildForm()
{
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("searchFormBody"));
    KitStyle::fillWith(form, QColor(0xEC, 0xEF, 0xF1));
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    // Placed first, then filled: each row is styled once as it joins the styled page. Filled
    // apart and placed after, every row was styled again at each level it was handed up.
    m_scroll->setWidget(form);
    // These lists still describe the form that was just replaced. They are emptied before any
    // control is made, or validation and fitting would reach deleted widgets and the search would
    // carry fields twice.
    m_formHeader->formFields->clear();
    m_controls.clear();
    m_flowItems.clear();
    m_extraFields.clear();
    int position = 0;
    if (!m_fields.empty()) {
        bool first = true;
        for (const SearchFormPlan::Group &group : SearchFormPlan::groups(m_fields)) {
            auto *panel = new RoundedSurface(Qt::white, 6, form);
            panel->setObjectName(QStringLiteral("searchGroup_") + group.name);
            auto *panelLayout = new QVBoxLayout(panel);
            panelLayout->setContentsMargins(8, 4, 8, 8);
            auto *header = new QToolButton;
            header->setObjectName(QStringLiteral("searchGroupTitle"));
            header->setText(group.title);
            header->setCheckable(true);
            // Only the first group starts open. This is set before the toggled signal is
            // connected, so the content's visibility and the arrow are set by hand further down.
            header->setChecked(first);
            header->setAutoRaise(true);
            header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            QFont semiBold = header->font();
            semiBold.setWeight(QFont::DemiBold);
            header->setFont(semiBold);
            QPalette ink = header->palette();
            ink.setColor(QPalette::ButtonText, QColor(0x37, 0x47, 0x4F));
            ink.setColor(QPalette::WindowText, QColor(0x37, 0x47, 0x4F));
            header->setPalette(ink);
            panelLayout->addWidget(header);
            auto *content = new QWidget(panel);
            auto *flow = new WrapLayout(content, 16, 4);
            for (const auto &field : group.fields) {
                // Controls are made for closed groups too, so their fields are validated and
                // searched like the visible ones. The position runs on across groups: after a
                // group of three, the next one starts at 3.
                QWidget *control = makeControl(field, position++);
                flow->addWidget(control);
                m_flowItems.append(control);
            }
            content->setVisible(first);
            const auto arrow = [header](bool open) {
                header->setIcon(MaterialIcon::icon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 20,
                                                           QColor(0x37, 0x47, 0x4F)));
            };
            arrow(first);
            // The content is the context of this connection, so the handler is dropped if the
            // content is destroyed before the header.
            connect(header, &QToolButton::toggled, content, [content, arrow](bool open) {
                content->setVisible(open);
                arrow(open);
            });
            panelLayout->addWidget(content);
            column->addWidget(panel);
            first = false;
        }
    } else {
        // With no fields, a message held by the definition is shown as an orange warning;
        // otherwise a plain card explains the empty form. The sort and paging controls still
        // follow, so a blank search remains possible.
        const auto &definition = m_setup.entityDefinition;
        const QString text = definition && definition->errorMessage
                                 ? *definition->errorMessage
                                 : QStringLiteral("No fields found for ") + (definition ? searchTitleOf(*definition) : QString()) +
                                       QStringLiteral(". Read the user guide to understand how new menu paths are defined; else, "
                                                      "contact your admin.\n\nYou can try a blank search by clicking on the below "
                                                      "search button.");
        auto *card = new QLabel(text);
        card->setObjectName(QStringLiteral("noSearchFields"));
        card->setWordWrap(true);
        card->setStyleSheet(definition && definition->errorMessage
                                ? QStringLiteral("background: #FF9800; color: white; font-weight: 600; padding: 12px;")
                                : QStringLiteral("background: white; color: #37474F; padding: 12px; border-radius: 6px;"));
        column->addWidget(card);
    }
    // Called after the groups, so the sort fields come last in formFields.
    auto *extras = makeExtras();
    column->addWidget(extras);
    column->addStretch(1);
    // The new items have no fixed width yet, and a rebuild need not cause a resize event, so they
    // are fitted here.
    fitControls();
}

// The bar is placed below the scroll area and not inside it, so its buttons stay in view however
// long the form is. The equal stretch factors give each button half the width.
QWidget *EntitySearchScreen::makeSearchBar()
{
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("searchBar"));
    KitStyle::fillWith(bar, KitStyle::headerBg());
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *searchButton = searchBarHalf(QStringLiteral("searchButton"), QStringLiteral("Search"), QStringLiteral("search"));
    auto *viewButton = searchBarHalf(QStringLiteral("viewButton"), QStringLiteral("View"), QStringLiteral("search_off"));
    connect(searchButton, &QPushButton::clicked, this, [this] { task::detach(search()); });
    DefaultButton::set(this, searchButton);
    connect(viewButton, &QPushButton::clicked, this, [this] { task::detach(view()); });
    row->addWidget(searchButton, 1);
    row->addWidget(viewButton, 1);
    return bar;
}

// Sets the width of every item in m_flowItems, and WrapLayout arranges them in rows. At a screen
// and viewport width of 1000 the room is 960 and each item gets 450; at 400 each takes the full
// 360.
void EntitySearchScreen::fitControls()
{
    // The floor of 120 keeps the width usable while the viewport is tiny or not laid out yet, when
    // the subtraction could give a negative number.
    const int available = std::max(120, m_scroll->viewport()->width() - 40);
    // Judged by the screen's own width, while the room comes from the viewport; exactly 600 still
    // counts as narrow.
    m_wide = width() > 600;
    for (QWidget *item : m_flowItems) {
        if (m_wide)
            item->setFixedWidth(std::min(kControlWidth, available));
        else
            item->setFixedWidth(available);
    }
}

// Needed beside the viewport's filter because the choice between wide and narrow depends on the
// screen's own width.
void EntitySearchScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitControls();
}

// Watches the viewport without consuming anything: the event is passed on to the base class in
// either case.
bool EntitySearchScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        fitControls();
    return QWidget::eventFilter(watched, event);
}

// True when no control reports a validation message, so a form without controls is valid.
// m_actions calls it through the guarded callback made in the constructor.
bool EntitySearchScreen::formIsValid() const
{
    for (GenericFormField *control : m_controls) {
        if (control && control->validationMessage())
            return false;
    }
    return true;
}

// search() and view() hand on the task of press() itself, so they share one busy flag and neither
// can start while the other runs.
QCoro::Task<> EntitySearchScreen::search()
{
    return press(true);
}

QCoro::Task<> EntitySearchScreen::view()
{
    return press(false);
}

// Runs one search or view from start to end: reads the paging and display choices, shows the
// progress popup, waits for the run and then reports its outcome or makes way for the result page.
QCoro::Task<> EntitySearchScreen::press(bool fromServer)
{
    // The flag is set before the first wait, so a second click during a running search returns
    // here and starts nothing.
    if (m_searching)
        co_return;
    m_searching = true;
    QPointer<EntitySearchScreen> self(this);
    // Holds the actions for the length of the run, even if the screen and its m_actions are
    // destroyed meanwhile.
    const std::shared_ptr<SearchScreenActions> actions = m_actions;
    // Read from the field at the moment of the press, so the run uses what the user sees there.
    if (actions && m_perPage)
        actions->pageSize = SearchPaging::pageSizeFor(m_perPage->text());
    // Stays empty when the chosen key names no display type, and is passed on to the run like
    // that.
    const std::optional<SearchResultDisplayType> type =
        m_displayType ? SearchFormPlan::displayTypeOf(m_displayType->currentData().toString()) : std::nullopt;
    auto progress = DialogServices::dialogs().showProgressPopUp(this, QStringLiteral("Search in Progress..."));
    std::optional<QString> message;
    std::optional<QString> failure;
    try {
        auto running = EntitySearchRun::run(actions, this, fromServer ? EntitySearchRun::Press::search : EntitySearchRun::Press::view,
                                            type);
        message = co_await std::move(running);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // Closed before the screen is checked, so the popup goes away even when the screen was closed
    // during the search. Exceptions are caught above, so failed runs pass here too.
    progress->close();
    if (!self)
        co_return;
    // Reached after success and failure alike; if it were skipped, both buttons would stay dead
    // for the life of the screen.
    m_searching = false;
    // An exception is reported first, then a message returned by the run. No message, or an empty
    // one, means there is nothing to tell the user, and only then may the dialog close.
    if (failure) {
        GlobalStates::showBottomSheet(this, QStringLiteral("An error occurred in completing search result : \n") + *failure,
                                      kSearchBlueGrey);
    } else if (message && !message->isEmpty()) {
        GlobalStates::showBottomSheet(this, *message);
    } else if (m_setup.embedded) {
        // The result page opened beneath the search dialog: the dialog gives way to it.
        if (DialogOverlay *overlay = DialogOverlay::of(this))
            overlay->finish();
    }
}

// Drops the cached result pages of this entity. With withMessage false it works silently, also
// when there is nothing to clear.
void EntitySearchScreen::clearSearchResult(bool withMessage)
{
    const auto &definition = m_setup.entityDefinition;
    if (!definition || !definition->entityModule) {
        if (withMessage)
            GlobalStates::showBottomSheet(this, QStringLiteral("Nothing to clear as no module is selected"));
        return;
    }
    ResultBarActions::clearCachedPagesOf(definition->entityPath.value_or(QString()));
    if (withMessage)
        GlobalStates::showBottomSheet(this, QStringLiteral("Search Results Cleared"));
}

// Empties the texts of every field in the form and the sort combos. The page size and the display
// type stay, as they are session choices and not criteria.
void EntitySearchScreen::clearSearchCriteria()
{
    const auto &definition = m_setup.entityDefinition;
    if (!definition || !definition->entityModule) {
        GlobalStates::showBottomSheet(this, QStringLiteral("Nothing to clear as no module is selected"));
        return;
    }
    // formFields holds the entity's fields as well as the two sort fields, so this also clears the
    // sort texts.
    for (const auto &field : *m_formHeader->formFields) {
        if (field)
            m_formHeader->fieldTexts->setText(*field, QString());
    }
    // Moving the combos by code does not run their handlers, so they only follow the texts already
    // cleared above. The ending picks out the two sort combos and leaves the display type and the
    // other selects alone.
    for (QComboBox *combo : findChildren<QComboBox *>()) {
        if (combo->objectName().endsWith(QStringLiteral("OrderBy")))
            combo->setCurrentIndex(0);
    }
    GlobalStates::showBottomSheet(this, QStringLiteral("Search Criteria Cleared"));
}

// Carries out one menu entry. An exception from an action ends up in failure and is shown in a
// dialog at the end, so the detached task does not throw it on.
QCoro::Task<> EntitySearchScreen::runMenuEntry(FormAction action)
{
    QPointer<EntitySearchScreen> self(this);
    // A reference of its own keeps the actions alive across the waits below, even if the screen
    // closes.
    const std::shared_ptr<SearchScreenActions> actions = m_actions;
    QString failure;
    try {
        switch (action) {
        case FormAction::add: {
            auto creating = actions->completeNewRecordAction();
            // The result tells whether a form was opened; if not, the search dialog stays where it
            // is.
            const bool opened = co_await std::move(creating);
            // The new form opened beneath the search dialog: the dialog gives way to it, or the
            // user would not see the form.
            if (opened && self && m_setup.embedded)
                if (DialogOverlay *overlay = DialogOverlay::of(this))
                    overlay->finish();
            break;
        }
        case FormAction::resetEntity: clearSearchCriteria(); break;
        case FormAction::delete_: clearSearchResult(true); break;
        case FormAction::fetch: {
            const QString path = m_setup.menuPath ? m_setup.menuPath->pathUrl.value_or(QString()) : QString();
            QString text;
            // A refresh is offered for this one menu path; any other gets a text saying it is not
            // implemented, and both texts reach the same dialog below.
            if (path == QLatin1String("pos_product")) {
                // The products kept for the point of sale, replaced by those the ERP publishes; a
                // refresh that fails keeps them and says why.
                const std::shared_ptr<MenuPath> menuPath = m_setup.menuPath;
                // The menu path cannot be null here: without one, path would be empty and this
                // branch would not be taken.
                std::shared_ptr<AppInstance> erp;
                // Looks for the instance the menu path names among those loaded in the session.
                // The loop does not stop at a match, so the last of several with the same code is
                // used.
                if (menuPath->dataSourceInstanceCode && SessionState::instance().loadedAppInstanceList)
                    for (const std::shared_ptr<AppInstance> &instance : *SessionState::instance().loadedAppInstanceList)
                        if (instance && instance->instanceCode == menuPath->dataSourceInstanceCode)
                            erp = instance;
                // No code on the menu path, no loaded list or no match all lead to the catalogue's
                // own instance. If that is missing too, the text names the code to configure.
                if (!erp)
                    erp = CategoryProvider::catalogueInstance();
                if (!erp) {
                    text = QStringLiteral("No instance to fetch the products from: configure the ERP instance with the code ")
                        + CategoryProvider::kCatalogueInstanceCode;
                } else {
                    const std::unique_ptr<ProgressHandle> progress = DialogServices::dialogs().showProgressPopUp(
                        this, QStringLiteral("Fetching and refreshing local data"));
                    auto refreshing = CategoryProvider::shared().updateCategoryAndProducts(
                        erp, menuPath->dataSourcePathUrl.value_or(CategoryProvider::kCatalogueSource));
                    // The text returned by the update becomes the message shown to the user.
                    text = co_await std::move(refreshing);
                    if (progress)
                        progress->close();
                    // The dialog below needs this screen as its parent, so a closed screen ends
                    // the action here, after the popup has been closed.
                    if (!self)
                        co_return;
                }
            } else {
                text = QStringLiteral("Functionality is not implemented for ") + StringExtension::snakeToCapitalize(path);
            }
            auto shown = DialogServices::dialogs().showDialogMessage(this, text);
            co_await std::move(shown);
            break;
        }
        case FormAction::print: {
            // Unlike the new record, this call reports no result, so the dialog gives way whenever
            // it returns without throwing.
            auto defining = actions->completeNewChartDefinition();
            co_await std::move(defining);
            // The chart form opened beneath the search dialog: the dialog gives way to it.
            if (self && m_setup.embedded)
                if (DialogOverlay *overlay = DialogOverlay::of(this))
                    overlay->finish();
            break;
        }
        case FormAction::updateEntity: {
            auto opening = actions->completePathUpdateAction(this);
            co_await std::move(opening);
            if (self && m_setup.embedded)
                if (DialogOverlay *overlay = DialogOverlay::of(this))
                    overlay->finish();
            break;
        }
        case FormAction::pinToDock: {
            auto storing = actions->completeAddToFavouriteAction();
            co_await std::move(storing);
            // The lines below read m_setup and show a sheet on this screen, so they must not run
            // once it is gone. The search dialog stays open, since no page was opened.
            if (!self)
                co_return;
            const QString path = m_setup.entityDefinition ? m_setup.entityDefinition->entityPath.value_or(QString()) : QString();
            GlobalStates::showBottomSheet(this, foundation::getCapitalWords(path).trimmed() + QStringLiteral(" is added to favourite"),
                                          kSearchBlueGrey);
            break;
        }
        default: break;
        }
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // The failure is shown here and not in the handler because C++ does not allow co_await inside
    // a catch block. An exception with an empty text ends silently, like a success.
    if (!self || failure.isEmpty())
        co_return;
    auto shown = DialogServices::dialogs().showDialogMessage(this, failure, QStringLiteral("Action Message"));
    co_await std::move(shown);
}
