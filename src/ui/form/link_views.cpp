/*
 * Turns the links of a record into widgets. makeLinkControls asks LinkButtons which controls a
 * card needs and makes a button, an upload control or a child-form entry for each. A child-form
 * entry finds its form through the current header and lays each row out as a tile, whose body is a
 * FormItemList; links inside that row can lead back here with the row's own header. Presses,
 * uploads and dialogs run as detached tasks, so their callbacks hold guarded pointers and check
 * them before touching a widget.
 */
#include "ui/form/link_views.h"

#include "core/document/form_header.h"
#include "core/foundation/task.h"
#include "core/shell/device_details.h"
#include "core/shell/dialog_service.h"
#include "core/shell/shell_services.h"
#include "ui/form/line_views.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/tiles_panels.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds the tile of one child row. `candidate` is the child form that owns the row, `line` is the
// header used for this row alone, and `row` is the data both the menu and the fields are given, so
// the three must belong together.
QWidget *childRowTile(const RecordContext &context, const std::shared_ptr<FormHeader> &candidate,
                      const std::shared_ptr<FormHeader> &line, const Value &row, const QString &key)
{
    auto *title = new QWidget;
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    ChildFormEntries::ChildActionRequest base;
    base.childFormHeader = candidate;
    base.formHeader = context.formHeader;
    base.menuPath = context.menuPath;
    base.lineData = row;
    base.formTabTitle = context.formTabTitle;
    base.appInstance = context.appInstance;
    base.topLevelFormHeader = context.topLevelFormHeader;
    // The menu callback checks this guard when an action arrives, so an action delivered after the
    // tile is gone does nothing.
    QPointer<QWidget> anchor(title);
    auto *menu = new ActionMenuButton(
        LinesTabLogic::lineMenuEntries(*candidate, context.formHeader.get(), context.menuPath.get(), true),
        [anchor, base](FormAction action) {
            if (!anchor)
                return;
            // Each action works on a fresh copy because the request is moved into the task; `base`
            // has to stay whole for the next choice from the same menu.
            ChildFormEntries::ChildActionRequest request = base;
            request.context = anchor.data();
            request.action = action;
            task::detach(ChildFormEntries::runChildAction(std::move(request)));
        },
        QStringLiteral("childLineActionMenu"), title);
    titleRow->addWidget(menu);
    auto *label = new QLabel(ChildFormEntries::rowLabel(row), title);
    label->setObjectName(QStringLiteral("childRowLabel"));
    titleRow->addWidget(label, 1);

    // Inside the row the header roles shift by one level: the line becomes the form header and the
    // child form becomes the top-level one. Tab title, app instance, menu path and the links
    // setting stay those of the surrounding record.
    RecordContext rowContext = context;
    rowContext.formHeader = line;
    rowContext.topLevelFormHeader = candidate;
    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(4, 4, 4, 4);
    // No width is passed, so cards in a group without a name fall back to the device's normal
    // field width.
    bodyLayout->addWidget(new FormItemList(rowContext, row, std::nullopt, body));
    ZanExpansionTile::Options options;
    options.key = key;
    options.title = title;
    options.children = {body};
    options.headerHeight = qRound(DeviceDetails::defaultFontSize() * 2.6);
    return new ZanExpansionTile(options);
}

} // namespace

// The link must not be null: its label and address are read while the button is being built. It is
// shared, so the header's link() accessor and a running press work on the same object.
FormButtonElement::FormButtonElement(std::shared_ptr<LinkButtons::ChildFormButton> button, QWidget *parent)
    : QWidget(parent), m_link(std::move(button))
{
    setObjectName(QStringLiteral("formButtonElement"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const double font = DeviceDetails::defaultFontSize();
    m_button = KitStyle::filledButton(m_link->label(), QColor(0x37, 0x47, 0x4F), Qt::white,
                                      QStringLiteral("linkButton"), this);
    m_button->setToolTip(m_link->href);
    // The button takes at most 80% of the device width and never more than 400: a width of 360
    // gives 288, a width of 1000 would give 800 and is cut to 400.
    m_button->setMaximumWidth(std::min(400, qRound(DeviceDetails::metrics().deviceWidth * 0.8)));
    m_button->setMinimumHeight(qRound(font * 2.5));
    layout->addWidget(m_button, 0, Qt::AlignLeft);
    // The press gets a guarded pointer to this element, since the detached task can still be
    // running when the element is destroyed.
    connect(m_button, &QPushButton::clicked, this, [this] {
        task::detach(LinkButtons::ChildFormButton::press(m_link, QPointer<QObject>(this)));
    });
}

UploadLinkControl::UploadLinkControl(std::shared_ptr<AppInstance> instance, std::shared_ptr<const EntityDefinition> definition,
                                     QString href, QWidget *parent)
    : QWidget(parent), m_instance(std::move(instance)), m_definition(std::move(definition)), m_href(std::move(href))
{
    setObjectName(QStringLiteral("uploadLinkControl"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FileUpload::Options options;
    // The upload callback can be called after this control is gone; the guard then drops the
    // payload instead of starting a coroutine on a dead object.
    QPointer<UploadLinkControl> self(this);
    options.onUpload = [self](UploadPayload payload) {
        if (self)
            task::detach(self->upload(std::move(payload)));
    };
    m_control = new FileUpload(std::move(options), this);
    layout->addWidget(m_control);
}

// Sends the chosen file and shows the outcome. The payload holds either file details or the text
// of a read failure. In the second case uploadFile is still called, with no file, and its outcome
// decides what is shown, with the failure text added below.
QCoro::Task<> UploadLinkControl::upload(UploadPayload payload)
{
    QPointer<UploadLinkControl> self(this);
    std::optional<UploadFile> file;
    QString readFailure;
    if (const auto *details = std::get_if<FileDetails>(&payload)) {
        // The server is told the file's own name, never where it lies on this device.
        file = UploadFile{QFileInfo(details->filePath).fileName(), details->bytes};
    } else {
        readFailure = QString::fromLatin1(std::get<QByteArray>(payload));
    }
    auto task = LinkButtons::uploadFile(m_instance, m_definition, m_href, file);
    LinkButtons::UploadOutcome outcome = co_await std::move(task);
    // The control may have been destroyed while the upload was pending. This check must come
    // before any further use of `this`; when it fails, no outcome is shown and uploadEnded is not
    // emitted.
    if (!self)
        co_return;
    // The read failure goes on a line of its own, so a message "A" and a failure "B" show as "A"
    // above "B".
    if (!readFailure.isEmpty())
        outcome.message += QLatin1Char('\n') + readFailure;
    if (outcome.success) {
        // Without a notices service the sheet is skipped, but uploadEnded is still emitted below.
        if (ShellNotices *notices = ShellServices::notices())
            notices->showSheet(this, SheetRequest{.text = outcome.message, .color = KitStyle::green});
    } else {
        // The dialog is awaited so that uploadEnded follows it. That wait is a second chance for
        // the control to disappear, which is why `self` is checked again before the signal.
        auto dialog = DialogServices::dialogs().showDialogMessage(
            this, outcome.message, outcome.title.isEmpty() ? QStringLiteral("Upload failed") : outcome.title);
        co_await std::move(dialog);
    }
    if (self)
        Q_EMIT self->uploadEnded();
}

// Returns null when there is no form header or no child form is found for the address, so callers
// have to test the result before adding it to a layout.
QWidget *makeChildFormEntry(const RecordContext &context, const QString &address, const QString &linkName, QWidget *parent)
{
    if (!context.formHeader)
        return nullptr;
    const std::shared_ptr<FormHeader> candidate =
        ChildFormEntries::findChild(*context.formHeader, context.topLevelFormHeader.get(), address);
    if (!candidate)
        return nullptr;
    const Value rows = ChildFormEntries::childRows(*candidate);
    // The lines must be built before the tile loop below, which pairs each entry of formLines with
    // the row at the same index.
    ChildFormEntries::buildChildLines(*candidate);
    const QString title = ChildFormEntries::entryTitle(linkName);

    auto *entry = new QFrame(parent);
    entry->setObjectName(QStringLiteral("childFormEntry"));
    entry->setStyleSheet(QStringLiteral("#childFormEntry { border: 1px solid #CFD8DC; border-radius: 4px;"
                                        " background: rgba(255,255,255,0.9); }"));
    auto *layout = new QVBoxLayout(entry);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *head = new QWidget;
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    auto *titleLabel = new QLabel(title, head);
    titleLabel->setObjectName(QStringLiteral("childFormTitle"));
    // The title gets a quarter of the device width but at least 120: a width of 400 would give 100
    // and is raised to 120, a width of 1200 gives 300.
    titleLabel->setMaximumWidth(std::max(120, qRound(DeviceDetails::metrics().deviceWidth / 4)));
    titleLabel->setStyleSheet(QStringLiteral("font-weight: 600; color: #263238;"));
    headRow->addWidget(titleLabel);
    headRow->addSpacing(32);
    auto *open = new QToolButton(head);
    open->setObjectName(QStringLiteral("openChildInDialog"));
    open->setToolTip(QStringLiteral("Open in a separate screen"));
    const int icon = qRound(DeviceDetails::defaultFontSize() * 1.6);
    open->setIcon(MaterialIcon::icon(QStringLiteral("open_in_new"), icon, QColor(0x45, 0x5A, 0x64)));
    open->setIconSize(QSize(icon, icon));
    open->setAutoRaise(true);
    headRow->addWidget(open);
    headRow->addStretch(1);
    QPointer<QToolButton> anchor(open);
    // The click handler runs long after this function has returned, so it keeps its own copy of
    // the context rather than the reference.
    const RecordContext captured = context;
    QObject::connect(open, &QToolButton::clicked, open, [anchor, captured, rows, title, linkName] {
        if (!anchor)
            return;
        // The separate dialog needs both the app instance and the top-level header. If either is
        // missing, a message is shown and no request is built.
        if (!captured.appInstance || !captured.topLevelFormHeader) {
            task::detach(DialogServices::dialogs().showDialogMessage(
                anchor.data(),
                QStringLiteral("Can't open the form in a separate screen.") + QLatin1Char('\n')
                    + QStringLiteral("Contact your admin or create an issue on GitHub!"),
                QStringLiteral("Invalid Form Data")));
            return;
        }
        LineFormRequest request;
        request.instance = captured.appInstance;
        // The dialog's header is derived from the surrounding form and the link name, not from the
        // child form found above; the rows are the ones read when this entry was built.
        request.formHeader = ChildFormEntries::dialogForm(captured.formHeader, linkName);
        request.formTabTitle = std::make_shared<FormTabTitle>(captured.formTabTitle);
        request.title = title;
        request.lines = rows;
        request.menuPath = captured.menuPath;
        request.secondFormHeader = captured.topLevelFormHeader;
        task::detach(DialogServices::dialogs().showLineForm(anchor.data(), std::move(request)));
    });

    auto *rowsBox = new QWidget;
    auto *rowsLayout = new QVBoxLayout(rowsBox);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(2);
    // The loop stops at the shorter of the two lists: three lines and two rows give two tiles,
    // with keys ending in /0 and /1. The address in the key keeps rows of different child forms
    // apart.
    for (std::size_t i = 0; i < candidate->formLines->size() && i < rows.size(); ++i)
        rowsLayout->addWidget(childRowTile(context, candidate, candidate->lineAt(i), rows[i],
                                           QStringLiteral("childRow/") + address + QLatin1Char('/') + QString::number(i)));
    // For an empty child form its own status message is preferred, and the general text is used
    // only when it has none.
    if (rows.empty()) {
        auto *none = new QLabel(candidate->statusMessage.value_or(QStringLiteral("No records found")), rowsBox);
        none->setObjectName(QStringLiteral("childFormNoRows"));
        none->setContentsMargins(8, 4, 8, 4);
        rowsLayout->addWidget(none);
    }
    ZanExpansionTile::Options options;
    options.key = QStringLiteral("childEntry/") + address;
    options.title = head;
    options.children = {rowsBox};
    options.initiallyExpanded = true;
    options.headerHeight = qRound(DeviceDetails::defaultFontSize() * 2.8);
    layout->addWidget(new ZanExpansionTile(options, entry));
    return entry;
}

// The returned box is never null. Without a form header it stays empty, because the controls below
// are derived from that header or hand it on.
QWidget *makeLinkControls(const FieldCard &card, const RecordContext &context, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("links_") + card.name);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(8);
    if (!context.formHeader)
        return box;
    LinkButtons::LinkControls controls;
    // These links are worked out from the card's name and value alone; the other kinds also need
    // the form header and the card's button kind.
    if (card.kind == FieldCard::Kind::sapLinkButtons)
        controls = LinkButtons::sapLinkControls(card.name, card.value);
    else
        controls = LinkButtons::linkControls(*context.formHeader, card.name, card.value, card.buttonKind);
    if (controls.leadingGap)
        layout->addSpacing(32);
    for (const LinkButtons::LinkControl &control : controls.controls) {
        switch (control.kind) {
        case LinkButtons::LinkControl::Kind::button: {
            auto link = std::make_shared<LinkButtons::ChildFormButton>();
            link->name = control.name;
            link->href = control.href;
            link->topLevelFormHeader = context.topLevelFormHeader;
            link->formHeader = context.formHeader;
            link->linkType = control.linkType;
            link->hrefLinkAction = control.action;
            link->appInstance = context.appInstance;
            // The menu path is handed on only for controls that ask for it; the other buttons keep
            // the link's default.
            if (control.withMenuPath)
                link->menuPath = context.menuPath;
            layout->addWidget(new FormButtonElement(link, box));
            break;
        }
        case LinkButtons::LinkControl::Kind::upload:
            layout->addWidget(new UploadLinkControl(context.appInstance, context.formHeader->entityDefinition, control.href, box));
            break;
        case LinkButtons::LinkControl::Kind::childEntry:
            // A link whose child form cannot be found adds nothing, and the remaining controls
            // still follow.
            if (QWidget *entry = makeChildFormEntry(context, control.href, control.name, box))
                layout->addWidget(entry);
            break;
        }
    }
    return box;
}
