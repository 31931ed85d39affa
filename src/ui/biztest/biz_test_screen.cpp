/*
 * Builds the page on which one REST test case is edited and run. The page settles which back-end
 * instance the case is about, then hands it with the form and its definition to the tab, which
 * wraps all three in one shared case data object. The top row and the panels hold that same object
 * and the same controller, so an edit made in one place is what a run started in another place
 * uses. Data goes out through the text controllers and the detached calls to the controller;
 * answers come back through its state signal, which decides between the progress view and the
 * form.
 */
#include "ui/biztest/biz_test_screen.h"

#include "core/biztest/biz_test_case_data.h"
#include "core/biztest/biz_test_cubit.h"
#include "core/document/form_header.h"
#include "core/foundation/task.h"
#include "core/foundation/text_controller.h"
#include "core/metadata/app_instance.h"
#include "core/session/session_state.h"
#include "core/shell/device_details.h"
#include "core/shell/search_navigation.h"
#include "core/shell/shell_services.h"
#include "ui/biztest/biz_test_panels.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/status_views.h"
#include "ui/kit/swapped_body.h"
#include "ui/kit/wrap_layout.h"
#include "core/shell/dialog_service.h"
#include "ui/shell/navigator.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These are the entries of the type box, in this order; a case with another type gets its own
// added at the end by the top row.
const QStringList kRequestTypes{QStringLiteral("GET"), QStringLiteral("POST"), QStringLiteral("PATCH"),
                                QStringLiteral("PUT"), QStringLiteral("DELETE")};

// A labelled control of a fixed width, label above.
QWidget *labelled(const QString &label, QWidget *control, int width)
{
    auto *box = new QWidget;
    box->setFixedWidth(width);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new QLabel(label));
    column->addWidget(control);
    return box;
}

// A line edit bound both ways to a text controller.
QLineEdit *boundLine(const std::shared_ptr<TextController> &controller, const char *name)
{
    // The line starts with the controller's text, since the signals below only carry later
    // changes.
    auto *line = new QLineEdit(controller->text());
    line->setObjectName(QString::fromLatin1(name));
    // textEdited fires for the user's typing but not for setText, so a text coming from the
    // controller is not sent back to it.
    QObject::connect(line, &QLineEdit::textEdited, controller.get(), &TextController::setText);
    // Typing comes back here as the controller's own change. Without the comparison, setText would
    // run on each key and move the cursor to the end, even when the user types in the middle of
    // the text.
    QObject::connect(controller.get(), &TextController::textChanged, line, [line](const QString &text) {
        if (line->text() != text)
            line->setText(text);
    });
    return line;
}

QWidget *gap(int width)
{
    auto *spacer = new QWidget;
    spacer->setFixedSize(width, 1);
    return spacer;
}

// Finds the loaded instance whose id is the form's "instance_id". Gives null when the form, its
// data or the loaded list is absent, when the value is not an integer (a text "12" is not
// converted), or when no loaded instance has that id.
std::shared_ptr<AppInstance> instanceOfCase(const std::shared_ptr<FormHeader> &form)
{
    const auto &loaded = SessionState::instance().loadedAppInstanceList;
    if (!form || !form->formData || !loaded)
        return nullptr;
    const Value *id = value::find(*form->formData, "instance_id");
    if (!id || !id->is_number_integer())
        return nullptr;
    for (const std::shared_ptr<AppInstance> &instance : *loaded)
        if (instance && instance->id == id->get<qint64>())
            return instance;
    return nullptr;
}

} // namespace

namespace BizTestUi {

BizTestHeader::BizTestHeader(std::shared_ptr<BizTestCaseData> data, BizTestCubit *cubit, QWidget *parent)
    : QWidget(parent), m_data(std::move(data)), m_cubit(cubit)
{
    setObjectName(QStringLiteral("bizTestHeader"));
    auto *row = new WrapLayout(this, 0, 8);
    row->setContentsMargins(8, 8, 8, 8);

    auto *type = new QComboBox;
    type->setObjectName(QStringLiteral("bizTestRequestType"));
    type->addItems(kRequestTypes);
    const QString current = m_data->requestTypeController->text();
    // The comparison is exact: a case holding "get" in lower case gets a sixth entry of its own.
    // Without it findText would give -1 and the box would look empty although the case has a type.
    if (!current.isEmpty() && !kRequestTypes.contains(current))
        type->addItem(current);
    // Adding items to an empty box selects the first one, so a case without a type would show
    // "GET"; -1 clears that.
    type->setCurrentIndex(current.isEmpty() ? -1 : type->findText(current));
    // textActivated comes only from a choice by the user, so setting the index in code does not
    // write to the controller.
    connect(type, &QComboBox::textActivated, m_data->requestTypeController.get(), &TextController::setText);
    connect(m_data->requestTypeController.get(), &TextController::textChanged, type, [type](const QString &text) {
        if (type->currentText() != text)
            type->setCurrentIndex(type->findText(text));
    });
    row->addWidget(labelled(QStringLiteral("Type"), type, 160));
    row->addWidget(gap(8));
    row->addWidget(labelled(QStringLiteral("Endpoint"), boundLine(m_data->endPointController, "bizTestEndpoint"), 240));
    row->addWidget(gap(8));
    row->addWidget(labelled(QStringLiteral("Resource"), boundLine(m_data->resourcePathController, "bizTestResource"), 160));
    row->addWidget(gap(16));

    auto *test = KitStyle::filledButton(QStringLiteral("Test"), KitStyle::headerBg(), Qt::white, QStringLiteral("bizTestRun"));
    test->setFixedWidth(120);
    // Usable while a run is under way: the answer processed last is the one shown.
    connect(test, &QPushButton::clicked, this, [this] { task::detach(m_cubit->completeRequest(m_data)); });
    // The empty label still takes its line of height, which keeps the button level with the fields
    // beside it.
    row->addWidget(labelled(QString(), test, 120));
    row->addWidget(gap(16));
    auto *save = KitStyle::filledButton(QStringLiteral("Save"), KitStyle::headerBg(), Qt::white, QStringLiteral("bizTestSave"));
    save->setFixedWidth(120);
    connect(save, &QPushButton::clicked, this, [this] {
        task::detach(DialogServices::dialogs().showDialogMessage(this, kSaveNotAvailable, QStringLiteral("Save is not available")));
    });
    row->addWidget(labelled(QString(), save, 120));
}

} // namespace BizTestUi

// The fractions are cut off: 1010 gives 642 for the request (666.6 - 24) and 289 for the response
// (313.1 - 24). With the 12 px between the panels and the two 8 px margins of the form that makes
// 959, so the row fits. At 799 both panels are 775 wide and stacked.
BizTestTab::Widths BizTestTab::widthsFor(int screenWidth)
{
    if (screenWidth >= 800)
        return {static_cast<int>(screenWidth * 0.31 - 24), static_cast<int>(screenWidth * 0.66 - 24), true};
    return {screenWidth - 24, screenWidth - 24, false};
}

BizTestTab::BizTestTab(std::shared_ptr<FormHeader> formHeader, std::shared_ptr<AppInstance> appInstance,
                       std::shared_ptr<EntityDefinition> entityDefinition, BizTestCubit *cubit, QWidget *parent)
    : QWidget(parent), m_cubit(cubit),
      m_data(std::make_shared<BizTestCaseData>(std::move(appInstance), std::move(entityDefinition), std::move(formHeader))),
      m_body(new SwappedBody)
{
    setObjectName(QStringLiteral("bizTestTab"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);
    // Connected before the first call below, so a state change raised during that call is not
    // missed. The call itself is needed because the signal reports changes only; in the initial
    // state it also starts the loading.
    connect(m_cubit, &BizTestCubit::stateChanged, this, &BizTestTab::onState);
    onState(m_cubit->state());
}

void BizTestTab::onState(const BizTestState &state)
{
    if (state.kind == BizTestState::Kind::Initial) {
        m_formShown = false;
        m_body->showView(new ShowCircularProgressIndicator(QStringLiteral("Fetching All Config Details")));
        task::detach(m_cubit->getBizTestWidget(m_data));
        return;
    }
    // From the first answer on, the form stays; only the panels' views follow the state.
    if (!m_formShown) {
        // Set before form() runs, so a state change raised while the panels are being built cannot
        // start a second form.
        m_formShown = true;
        m_body->showView(form());
    }
    // An error that is the very first answer has already passed the step above, so the dialog
    // opens over a form and not over the progress view.
    if (state.kind == BizTestState::Kind::Error)
        task::detach(DialogServices::dialogs().showDialogMessage(
            this, QStringLiteral("Error in completing last action :\n") + state.message + QLatin1Char(' '),
            QStringLiteral("Error")));
}

QWidget *BizTestTab::form()
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("bizTestForm"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The panels follow the width; only the height scrolls.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    KitStyle::makeOpaquePage(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(12);
    column->addWidget(new BizTestUi::BizTestHeader(m_data, m_cubit));
    // Measured with the tab's plain width, because the form is not yet the current view and has no
    // scroll bar to subtract. If the tab has not been laid out yet, the resize that follows
    // corrects the widths.
    const Widths widths = widthsFor(width());
    m_request = new BizTestRequest(widths.request, m_data, m_cubit);
    m_response = new BizTestResponse(widths.response, m_data, m_cubit);
    auto *panels = new QWidget;
    m_panelRow = new QBoxLayout(widths.sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, panels);
    m_panelRow->setContentsMargins(0, 0, 0, 0);
    m_panelRow->setSpacing(12);
    m_panelRow->addWidget(m_request, 0, Qt::AlignTop);
    m_panelRow->addWidget(m_response, 0, Qt::AlignTop);
    // The stretch takes the space left over, so the panels keep their own widths and stay at the
    // start of the row.
    m_panelRow->addStretch(1);
    column->addWidget(panels);
    column->addWidget(new BizTestValidationScreen(m_data, m_cubit));
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

void BizTestTab::applyWidths()
{
    // A resize can come while the rows are still loading, before any form has been built.
    if (!m_panelRow)
        return;
    const Widths widths = widthsFor(shownWidth());
    m_request->setPanelWidth(widths.request);
    m_response->setPanelWidth(widths.response);
    // Turning the existing layout keeps the same panel widgets, so what was typed in them survives
    // crossing the 800 px limit.
    m_panelRow->setDirection(widths.sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

int BizTestTab::shownWidth() const
{
    // A vertical scroll bar takes its width from the page.
    const auto *scroll = qobject_cast<QScrollArea *>(m_body->current());
    // While the progress view is shown the cast gives null and the full width counts. With a form,
    // a tab 805 wide and a visible bar of 10 give 795, so the panels are stacked although the tab
    // itself is wider than 800.
    return scroll && scroll->verticalScrollBar()->isVisible() ? width() - scroll->verticalScrollBar()->width() : width();
}

void BizTestTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidths();
}

BizTestScreen::BizTestScreen(const PageRequest &request, QWidget *parent)
    : QWidget(parent), m_cubit(new BizTestCubit({}, this))
{
    setObjectName(PageNames::bizTestScreen);
    auto *bar = new AppBar(QStringLiteral("Biz Test Config"), KitStyle::headerBg(), KitStyle::headerText());
    auto *search = new QToolButton;
    search->setObjectName(QStringLiteral("bizTestConfigSearch"));
    search->setAutoRaise(true);
    search->setToolTip(QStringLiteral("Search"));
    search->setIcon(MaterialIcon::icon(QStringLiteral("search"), 24, KitStyle::headerText()));
    search->setIconSize(QSize(24, 24));
    // Opens nothing when no menu path has that code.
    connect(search, &QToolButton::clicked, this,
            [this] { GlobalStates::navigateToSearchScreen(this, QStringLiteral("BizTest_config")); });
    bar->addAction(search);
    std::shared_ptr<EntityDefinition> definition = request.formHeader ? request.formHeader->entityDefinition : nullptr;
    // A case is a local record, so its form's instance is the device's own; the back end under
    // test is the one the case names, when it is loaded.
    std::shared_ptr<AppInstance> instance = request.instance;
    // A local instance is replaced even when the lookup finds nothing: the tab then gets null, not
    // the device's own instance.
    if (!instance || instance->type == EntityType::local)
        instance = instanceOfCase(request.formHeader);
    // Creating the tab can start loading at once, so the instance has to be settled before this
    // line.
    m_tab = new BizTestTab(request.formHeader, instance, definition, m_cubit);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Page(bar, m_tab));
}

void BizTestScreen::install()
{
    // Only the factory is stored here. Each call builds a new screen with its own controller and
    // no parent, so whoever asks for the page has to take ownership.
    PageRegistry::add(PageNames::bizTestScreen, [](const PageRequest &request) -> QWidget * { return new BizTestScreen(request); });
}
