/*
 * Lets the user search a list of values, page through the results and pick one, inside a dialog
 * overlay. Typed texts and conditions live in members rather than in widgets, because adding a
 * search field or finishing a query throws the body away and rebuildBody() makes a new one from
 * those members. A search goes from the boxes through conditionsFromBoxes() into runQuery(), which
 * stores the rows and refills the shared value map before it rebuilds. Paging takes the same path
 * with the kept conditions. A click on a result ends the overlay through choose().
 * registerAsLovPicker() must have run before EmbeddedScreens can make this picker.
 */
#include "ui/fields/rest_dialog.h"

#include "core/foundation/capital_words.h"
#include "core/foundation/string_extension.h"
#include "core/foundation/task.h"
#include "core/lov/lov_picker_query.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/session/session_state.h"
#include "core/shell/device_details.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/dialog_overlay.h"
#include "ui/kit/embedded_dialogs.h"
#include "ui/kit/full_page_card.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/zan_data_table.h"
#include "ui/kit/zan_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantMap>

namespace {

// The empty first key means that no condition is chosen. It matches the empty string that
// ensureControllers() stores for a new field, so it has to stay at index 0, which is also where
// searchWidgets() falls back to for a key that is not in the list.
const QStringList kConditionKeys{QString(),
                                 QStringLiteral("%"),
                                 QStringLiteral("="),
                                 QStringLiteral("!="),
                                 QStringLiteral(">"),
                                 QStringLiteral(">="),
                                 QStringLiteral("<"),
                                 QStringLiteral("<="),
                                 QStringLiteral("STARTS_WITH"),
                                 QStringLiteral("ENDS_WITH"),
                                 QStringLiteral("NULL"),
                                 QStringLiteral("NOT_NULL"),
                                 QStringLiteral("CONTAINS"),
                                 QStringLiteral("DOES_NOT_CONTAINS")};

// The button is made without a parent, so the caller has to put it in a layout or hand it on.
QToolButton *iconButton(const QString &icon, const QString &tooltip, const QString &objectName)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setIcon(MaterialIcon::icon(icon, 24, KitStyle::headerBg()));
    button->setIconSize(QSize(24, 24));
    return button;
}

} // namespace

// m_kind is read from m_request, not from the parameter, which has been moved from by then. This
// relies on m_request being declared before m_kind in the class.
RestDialog::RestDialog(LovRequest request, QWidget *parent)
    : QWidget(parent), m_request(std::move(request)), m_kind(m_request.entityType)
{
    setObjectName(QStringLiteral("restDialog"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#restDialog { background: white; }"));
    // Sizes that are not known yet (zero) count as 1280 x 800, which gives a minimum of 960 x 720.
    // A 400 pixel wide device gives 368 and the narrow layout. m_wide is decided once here, so a
    // later resize does not switch between grid and texts.
    const auto &metrics = DeviceDetails::metrics();
    const double width = metrics.deviceWidth > 0 ? metrics.deviceWidth : 1280;
    const double height = metrics.deviceHeight > 0 ? metrics.deviceHeight : 800;
    m_wide = width >= 600;
    setMinimumSize(qRound(std::min(960.0, width - 32)), qRound(std::min(720.0, height - 32)));
    // rebuildBody() and runQuery() use the map without a null check, so it must exist from here
    // on.
    if (!m_request.valueMap)
        m_request.valueMap = std::make_shared<LovValueMap>();
    // The caller's columns get their entries even when the source supplies search fields later, so
    // the fallback boxes are ready if the look-up fails.
    for (const auto &[name, label] : m_request.columns)
        ensureControllers(name);

    // The source's own fields, once: the first four get search boxes. A failed look-up leaves
    // the boxes of the caller's columns.
    try {
        if (auto source = LovPickerQuery::findSource(m_request.field.get(), m_kind)) {
            m_lovMenuPath = source->menuPath;
            m_fieldLabels = source->fieldLabels;
            // With six source fields, the first four become search boxes and the other two are
            // offered under "Other Fields". With three, all three get a box and that list is left
            // out.
            for (int i = 0; i < std::min<qsizetype>(4, m_fieldLabels.size()); ++i) {
                m_searchFields.append(m_fieldLabels.at(i));
                ensureControllers(m_fieldLabels.at(i).first);
            }
        }
    } catch (const std::exception &) {
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = KitStyle::dialogTitleBar(m_request.title);
    bar->setObjectName(QStringLiteral("restDialogTitle"));
    layout->addWidget(bar);
    // m_scroll has to be set before rebuildBody() runs, as the last step there hands the new body
    // to it.
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_scroll, 1);
    rebuildBody();
}

void RestDialog::registerAsLovPicker()
{
    // Registers a factory, not a widget: each call makes a new picker without a parent, so no
    // typed text or page carries over from one dialog to the next.
    EmbeddedScreens::setLovPicker([](LovRequest request) -> QWidget * { return new RestDialog(std::move(request)); });
}

QStringList RestDialog::searchFieldNames() const
{
    QStringList names;
    for (const auto &[name, label] : m_searchFields)
        names << name;
    return names;
}

// Inserts only what is missing. Calling it again for a known field leaves its typed text and
// condition as they are.
void RestDialog::ensureControllers(const QString &name)
{
    // A value box always comes with its condition.
    if (!m_values.contains(name))
        m_values.insert(name, QString());
    if (!m_conditions.contains(name))
        m_conditions.insert(name, QString());
}

// A field that already has a box is ignored, so no name appears twice. The label is worked out
// from the name, not taken from m_fieldLabels. The rebuild destroys the current widgets, so a
// signal handler of one of them must not call this directly.
void RestDialog::addSearchField(const QString &name)
{
    for (const auto &[n, label] : m_searchFields)
        if (n == name)
            return;
    m_searchFields.append({name, foundation::getCapitalWords(name)});
    ensureControllers(name);
    rebuildBody();
}

// Each box starts from m_values and m_conditions and writes each change straight back, which is
// how the input survives a rebuild. The caller owns the returned widget until it is placed in a
// layout.
QWidget *RestDialog::searchWidgets()
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 0, 8, 0);
    const auto addBox = [&](const QString &name, const QString &label, bool withCondition) {
        auto *row = new QHBoxLayout;
        if (withCondition) {
            auto *condition = new QComboBox;
            condition->setObjectName(QStringLiteral("lovCondition_") + name);
            condition->setFixedWidth(80);
            for (const QString &key : kConditionKeys)
                condition->addItem(key.left(30), key);
            // The index is set before the signal is connected, so filling the box does not write
            // to m_conditions. An unknown key gives -1 and shows the empty entry.
            condition->setCurrentIndex(std::max<qsizetype>(0, kConditionKeys.indexOf(m_conditions.value(name))));
            connect(condition, &QComboBox::currentIndexChanged, this,
                    [this, name, condition](int) { m_conditions[name] = condition->currentData().toString(); });
            row->addWidget(condition);
        }
        auto *edit = new QLineEdit(m_values.value(name));
        edit->setObjectName(QStringLiteral("lovValue_") + name);
        edit->setPlaceholderText(label);
        // textChanged also fires for setText(), so a text put in by code is stored just like a
        // typed one.
        connect(edit, &QLineEdit::textChanged, this, [this, name](const QString &text) { m_values[name] = text; });
        row->addWidget(edit, 1);
        if (withCondition) {
            auto *camera = iconButton(QStringLiteral("photo_camera"), QStringLiteral("Scan"), QStringLiteral("lovScan_") + name);
            connect(camera, &QToolButton::clicked, this, [this, name, edit] {
                // The scan can outlast this line edit, because a rebuild replaces it; the guarded
                // pointer then turns null.
                QPointer<QLineEdit> target(edit);
                BarcodeScanner *scanner = DialogServices::scanner();
                if (!scanner)
                    return;
                // The lambda captures nothing and gets all it needs as parameters. A coroutine
                // copies its parameters into its frame, while captures would die with the
                // temporary lambda at its first suspension.
                task::detach([](BarcodeScanner *s, QPointer<QLineEdit> t, QPointer<RestDialog> self,
                                QString field) -> QCoro::Task<> {
                    const auto text = co_await s->scan(self.data());
                    if (text && self) {
                        // Stored before the box is touched, so the scanned text is kept even if
                        // the box is gone.
                        self->m_values[field] = *text;
                        if (t)
                            t->setText(*text);
                    }
                }(scanner, target, QPointer<RestDialog>(this), name));
            });
            row->addWidget(camera);
        }
        layout->addLayout(row);
    };
    // Without fields from the source, the caller's columns get plain boxes with no condition and
    // no scan button. conditionsFromBoxes() makes the same choice, so the two have to change
    // together.
    if (m_searchFields.isEmpty()) {
        for (const auto &[name, label] : m_request.columns)
            addBox(name, label, false);
    } else {
        for (const auto &[name, label] : m_searchFields)
            addBox(name, label, true);
    }
    // Collects the source fields that have no box yet; once each has one, the list is not shown at
    // all.
    QStringList others;
    for (const auto &[name, label] : m_fieldLabels)
        if (!searchFieldNames().contains(name))
            others << name;
    if (!others.isEmpty()) {
        auto *other = new QComboBox;
        other->setObjectName(QStringLiteral("lovOtherFields"));
        other->setPlaceholderText(QStringLiteral("Other Fields"));
        for (const auto &[name, label] : m_fieldLabels)
            if (others.contains(name))
                other->addItem(label.left(30), name);
        // No entry is selected, so the placeholder shows. The handler listens to activated, which
        // fires for the user's choice and not for this call.
        other->setCurrentIndex(-1);
        connect(other, &QComboBox::activated, this, [this, other](int index) {
            const QString name = other->itemData(index).toString();
            // Queued because addSearchField() rebuilds the body and so destroys this very combo
            // box; that must wait until its signal has returned. The name is read beforehand,
            // while the box still exists.
            QMetaObject::invokeMethod(this, [this, name] { addSearchField(name); }, Qt::QueuedConnection);
        });
        layout->addWidget(other);
    }
    return box;
}

// Builds all of the body anew from the members. Call it after they are updated: whatever is held
// only by the old widgets, such as the focus, is lost.
void RestDialog::rebuildBody()
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(12, 8, 12, 8);

    // The search panel: open until the first search or page change.
    auto *toggle = new QToolButton;
    toggle->setObjectName(QStringLiteral("lovSearchElements"));
    toggle->setText(QStringLiteral("Search Elements"));
    toggle->setCheckable(true);
    toggle->setChecked(m_showSearchElements);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setArrowType(m_showSearchElements ? Qt::DownArrow : Qt::RightArrow);
    toggle->setAutoRaise(true);
    layout->addWidget(toggle);
    QWidget *fields = searchWidgets();
    fields->setVisible(m_showSearchElements);
    connect(toggle, &QToolButton::toggled, fields, [fields, toggle](bool open) {
        fields->setVisible(open);
        toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });
    layout->addWidget(fields);

    auto *buttons = new QHBoxLayout;
    auto *searchButton =
        KitStyle::filledButton(QStringLiteral("Search"), KitStyle::headerBg(), Qt::white, QStringLiteral("lovSearch"));
    auto *cancel =
        KitStyle::filledButton(QStringLiteral("Cancel"), KitStyle::headerBg(), Qt::white, QStringLiteral("lovCancel"));
    // The click returns at once while the query runs detached. A click during a running query
    // starts no second one, because runQuery() turns it away.
    connect(searchButton, &QPushButton::clicked, this, [this] { task::detach(search()); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Outside a DialogOverlay there is nothing to finish, and the click has no effect.
        if (auto *overlay = DialogOverlay::of(this))
            overlay->finish(LovPick::cancelText());
    });
    buttons->addWidget(searchButton);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    auto *pager = new QHBoxLayout;
    auto *previous = iconButton(QStringLiteral("navigate_before"), QStringLiteral("Previous set of results"),
                                QStringLiteral("lovPrevious"));
    previous->setEnabled(m_rows.size() >= 2 && m_pageIndex >= 1);
    // m_pageIndex counts from zero, the label from one: index 0 reads "Page 1".
    auto *page = new QLabel(QStringLiteral("Page ") + QString::number(m_pageIndex + 1));
    page->setObjectName(QStringLiteral("lovPage"));
    auto *next = iconButton(QStringLiteral("navigate_next"), QStringLiteral("Next set of results"),
                            QStringLiteral("lovNext"));
    // Nothing here tells which page is the last, so Next stays usable as long as the current page
    // has rows. changePage() checks the same again.
    next->setEnabled(!m_rows.empty());
    connect(previous, &QToolButton::clicked, this, [this] { task::detach(changePage(-1)); });
    connect(next, &QToolButton::clicked, this, [this] { task::detach(changePage(1)); });
    pager->addWidget(previous);
    pager->addWidget(page);
    pager->addWidget(next);
    pager->addStretch(1);
    layout->addLayout(pager);
    layout->addWidget(KitStyle::styledLabel(QStringLiteral("Click on the value to select it"),
                                            DeviceDetails::smallText(), QStringLiteral("lovHint")));

    const LovValueMap &values = *m_request.valueMap;
    // The grid needs the entity definition for its columns. Rows that came without one are shown
    // as texts, even on a wide window.
    if (m_wide && !m_rows.empty() && m_entityDefinition) {
        // One select button per row that has a display text, paired by the row itself.
        auto choiceOf = std::make_shared<std::vector<std::optional<LovChoice>>>(m_rows.size());
        // Rows and choices are matched by value, as the map may hold fewer entries than there are
        // rows. The first match wins, so two equal rows share one choice; a row without a match
        // keeps an empty slot and gets no button.
        for (size_t i = 0; i < m_rows.size(); ++i)
            for (const LovChoice &c : values)
                if (c.row == m_rows[i]) {
                    (*choiceOf)[i] = c;
                    break;
                }
        ZanDataTableOptions options;
        options.instance = m_request.instance;
        options.entityDefinition = m_entityDefinition;
        options.type = ZanDataTableType::popUp;
        // The grid can call this after rebuildBody() has returned, so the shared pointer keeps the
        // pairing alive. The index is taken as the position in m_rows as passed to the grid.
        options.actionWidgets = [this, choiceOf](int given) -> QWidget * {
            const auto &choice = choiceOf->at(static_cast<size_t>(given));
            if (!choice)
                return nullptr;
            auto *select = iconButton(QStringLiteral("check_circle"), QStringLiteral("Select"), QStringLiteral("lovSelect"));
            // Copied, so the button does not depend on the value map, which the next query clears.
            const LovChoice picked = *choice;
            connect(select, &QToolButton::clicked, this, [this, picked] { choose(picked); });
            return select;
        };
        auto *grid = new ZanDataTable(m_rows, options);
        // Half the device height, at 800 for an unknown one: 400 pixels at least.
        grid->setMinimumHeight(qRound(0.5 * (DeviceDetails::metrics().deviceHeight > 0
                                                 ? DeviceDetails::metrics().deviceHeight
                                                 : 800)));
        layout->addWidget(grid, 1);
    } else if (!values.empty()) {
        for (const LovChoice &choice : values) {
            auto *text = new QPushButton(choice.text);
            text->setObjectName(QStringLiteral("lovChoice"));
            text->setFlat(true);
            text->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px; color: %1; }")
                                    .arg(KitStyle::rgba(KitStyle::headerBg())));
            // The choice is captured by value, since `values` refers to the shared map and its
            // entries go away with the next query.
            connect(text, &QPushButton::clicked, this, [this, choice] { choose(choice); });
            layout->addWidget(text);
        }
    } else if (!m_showSearchElements) {
        // m_showSearchElements turns false when a query has completed, so this notice does not
        // appear before the first search.
        layout->addWidget(new FullPageCard({.message = QStringLiteral("No result found."),
                                            .icon = QStringLiteral("error"),
                                            .color = QColor(0, 0, 0, 115),
                                            .withoutBackground = true}));
    }
    layout->addStretch(1);
    // QScrollArea deletes the widget it held before, together with its children and their
    // connections.
    m_scroll->setWidget(body);
}

void RestDialog::choose(const LovChoice &choice)
{
    if (auto *overlay = DialogOverlay::of(this))
        overlay->finish(EmbeddedScreens::lovChoiceValue(choice));
}

// Reads the fields that have a box on screen. The caller's columns also have entries in m_values,
// but they are left out once search fields exist.
LovPickerQuery::Conditions RestDialog::conditionsFromBoxes() const
{
    QStringList names;
    if (m_searchFields.isEmpty())
        for (const auto &[name, label] : m_request.columns)
            names << name;
    else
        names = searchFieldNames();
    return LovPickerQuery::conditionsFromBoxes(names, m_values, m_conditions);
}

// Nothing may use a member after the await, since the dialog can be gone when runQuery() returns.
// The conditions are passed as a copy, so a later change of the member does not reach a running
// query.
QCoro::Task<> RestDialog::search()
{
    // A new search always starts at the first page; its conditions are kept for paging.
    m_lastConditions = conditionsFromBoxes();
    co_await runQuery(m_lastConditions, 0);
}

QCoro::Task<> RestDialog::changePage(int step)
{
    // Page 0 with step -1 gives max(0, -1) = 0 and loads the first page again. The new index is
    // only passed on; m_pageIndex changes once the query has succeeded.
    const int next = std::max(0, m_pageIndex + step);
    if (step > 0 && m_rows.empty())
        co_return;
    co_await runQuery(m_lastConditions, next);
}

// Runs one query and, if it succeeds, replaces rows, page and choices together. A failure shows
// its message and leaves the previous result in place.
QCoro::Task<> RestDialog::runQuery(LovPickerQuery::Conditions conditions, int pageIndex)
{
    // One query at a time: a call that comes in while another waits ends at once, without a result
    // or a message.
    if (m_busy)
        co_return;
    m_busy = true;
    // The dialog can be closed during the await, so `this` must not be used after it until this
    // pointer has been checked.
    QPointer<RestDialog> self(this);
    LovSearchRequest request;
    request.instance = m_request.instance;
    request.kind = m_kind;
    // A field of another application is looked up on the first configured instance of it.
    if (m_request.field && m_request.field->applicationCode && SessionState::instance().loadedAppInstanceList) {
        for (const auto &instance : *SessionState::instance().loadedAppInstanceList) {
            if (instance && instance->applicationCode &&
                instance->applicationCode->compare(*m_request.field->applicationCode, Qt::CaseInsensitive) == 0) {
                // Instance and kind are replaced together, as the kind has to fit the instance
                // that is asked. Codes are compared without regard to case, and without a match
                // the dialog's own pair stays.
                request.instance = instance;
                request.kind = instance->type;
                break;
            }
        }
    }
    request.field = m_request.field;
    request.lovPath = m_request.lovPath;
    request.lovMenuPath = m_lovMenuPath;
    request.conditions = std::move(conditions);
    request.pageIndex = pageIndex;
    const auto valueMap = m_request.valueMap;

    const QPointer<DialogOverlay> loading =
        ZanDialog::showProgressPopUp(this, QStringLiteral("Fetching list of values..."));
    std::optional<CompletedSearchData> data;
    QString failure;
    try {
        data = co_await LovFieldSearches::get().completeSearch(request);
    } catch (const std::exception &e) {
        // A co_await is not allowed inside a catch block, so the text is kept here and shown
        // further down.
        failure = QString::fromUtf8(e.what());
    }
    // Closed before the check of `self`, so the progress pop-up goes away even if the dialog has
    // been destroyed.
    ZanDialog::closeProgressPopUp(loading);
    if (!self)
        co_return;
    // Released before the error message is awaited, so a new search can start while the message is
    // still open.
    m_busy = false;
    if (!data) {
        co_await ZanDialog::showDialogMessage(this, failure, QStringLiteral("Error!"));
        co_return;
    }
    m_pageIndex = pageIndex;
    m_entityDefinition = data->entityDefinition;
    m_rows = std::move(data->rows);
    // The shared map is refilled in place, so other holders of it see the new choices. It has to
    // match m_rows before rebuildBody(), which pairs the two.
    valueMap->clear();
    for (auto &entry : data->values)
        valueMap->push_back(std::move(entry));
    m_showSearchElements = false;
    rebuildBody();
}
