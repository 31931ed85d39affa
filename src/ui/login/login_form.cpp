/*
 * Keeps the login card in step with two state holders, a cubit that loads the instances and a
 * model that holds the choice, the texts and the password's visibility. The cubit's state picks
 * the page of the stack: blank at first, then a spinner, then the card, which is built at the
 * first loaded state. Typing goes from the line edits into the model, and model changes come back
 * through renderFields(). Until the card is built its widget pointers are null, so methods that
 * can run earlier test them first. The card's first paint starts the database status check and the
 * opening of locked secrets.
 */
#include "ui/login/login_form.h"

#include "core/admin/app_actions_cubit.h"
#include "core/foundation/task.h"
#include "core/login/login_cubit.h"
#include "core/login/login_form_model.h"
#include "core/login/login_road.h"
#include "core/session/color_schemes.h"
#include "core/metadata/app_instance.h"
#include "core/session/local_app_instance_source.h"
#include "core/session/session_state.h"
#include "core/session/settings_state.h"
#include "core/shell/device_details.h"
#include "ui/kit/default_button.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/rounded_surface.h"
#include "ui/kit/status_views.h"
#include "ui/login/db_status.h"
#include "ui/login/instance_list.h"
#include "ui/login/login_button.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QColor loginIconColor()
{
    return SettingsState::schemeColor(ColorSchemes::icon, QColor(0x0D, 0x3B, 0x53));
}

QIcon loginIcon(const QString &name, int size = 24)
{
    return MaterialIcon::icon(name, size, loginIconColor());
}

// The form's fields as the login road sees them; nothing to check once the form is gone.
class FormFieldsOfLoginForm : public LoginFormFields {
public:
    explicit FormFieldsOfLoginForm(LoginForm *form) : m_form(form) {}
    bool validate() override { return !m_form || m_form->validate(); }

private:
    // The login button holds this object through a shared pointer, so it may outlive the form.
    // QPointer turns null when the form is destroyed, and validate() then answers true instead of
    // touching freed memory.
    QPointer<LoginForm> m_form;
};

// A labelled text field with its message line under it.
QWidget *fieldRow(const QString &caption, QLineEdit *edit, QLabel *error)
{
    // Made without a parent: the layout the caller adds it to takes it over, along with the field
    // and the message label inside it.
    auto *row = new QWidget;
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(4);
    auto *label = new QLabel(caption);
    KitStyle::setTextColor(label, QColor(0x55, 0x55, 0x55));
    column->addWidget(label);
    edit->setMinimumHeight(40);
    column->addWidget(edit);
    KitStyle::setTextColor(error, QColor(0xC6, 0x28, 0x28));
    // Hidden explicitly, so showing the row later does not bring up an empty message line. A
    // hidden label takes no room in the column.
    error->hide();
    column->addWidget(error);
    return row;
}

// Keys that change a field's text (typing, deleting, pasting), as opposed to moving about in it.
bool changesText(const QKeyEvent &key)
{
    // These shortcuts carry no printable text, so the last test would miss them.
    if (key.matches(QKeySequence::Paste) || key.matches(QKeySequence::Cut) || key.matches(QKeySequence::Undo))
        return true;
    if (key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete)
        return true;
    // Arrow keys have no text and Tab yields a control character, so neither counts, while a
    // letter or a space does.
    return !key.text().isEmpty() && key.text().at(0).isPrint();
}

} // namespace

// The model and the cubit are children of the form and are deleted with it. The signals are
// connected before onState() starts the load, so a load that finishes at once is still noticed.
LoginForm::LoginForm(QWidget *parent)
    : QWidget(parent), m_model(new LoginFormModel(this)), m_cubit(new LoginCubit(this)),
      m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("loginForm"));
    // The database status panel's state holder, provided to the form and everything in it.
    new AppActionsCubit(std::make_shared<AppActionsService>(), this);
    // A load that ends at once (the instances are usually loaded already) shows no spinner: it
    // would only flash, and painting it delays the card.
    m_waiting = new QWidget;
    // The first widget put into a stacked layout becomes the current one, so the blank page shows
    // until something else is chosen.
    m_stack->addWidget(m_waiting);
    m_progress = new ShowCircularProgressIndicator(QStringLiteral("Fetching all data"));
    m_progress->setObjectName(QStringLiteral("loginProgress"));
    m_stack->addWidget(m_progress);
    // The state is tested again when the timer fires. If loading took 40 ms, the card is already
    // up at 150 ms and must not be covered by the spinner. With the form as context, the timer
    // does nothing once the form is gone.
    QTimer::singleShot(kSpinnerDelayMs, this, [this] {
        if (m_cubit->state() == LoginCubit::State::LoginInitial)
            m_stack->setCurrentWidget(m_progress);
    });
    connect(m_cubit, &LoginCubit::stateChanged, this, &LoginForm::onState);
    connect(m_model, &LoginFormModel::changed, this, &LoginForm::renderFields);
    connect(m_model, &LoginFormModel::passwordHiddenChanged, this, &LoginForm::renderPasswordHidden);
    // Called by hand, as no signal announces the state the cubit already has. In LoginInitial this
    // is what starts the load.
    onState();
}

LoginForm::~LoginForm() = default;

// Turns the cubit's state into a page. LoginInitial starts the load and leaves the page alone,
// since the constructor's timer brings in the spinner; the load is detached, and its outcome comes
// back through stateChanged.
void LoginForm::onState()
{
    switch (m_cubit->state()) {
    case LoginCubit::State::LoginInitial:
        task::detach(m_cubit->init());
        break;
    case LoginCubit::State::LoginLoaded:
        // A later LoginLoaded reuses the card, which keeps the signal connections from being made
        // twice.
        if (!m_card)
            buildCard();
        m_stack->setCurrentWidget(m_card);
        break;
    }
}

// Runs once, at the first loaded state. The order matters at the end: renderFields() uses the
// rows, the list, the notice, the button and the frame without testing each one, so it has to come
// last.
void LoginForm::buildCard()
{
    const double screenWidth = DeviceDetails::metrics().deviceWidth > 0 ? DeviceDetails::metrics().deviceWidth : width();
    // Half the screen, held between 100 and 200: a screen 360 wide gives 180, one of 500 gives 200
    // and one of 150 gives 100.
    const double listWidth = screenWidth > 400 ? 200 : (screenWidth < 200 ? 100 : screenWidth / 2);

    auto *card = new RoundedSurface(QColor(255, 255, 255, 235), 8);
    m_cardFrame = card;
    card->setObjectName(QStringLiteral("loginCard"));
    card->setMaximumWidth(kCardWidth);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(8);

    // The drop-down row: link icon, drop-down, refresh; the icon is left out on narrow screens.
    auto *instanceRow = new QWidget;
    auto *row = new QHBoxLayout(instanceRow);
    row->setContentsMargins(0, 0, 0, 0);
    if (screenWidth > 300) {
        QLabel *link = MaterialIcon::label(QStringLiteral("link"), 30, loginIconColor());
        link->setObjectName(QStringLiteral("instanceIcon"));
        row->addWidget(link);
    }
    m_instances = new InstanceListWidget(listWidth, [this](std::optional<qint64> id) { onInstanceChosen(id); },
                                         m_model->selectedId());
    // Lifts any upper limit on the list's width, so the stretch factor in the next line can fill
    // the row with it.
    m_instances->setMaximumWidth(QWIDGETSIZE_MAX);
    row->addWidget(m_instances, 1);
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("refreshList"));
    // The button shows an icon without text, so assistive tools need the name from here.
    refresh->setAccessibleName(QStringLiteral("Refresh List"));
    refresh->setToolTip(QStringLiteral("Refresh List"));
    refresh->setIcon(loginIcon(QStringLiteral("refresh")));
    refresh->setAutoRaise(true);
    // Runs the same load as the start; its result arrives through onState() too.
    connect(refresh, &QToolButton::clicked, this, [this] { task::detach(m_cubit->init()); });
    row->addWidget(refresh);
    column->addWidget(instanceRow);
    m_secretsNotice = new QLabel;
    m_secretsNotice->setObjectName(QStringLiteral("secretsNotice"));
    m_secretsNotice->setWordWrap(true);
    KitStyle::setTextColor(m_secretsNotice, QColor(0xB7, 0x1C, 0x1C));
    m_secretsNotice->hide();
    column->addWidget(m_secretsNotice);

    m_userName = new QLineEdit;
    m_userName->setObjectName(QStringLiteral("userName"));
    m_userName->setPlaceholderText(QStringLiteral("Enter your user name"));
    m_userName->addAction(loginIcon(QStringLiteral("person")), QLineEdit::LeadingPosition);
    m_userError = new QLabel;
    m_userError->setObjectName(QStringLiteral("userNameError"));
    m_userRow = fieldRow(QStringLiteral("User Name"), m_userName, m_userError);
    column->addWidget(m_userRow);

    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setPlaceholderText(QStringLiteral("Enter your password"));
    m_password->setEchoMode(QLineEdit::Password);
    // A stored password may not leave the field by any road: no menu, no dragging.
    m_password->setContextMenuPolicy(Qt::NoContextMenu);
    m_password->setDragEnabled(false);
    // Dropped text would arrive without a key press, and beginPasswordEdit() is called from the
    // key handling in eventFilter().
    m_password->setAcceptDrops(false);
    m_password->addAction(loginIcon(QStringLiteral("vpn_key")), QLineEdit::LeadingPosition);
    m_reveal = m_password->addAction(loginIcon(QStringLiteral("visibility")), QLineEdit::TrailingPosition);
    m_reveal->setObjectName(QStringLiteral("passwordReveal"));
    connect(m_reveal, &QAction::triggered, m_model, &LoginFormModel::togglePasswordHidden);
    // The filter sees a key before the field does, which lets a stored password be cleared before
    // the first typed character goes in.
    m_password->installEventFilter(this);
    m_passwordError = new QLabel;
    m_passwordError->setObjectName(QStringLiteral("passwordError"));
    m_passwordRow = fieldRow(QStringLiteral("Password"), m_password, m_passwordError);
    column->addWidget(m_passwordRow);

    // textEdited is emitted for the user's edits but not for setText(), so texts written by the
    // program do not echo back into the model.
    connect(m_userName, &QLineEdit::textEdited, &m_model->userName(), &TextController::setText);
    connect(m_password, &QLineEdit::textEdited, &m_model->password(), &TextController::setText);
    // The way back from model to field. After typing, both texts are already equal and nothing is
    // set; an unconditional setText() would throw the cursor to the end while the user edits in
    // the middle.
    connect(&m_model->userName(), &TextController::textChanged, m_userName, [this](const QString &text) {
        if (m_userName->text() != text)
            m_userName->setText(text);
    });
    connect(&m_model->password(), &TextController::textChanged, m_password, [this](const QString &text) {
        if (m_password->text() != text)
            m_password->setText(text);
    });

    // The button is given the addresses of the model's text controllers, not copies of the texts.
    // Its instance follows later, through setInstance() in renderFields().
    m_button = new LoginButton(std::make_shared<FormFieldsOfLoginForm>(this), &m_model->userName(),
                               &m_model->password());
    column->addSpacing(16);
    column->addWidget(m_button, 0, Qt::AlignHCenter);
    DefaultButton::set(card, m_button);
    m_dbStatus = new DbStatus;
    column->addWidget(m_dbStatus);

    auto *centre = new QWidget;
    centre->setObjectName(QStringLiteral("loginCentre"));
    auto *centred = new QVBoxLayout(centre);
    centred->setContentsMargins(16, 16, 16, 16);
    // Spare height is shared one to two, which puts the card above the middle: of 300 spare
    // pixels, 100 go above it and 200 below.
    centred->addStretch(1);
    centred->addWidget(card, 0, Qt::AlignHCenter);
    centred->addStretch(2);
    // Resizes that came before the card existed had no frame to fit, so the first fit is made
    // here.
    fitCardTo(static_cast<int>(screenWidth));

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("loginScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the centre widget grow with the viewport, without which the stretches around the card
    // would have no height to share.
    scroll->setWidgetResizable(true);
    scroll->setWidget(centre);
    // Both fills are switched off after setWidget(), because that call turns the widget's own
    // background filling on.
    scroll->viewport()->setAutoFillBackground(false);
    centre->setAutoFillBackground(false);
    // m_card is the scroll area, the page of the stack; m_cardFrame is the white surface inside
    // it, whose width is fitted.
    m_card = scroll;
    m_stack->addWidget(scroll);
    // Lets eventFilter() catch the first paint of the card.
    card->installEventFilter(this);
    renderFields();
}

void LoginForm::openLockedSecrets()
{
    const auto &loaded = SessionState::instance().loadedAppInstanceList;
    if (!loaded)
        return;
    // Everything the coroutine needs is passed as a parameter, because parameters are kept in its
    // frame. Captures would live in the temporary lambda object, which is gone when the coroutine
    // resumes. The form comes as a QPointer since it may be closed during the wait.
    task::detach([](QPointer<LoginForm> form, QList<std::shared_ptr<AppInstance>> instances) -> QCoro::Task<void> {
        const std::shared_ptr<AppInstance> chosen = form ? form->m_model->selectedInstance() : nullptr;
        // Noted before the wait, to be compared with the same object's flag afterwards. If the
        // user has picked another instance meanwhile, that choice stands and the fields are just
        // drawn again.
        const bool chosenWasLocked = chosen && chosen->secretsLocked;
        co_await LocalAppInstanceSource::openLockedSecrets(instances);
        // A choice made before the secrets opened is made again with them.
        if (form && chosenWasLocked && !chosen->secretsLocked && form->m_model->selectedInstance() == chosen)
            form->onInstanceChosen(chosen->id);
        else if (form)
            form->renderFields(); // a key found missing meanwhile is told now
    }(this, *loaded));
}

// Stores the choice, then checks and redraws the fields. renderFields() comes after validate(), so
// messages are cleared again for an instance that needs no user name or password. With no
// instances loaded the choice is stored, but no check is made.
void LoginForm::onInstanceChosen(std::optional<qint64> id)
{
    m_model->setInstanceValue(id);
    const auto &loaded = SessionState::instance().loadedAppInstanceList;
    if (!loaded || loaded->isEmpty())
        return;
    validate();
    renderFields();
}

bool LoginForm::validate()
{
    // Without a card there are no fields to fail, so the answer is true.
    if (!m_userName)
        return true;
    bool valid = true;
    const auto check = [&valid](QWidget *row, QLabel *error, std::optional<QString> message) {
        // isHidden() reads the row's own flag. isVisible() would also be false whenever the form
        // itself is off screen, and the checks would then be skipped.
        if (row->isHidden() || !message) {
            error->hide();
            return;
        }
        valid = false;
        error->setText(*message);
        error->show();
    };
    // Both checks run whatever the first one finds, so two bad fields show their messages
    // together.
    check(m_userRow, m_userError, LoginFormModel::validateUserName(m_model->userName().text()));
    check(m_passwordRow, m_passwordError, LoginFormModel::validatePassword(m_model->password().text()));
    return valid;
}

void LoginForm::renderFields()
{
    if (!m_userName)
        return;
    const bool hidden = m_model->userNamePasswordNotRequired();
    m_userRow->setVisible(!hidden);
    m_passwordRow->setVisible(!hidden);
    if (hidden) {
        m_userError->hide();
        m_passwordError->hide();
    }
    // Written only when different, for the cursor's sake, as in the connections made by
    // buildCard().
    if (m_userName->text() != m_model->userName().text())
        m_userName->setText(m_model->userName().text());
    if (m_password->text() != m_model->password().text())
        m_password->setText(m_model->password().text());
    m_button->setInstance(m_model->selectedInstance());
    m_instances->refreshLocks();
    // No value means there is nothing to tell, and the label then gives up its room in the card.
    const std::optional<QString> notice = m_model->secretsNotice();
    m_secretsNotice->setText(notice.value_or(QString()));
    m_secretsNotice->setVisible(notice.has_value());
    renderPasswordHidden();
    // The card shrinks or grows with its fields at once, not on the layout's next pass.
    m_cardFrame->layout()->activate();
}

void LoginForm::renderPasswordHidden()
{
    if (!m_password)
        return;
    const bool hidden = m_model->passwordHidden();
    m_password->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    // An open eye offers to show the text; a crossed-out one to hide it again.
    m_reveal->setIcon(loginIcon(hidden ? QStringLiteral("visibility") : QStringLiteral("visibility_off")));
    // The model decides whether the text may be shown; if not, the eye is disabled and its tooltip
    // gives the reason.
    m_reveal->setEnabled(m_model->canRevealPassword());
    m_reveal->setToolTip(m_model->canRevealPassword() ? (hidden ? QStringLiteral("Show password")
                                                                : QStringLiteral("Hide password"))
                                                      : QStringLiteral("A stored password is never shown"));
}

// Sets the minimum width because the card is centred in its layout and would otherwise get no more
// than its size hint. The 32 are the 16 pixel margins on both sides: a width of 500 gives 464, 360
// gives 328 and 20 gives 0.
void LoginForm::fitCardTo(int width)
{
    if (m_cardFrame)
        m_cardFrame->setMinimumWidth(std::min(kCardWidth, std::max(0, width - 32)));
}

void LoginForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A window narrowed after the card was made: the card narrows with it, not out of sight.
    fitCardTo(width());
}

// Watches two objects: the password field for keys that change its text, and the card for its
// first paint.
bool LoginForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_password && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The order of the tests matters: beginPasswordEdit() acts on the model, so moving the
        // cursor through the field must not reach it.
        if (changesText(*key) && m_model->beginPasswordEdit()) {
            // The stored password is gone from the field; what follows is the user's own.
            renderPasswordHidden();
            // The deletion has been done by dropping the stored password, so the key is swallowed.
            // Any other key goes on to the field: typing x leaves just x.
            if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
                return true;
        }
    } else if (event->type() == QEvent::Paint && watched != m_password && !m_cardPainted) {
        // Set before the timer is started, so a second paint arriving before it fires does not
        // queue the work twice.
        m_cardPainted = true;
        // What the first screen does not need waits until it is on screen.
        QTimer::singleShot(0, this, [this] {
            if (m_dbStatus)
                m_dbStatus->refresh();
            openLockedSecrets();
            Q_EMIT cardPainted();
        });
    }
    return QWidget::eventFilter(watched, event);
}
