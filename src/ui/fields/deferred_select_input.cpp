/*
 * Offers look-up suggestions under a text input while the user types. Each edit goes to the shared
 * controller and restarts a timer of 250 ms, after which lookUp fetches rows for the popup. A row
 * picked there, or a match found by leave when the focus goes, is reported through choose; typed
 * text without a match is cleared. m_typed and m_selected tell leave whether anything is left to
 * settle, and m_generation discards answers that come too late.
 */
#include "ui/fields/deferred_select_input.h"

#include "core/document/form_field_texts.h"
#include "core/foundation/string_extension.h"
#include "core/foundation/task.h"
#include "core/foundation/text_controller.h"
#include "core/metadata/menu_form_field.h"
#include "ui/kit/see_through_line_edit.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QStandardItemModel>
#include <QTimer>

Q_LOGGING_CATEGORY(lcDeferredInput, "pontum.fields.deferred")

DeferredSelectInput::DeferredSelectInput(Setup setup, QWidget *parent)
    : QWidget(parent), m_setup(std::move(setup)), m_input(new SeeThroughLineEdit), m_completer(new QCompleter(this)),
      m_model(new QStandardItemModel(this)), m_debounce(new QTimer(this))
{
    m_input->setObjectName(QStringLiteral("deferredInput"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(m_input, 1);
    m_completer->setModel(m_model);
    // The rows are already the result of a search, so the completer must not filter them again. It
    // is attached with setWidget, not as the line edit's own completer, so the popup opens only
    // when lookUp asks for it.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setWidget(m_input);
    m_completer->popup()->setObjectName(QStringLiteral("suggestions"));
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(250);
    if (m_setup.controller) {
        m_input->setText(m_setup.controller->text());
        // A value present from the start counts as selected, so that passing through the field
        // does not clear it.
        m_selected = StringExtension::isNotNull(m_setup.controller->text());
        // An edit comes back here by way of the controller. Setting the same text again would move
        // the cursor to the end in the middle of typing, hence the comparison.
        connect(m_setup.controller, &TextController::textChanged, m_input, [this](const QString &text) {
            if (m_input->text() != text)
                m_input->setText(text);
        });
    }
    // textEdited is sent for the user's edits only, so text set by the program starts no look-up.
    connect(m_input, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_typed = true;
        m_selected = false;
        if (m_setup.controller)
            m_setup.controller->setText(text);
        m_debounce->start();
    });
    connect(m_debounce, &QTimer::timeout, this, [this] { task::detach(lookUp()); });
    connect(m_completer, qOverload<const QModelIndex &>(&QCompleter::activated), this,
            [this](const QModelIndex &index) { choose(static_cast<std::size_t>(index.row())); });
    m_input->installEventFilter(this);
}

QCoro::Task<> DeferredSelectInput::lookUp()
{
    // If the look-up for ab has number 1 and the one for abc number 2, the first finds 2 in
    // m_generation when it returns and gives up, whichever answer arrives first.
    const int generation = ++m_generation;
    QPointer<DeferredSelectInput> self(this);
    LovValueMap found;
    try {
        auto search = FieldLov::suggestions(m_setup.field, m_setup.entityType, m_setup.appInstance, m_setup.searchPath,
                                            m_input->text());
        found = co_await std::move(search);
    } catch (const std::exception &e) {
        // After a failure the map stays empty, so the old suggestions are removed below and no
        // popup opens.
        qCWarning(lcDeferredInput) << "look-up failed:" << e.what();
    }
    // A newer look-up (or the input's end) makes this one's rows stale.
    if (!self || generation != m_generation)
        co_return;
    m_suggestions = std::move(found);
    m_model->clear();
    for (const LovChoice &c : m_suggestions)
        m_model->appendRow(new QStandardItem(c.text));
    if (!m_suggestions.empty() && m_input->hasFocus())
        m_completer->complete();
}

void DeferredSelectInput::choose(std::size_t i)
{
    if (i >= m_suggestions.size())
        return;
    m_selected = true;
    m_typed = false;
    // A copy, because the callback may set off changes to m_suggestions while it still uses the
    // choice.
    const LovChoice chosen = m_suggestions[i];
    if (m_setup.onValueSelected)
        m_setup.onValueSelected(chosen);
}

bool DeferredSelectInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
            if (event->type() == QEvent::MouseButtonPress) {
                // A press opens the value for editing again and takes away its mark as looked up.
                // m_typed is left alone, so a click without typing clears nothing on leaving.
                m_selected = false;
                if (m_setup.field && m_setup.texts)
                    m_setup.texts->setFromLookup(*m_setup.field, false);
            }
        } else if (event->type() == QEvent::FocusOut) {
            // The opening popup can take the focus itself; settling the text then would clear it
            // before the user could choose a row.
            if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
                leave();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DeferredSelectInput::leave()
{
    if ((m_setup.field && m_setup.texts && m_setup.texts->isFromLookup(*m_setup.field)) || m_selected || !m_typed)
        return;
    m_typed = false;
    // The new number and the stopped timer keep a look-up, on its way or still waiting, from
    // changing the suggestions once the field has been left.
    ++m_generation;
    m_debounce->stop();
    const QString typed = m_input->text();
    const std::optional<std::size_t> pick =
        m_setup.field ? FieldLov::suggestionOnLeave(m_suggestions, typed, *m_setup.field) : std::nullopt;
    qCDebug(lcDeferredInput) << "value on focus change suggestions " << m_suggestions.size();
    if (pick) {
        choose(*pick);
        return;
    }
    // Typed text that matches no suggestion is not kept, neither in the input nor in the
    // controller.
    m_input->clear();
    if (m_setup.controller)
        m_setup.controller->clear();
}
