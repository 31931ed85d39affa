#pragma once

#include "core/shell/dialog_service.h"

#include <QStringList>

#include <deque>
#include <memory>
#include <vector>

// A DialogService that shows nothing: it records what was asked and answers from a script.
// Confirmations answer the queued answers in order, then `defaultAnswer` (No: a dismissed
// confirmation). Install it with DialogServices::setDialogs for the test's lifetime.
class ScriptedDialogs : public DialogService {
public:
    struct Call {
        QString operation;
        QString title;
        QString text;
    };

    std::vector<Call> calls;
    std::deque<UserAction> confirmAnswers;
    UserAction defaultAnswer = UserAction::No;
    std::deque<LovPick> lovPicks;
    bool confirmDeletes = true;
    int progressOpened = 0;
    int progressClosed = 0;

    [[nodiscard]] QStringList operations() const
    {
        QStringList names;
        for (const Call &c : calls)
            names << c.operation;
        return names;
    }
    [[nodiscard]] int openProgress() const { return progressOpened - progressClosed; }

    QCoro::Task<> showDialogMessage(QObject *, QString message, std::optional<QString> titleMessage) override
    {
        calls.push_back({QStringLiteral("showDialogMessage"), titleMessage.value_or(QStringLiteral("Action Message")),
                         message});
        co_return;
    }
    QCoro::Task<UserAction> confirmAction(QObject *, QString title, QString question, std::optional<QString>,
                                          std::optional<QString>) override
    {
        calls.push_back({QStringLiteral("confirmAction"), title, question});
        UserAction answer = defaultAnswer;
        if (!confirmAnswers.empty()) {
            answer = confirmAnswers.front();
            confirmAnswers.pop_front();
        }
        co_return answer;
    }
    std::unique_ptr<ProgressHandle> showProgressPopUp(QObject *, std::optional<QString> message,
                                                      std::optional<QString> labelText) override
    {
        calls.push_back({QStringLiteral("showProgressPopUp"), labelText.value_or(QString()), message.value_or(QString())});
        ++progressOpened;
        return std::make_unique<Handle>(this);
    }
    QCoro::Task<> showListMessage(QObject *, Value map) override
    {
        calls.push_back({QStringLiteral("showListMessage"), {}, QString::fromStdString(map.dump())});
        co_return;
    }
    QCoro::Task<LovPick> showRestMessage(QObject *, LovRequest request) override
    {
        calls.push_back({QStringLiteral("showRestMessage"), request.title, request.lovPath});
        LovPick pick;
        if (!lovPicks.empty()) {
            pick = lovPicks.front();
            lovPicks.pop_front();
        }
        co_return pick;
    }
    QCoro::Task<> showLineForm(QObject *, LineFormRequest request) override
    {
        calls.push_back({QStringLiteral("showLineForm"), request.title.value_or(QString()), {}});
        co_return;
    }
    // Answers Yes while `confirmDeletes` holds: runs the deletion and records its heading.
    QCoro::Task<> showDelete(QObject *, ConfirmedDelete deletion) override
    {
        QString heading;
        if (confirmDeletes && deletion) {
            const DeleteReport report = co_await deletion();
            heading = report.heading;
        }
        calls.push_back({QStringLiteral("showDelete"), QStringLiteral("Delete"), heading});
    }
    QCoro::Task<> showForm(QObject *, FormDialogRequest request) override
    {
        calls.push_back({QStringLiteral("showForm"), request.name, {}});
        co_return;
    }
    QCoro::Task<> showSearchScreen(QObject *, SearchDialogRequest) override
    {
        calls.push_back({QStringLiteral("showSearchScreen"), {}, {}});
        co_return;
    }

private:
    class Handle : public ProgressHandle {
    public:
        explicit Handle(ScriptedDialogs *owner) : m_owner(owner) {}
        ~Handle() override { close(); }
        void close() override
        {
            if (m_open) {
                m_open = false;
                ++m_owner->progressClosed;
            }
        }
        [[nodiscard]] bool isOpen() const override { return m_open; }

    private:
        ScriptedDialogs *m_owner;
        bool m_open = true;
    };
};

// A scanner that reads the preset text (absent: the user closed it without one).
class PresetScanner : public BarcodeScanner {
public:
    std::optional<QString> text;
    int scans = 0;
    QCoro::Task<std::optional<QString>> scan(QObject *) override
    {
        ++scans;
        co_return text;
    }
};
